/*
 * Describes the two Harris REC2 variants as section-file formats and forwards each write or read
 * to the shared writeSectionFile and readSectionFile. readHarrisPressData asks the context's file
 * access for the newest "*.00Y" file in the input folder and reads that file.
 */
#include "formats/harris_rec2.h"

#include <optional>

#include "formats/rule_key_texts.h"
#include "platform/file_system.h"

namespace kestavo::formats {

// Holds only what sets this variant apart; the section writer and reader do all the work from
// these fields.
const SectionFileFormat kHarris00Y{.extension = ".00Y",
                                   .templateName = "harrisrec2template.00Y",
                                   .unitSection = "[Tower%02d]",
                                   .keyText = &standardByteKeyText,
                                   .unusedKeyText = "0,"};

// Matches kHarris00Y field for field except for the extension and the template.
const SectionFileFormat kHarris00X{.extension = ".00X",
                                   .templateName = "harrisrec2template.00X",
                                   .unitSection = "[Tower%02d]",
                                   .keyText = &standardByteKeyText,
                                   .unusedKeyText = "0,"};

bool writeHarris00Y(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeSectionFile(context, kHarris00Y, sendJob);
}
bool readHarris00Y(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob) {
  return readSectionFile(context, kHarris00Y, pressFile, readbackJob);
}
bool writeHarris00X(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeSectionFile(context, kHarris00X, sendJob);
}
bool readHarris00X(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob) {
  return readSectionFile(context, kHarris00X, pressFile, readbackJob);
}

// If no file matches, this logs the folder and answers false, leaving readbackJob untouched.
bool readHarrisPressData(const ConversionContext& context, jobs::InkKeyJob& readbackJob) {
  const std::optional<platform::FileInfo> newest =
      context.files->newestFile(context.inputFolder + "\\*.00Y");
  if (!newest) {
    context.log.writeLine("no press file *.00Y in " + context.inputFolder);
    return false;
  }
  // The answer is the ordinary 00Y reader's result for the file chosen.
  return readHarris00Y(context, newest->path, readbackJob);
}

}  // namespace kestavo::formats
