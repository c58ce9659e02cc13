/*
 * Binds the Shinohara format to the shared byte-record writer and reader through one layout that
 * turns key text into whole-percent bytes and maps bytes back to percent.
 */
#include "formats/shinohara.h"

#include "formats/key_rows.h"
#include "formats/output_files.h"
#include "formats/template_files.h"

namespace kestavo::formats {

// For a neutral unit the row is built from empty text, so every key byte is 0. Otherwise leading
// blanks are removed first. The third argument is not used.
const ByteRecordLayout kShinoharaLayout{
    .keyRow =
        [](std::string_view keys, int keyCount, std::size_t, bool neutral) {
          return binaryKeyRow(neutral ? "" : leftTrimmedKeyText(keys), "", keyCount,
                              kWholePercentByteRule);
        },
    .percentOf = &wholePercentOfByte};

// The output is "<output folder>\<job name>.sid", built over the Templates folder's template.
bool writeShinohara(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeByteRecordFile(context, kShinoharaLayout,
                             templatePath(context.appPath, kShinoharaTemplate),
                             outputPath(context.outputFolder, "\\", sendJob.name, ".sid"),
                             sendJob);
}

bool readShinohara(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob) {
  return readByteRecordFile(context, kShinoharaLayout, pressFile, readbackJob);
}

}  // namespace kestavo::formats
