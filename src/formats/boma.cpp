/*
 * Writes and reads the .DWD job through the shared binary-record writer and reader, with a key-row
 * rule and a byte-to-percent rule of its own.
 */
#include "formats/boma.h"

#include "formats/key_rows.h"
#include "formats/output_files.h"
#include "formats/template_files.h"

namespace kestavo::formats {

const ByteRecordLayout kBomaLayout{
    .keyRow =
        [](std::string_view keys, int keyCount, std::size_t, bool neutral) {
          // A neutral unit passes empty key text, which the header says yields key bytes of 0;
          // otherwise the key text is left-trimmed before conversion at full precision.
          return binaryKeyRow(neutral ? "" : leftTrimmedKeyText(keys), "", keyCount,
                              kFullPrecisionByteRule);
        },
    .percentOf = &wholePercentOfByte};

std::string bomaPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  // COL_GRO_STATIC_NAME makes every job write to "transfer.DWD", so each send overwrites the last.
  const std::string name = context.configuration.COL_GRO_STATIC_NAME ? "transfer" : sendJob.name;
  return outputPath(context.outputFolder, "\\", name, ".DWD");
}

bool writeBoma(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeByteRecordFile(context, kBomaLayout, templatePath(context.appPath, kBomaTemplate),
                             bomaPath(context, sendJob), sendJob);
}

bool readBoma(const ConversionContext& context, std::string_view pressFile,
              jobs::InkKeyJob& readbackJob) {
  return readByteRecordFile(context, kBomaLayout, pressFile, readbackJob);
}

}  // namespace kestavo::formats
