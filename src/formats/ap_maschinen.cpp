/*
 * Writes and reads the .IAP job through the shared unit-section writer and reader, using only this
 * format's layout.
 */
#include "formats/ap_maschinen.h"

#include "formats/key_texts.h"
#include "formats/output_files.h"

namespace kestavo::formats {

const UnitSectionLayout kApMaschinenLayout{
    .unitSection = "Farbwerk", .keysEntry = "Zonen", .keyText = &apMaschinenKeyText};

bool writeApMaschinen(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  // No template is passed, and the file is the job name with the upper-case extension ".IAP".
  return writeUnitSectionFile(context, kApMaschinenLayout, {}, {},
                              outputPath(context.outputFolder, "\\", sendJob.name, ".IAP"),
                              sendJob);
}

bool readApMaschinen(const ConversionContext& context, std::string_view pressFile,
                     jobs::InkKeyJob& readbackJob) {
  return readUnitSectionFile(context, kApMaschinenLayout, pressFile, readbackJob);
}

}  // namespace kestavo::formats
