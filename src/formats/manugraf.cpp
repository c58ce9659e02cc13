/*
 * Writes and reads the Manugraf ink file through the shared unit-section code; the machine number
 * chooses the folder.
 */
#include "formats/manugraf.h"

#include "formats/key_texts.h"
#include "formats/output_files.h"

namespace kestavo::formats {

// Two rows per unit: "Keys=" from epgKeyText and "Zones=" from manugrafKeyText.
const UnitSectionLayout kManugrafLayout{.unitSection = "Unit",
                                        .keysEntry = "Keys",
                                        .keyText = &epgKeyText,
                                        .extraEntry = "Zones",
                                        .extraKeyText = &manugrafKeyText};

namespace {

// Machine 0 means the output folder itself; any other number names a sub-folder joined with a
// backslash, so machine 3 gives "<output>\3".
std::string machineFolder(const ConversionContext& context) {
  const int machine = context.configuration.MACHINE_NO;
  if (machine == 0) return context.outputFolder;
  return context.outputFolder + "\\" + std::to_string(machine);
}

}  // namespace

std::string manugrafPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return outputPath(machineFolder(context), "\\", sendJob.name, ".INK");
}

bool writeManugraf(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const std::string folder = machineFolder(context);
  // Makes the machine folder first when it is absent. The write gets no template and no template
  // texts.
  if (!context.files->directoryExists(folder)) context.files->makeDirectory(folder);
  return writeUnitSectionFile(context, kManugrafLayout, {}, {}, manugrafPath(context, sendJob),
                              sendJob);
}

// Reads with the same layout that the writer uses.
bool readManugraf(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob) {
  return readUnitSectionFile(context, kManugrafLayout, pressFile, readbackJob);
}

}  // namespace kestavo::formats
