/*
 * Writes and reads the Miller .dat file through the shared unit-section code.
 */
#include "formats/miller.h"

#include "formats/output_files.h"
#include "formats/template_files.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

// Whole percent per key: 0.456 gives "46,".
std::string millerKeyText(double fraction) { return platform::cformat("%.0f,", fraction * 100.0); }

}  // namespace

const UnitSectionLayout kMillerLayout{
    .unitSection = "Unit", .keysEntry = "Keys", .keyText = &millerKeyText};

// Unlike MGF, this passes kMillerTemplateTexts to the writer and names the file after the job
// through outputPath.
bool writeMiller(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeUnitSectionFile(context, kMillerLayout,
                              templatePath(context.appPath, kMillerTemplate),
                              kMillerTemplateTexts,
                              outputPath(context.outputFolder, "\\", sendJob.name, ".dat"),
                              sendJob);
}

bool readMiller(const ConversionContext& context, std::string_view pressFile,
                jobs::InkKeyJob& readbackJob) {
  return readUnitSectionFile(context, kMillerLayout, pressFile, readbackJob);
}

}  // namespace kestavo::formats
