/*
 * Writes and reads the "Demia (*.dma)" file through the shared byte-record writer and reader. Both
 * are driven by the one layout kDemiaLayout, so a file reads back with the same key rule and
 * percent conversion it was written with. Only the output path is Demia's own: the static name or
 * the job name, in the output folder.
 */
#include "formats/demia.h"

#include "formats/key_rows.h"
#include "formats/output_files.h"
#include "formats/template_files.h"

namespace kestavo::formats {

const ByteRecordLayout kDemiaLayout{
    .keyRow =
        [](std::string_view keys, int keyCount, std::size_t, bool neutral) {
          // A neutral unit is sent an empty key text in place of its keys.
          return binaryKeyRow(neutral ? "" : leftTrimmedKeyText(keys), "", keyCount,
                              kStandardByteRule);
        },
    .percentOf = &wholePercentOfByte,
    .numberedSpotColours = true};

std::string demiaPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const config::Configuration& configuration = context.configuration;
  const std::string& name =
      configuration.DMA_STATIC_NAME ? configuration.DMA_STATIC_NAME_STRING : sendJob.name;
  return outputPath(context.outputFolder, "\\", name, ".dma");
}

bool writeDemia(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeByteRecordFile(context, kDemiaLayout, templatePath(context.appPath, kDemiaTemplate),
                             demiaPath(context, sendJob), sendJob);
}

bool readDemia(const ConversionContext& context, std::string_view pressFile,
               jobs::InkKeyJob& readbackJob) {
  return readByteRecordFile(context, kDemiaLayout, pressFile, readbackJob);
}

}  // namespace kestavo::formats
