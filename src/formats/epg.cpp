/*
 * Writes and reads the two EPG job-file variants through the shared unit-section writer and
 * reader, with one layout of "Unit" sections and a "Keys" entry. writeEpg builds the job from the
 * layout alone and then writes the trigger file holding only the job file's name. writeEpgJob
 * fills the template from the program folder and writes no trigger. readEpg turns the trigger file
 * away before parsing, and readEpgJob parses directly.
 */
#include "formats/epg.h"

#include "formats/key_texts.h"
#include "formats/output_files.h"
#include "formats/template_files.h"
#include "platform/text.h"

namespace kestavo::formats {

const UnitSectionLayout kEpgLayout{
    .unitSection = "Unit", .keysEntry = "Keys", .keyText = &epgKeyText};

namespace {

// Both slash kinds count as separators; a path without one is returned whole.
std::string_view fileNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

bool writeEpg(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const std::string path = outputPath(context.outputFolder, "\\", sendJob.name, ".EPG");
  // Empty template path and texts build the .EPG from the layout alone; if this write fails, no
  // trigger is written.
  if (!writeUnitSectionFile(context, kEpgLayout, {}, {}, path, sendJob)) return false;
  // Written last: the console must find the job file complete when it sees the trigger.
  return writeConsoleText(context, context.outputFolder + "\\" + std::string(kEpgNewJobTrigger),
                          fileNameOf(path));
}

bool readEpg(const ConversionContext& context, std::string_view pressFile,
             jobs::InkKeyJob& readbackJob) {
  // The trigger shares the extension, and may be the newest file of the folder.
  if (platform::equalsIgnoreCase(fileNameOf(pressFile), kEpgNewJobTrigger)) {
    context.log.writeLine("trigger file, not a job file: " + std::string(pressFile));
    return false;
  }
  return readUnitSectionFile(context, kEpgLayout, pressFile, readbackJob);
}

bool writeEpgJob(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeUnitSectionFile(context, kEpgLayout, templatePath(context.appPath, kEpgJobTemplate),
                              kEpgJobTemplateTexts,
                              outputPath(context.outputFolder, "\\", sendJob.name, ".Job"),
                              sendJob);
}

bool readEpgJob(const ConversionContext& context, std::string_view pressFile,
                jobs::InkKeyJob& readbackJob) {
  return readUnitSectionFile(context, kEpgLayout, pressFile, readbackJob);
}

}  // namespace kestavo::formats
