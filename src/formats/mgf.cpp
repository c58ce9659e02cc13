/*
 * Writes and reads the MGF transfer file through the shared unit-section code.
 */
#include "formats/mgf.h"

#include "formats/output_files.h"
#include "formats/template_files.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

// One decimal per key: 0.075 gives "7.5,".
std::string mgfKeyText(double fraction) { return platform::cformat("%.1f,", fraction * 100.0); }

}  // namespace

const UnitSectionLayout kMgfLayout{
    .unitSection = "Inkunit", .keysEntry = "Zones", .keyText = &mgfKeyText};

// The template comes from the application path, and the file name is fixed, so every send writes
// the same path.
bool writeMgf(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeUnitSectionFile(context, kMgfLayout, templatePath(context.appPath, kMgfTemplate),
                              {}, context.outputFolder + "\\" + std::string(kMgfFileName),
                              sendJob);
}

bool readMgf(const ConversionContext& context, std::string_view pressFile,
             jobs::InkKeyJob& readbackJob) {
  return readUnitSectionFile(context, kMgfLayout, pressFile, readbackJob);
}

}  // namespace kestavo::formats
