/*
 * Binds the Sakurai format to the shared unit-section writer and reader through one layout, so
 * writing and reading use the same section and entry names and key texts.
 */
#include "formats/sakurai.h"

#include "formats/key_texts.h"
#include "formats/output_files.h"
#include "formats/template_files.h"

namespace kestavo::formats {

// One layout is shared by both calls; a change here changes the written files and what is read
// back.
const UnitSectionLayout kSakuraiLayout{.unitSection = "Unit",
                                       .keysEntry = "Keys",
                                       .keyText = &sakuraiKeyText,
                                       .unusedKeyText = kSakuraiUnusedKeyText};

// The template is looked up in the application's Templates folder, and the output is "<output
// folder>\<job name>.sc3".
bool writeSakurai(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeUnitSectionFile(context, kSakuraiLayout,
                              templatePath(context.appPath, kSakuraiTemplate), {},
                              outputPath(context.outputFolder, "\\", sendJob.name, ".sc3"),
                              sendJob);
}

bool readSakurai(const ConversionContext& context, std::string_view pressFile,
                 jobs::InkKeyJob& readbackJob) {
  return readUnitSectionFile(context, kSakuraiLayout, pressFile, readbackJob);
}

}  // namespace kestavo::formats
