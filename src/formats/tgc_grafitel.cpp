/*
 * Binds the Tgc Grafitel family to the shared byte-record writer and reader. One layout supplies
 * both the key-row encoding and the byte-to-percent rule, and both directions use it, so a written
 * file reads back by the same rule.
 */
#include "formats/tgc_grafitel.h"

#include "formats/key_rows.h"
#include "formats/output_files.h"
#include "formats/template_files.h"

namespace kestavo::formats {

const ByteRecordLayout kTgcGrafitelLayout{
    .keyRow =
        [](std::string_view keys, int keyCount, std::size_t, bool neutral) {
          // A neutral unit is encoded from empty key text. Other key text has its leading blanks
          // removed first.
          return binaryKeyRow(neutral ? "" : leftTrimmedKeyText(keys), "", keyCount,
                              kFullPrecisionByteRule);
        },
    .percentOf = &wholePercentOfByte};

bool writeTgcGrafitel(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeByteRecordFile(context, kTgcGrafitelLayout,
                             templatePath(context.appPath, kTgcGrafitelTemplate),
                             outputPath(context.outputFolder, "\\", sendJob.name, ".$$$"),
                             sendJob);
}

bool readTgcGrafitel(const ConversionContext& context, std::string_view pressFile,
                     jobs::InkKeyJob& readbackJob) {
  return readByteRecordFile(context, kTgcGrafitelLayout, pressFile, readbackJob);
}

}  // namespace kestavo::formats
