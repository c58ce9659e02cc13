/*
 * Writes and reads the two Perretta console files through the shared byte-record code, each
 * described by a ByteRecordLayout that turns key texts into byte rows and bytes back into percent.
 * The fs2200 layout captures the UNIT_FACTOR text so each unit's bytes are scaled by its own
 * factor; the rec layout uses whole-percent bytes. writePerrettaFs2200File checks the template's
 * key count against the press, closes broken keys on a copy of the job, then writes under a
 * sanitised stem, which it answers.
 */
#include "formats/perretta.h"

#include <algorithm>
#include <optional>

#include "formats/broken_keys.h"
#include "formats/colour_names.h"
#include "formats/key_rows.h"
#include "formats/output_files.h"
#include "formats/template_files.h"
#include "platform/file_name.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

constexpr double kScale = 0.9780219780219781;

}  // namespace

double perrettaUnitFactor(std::string_view unitFactors, std::size_t unit) {
  // Units count from 0 here but from 1 in the UNIT_FACTOR text, so unit 2 looks up "3"; a result
  // that is not above 0 gives 1.
  const int factor = codeTableNumber(unitFactors, std::to_string(unit + 1));
  return factor > 0 ? factor : 1.0;
}

double perrettaFs2200Percent(std::uint8_t byte, double factor) {
  // The negated test also catches NaN and negative factors. Worked: byte 5 with factor 1 gives (5
  // - 6) / 0.978 + 9, about 7.98; byte 100 gives about 105 and is clamped to 100.
  if (!(factor > 0.0)) factor = 1.0;
  return std::clamp((byte / factor - 6.0) / kScale + 9.0, 0.0, 100.0);
}

ByteRecordLayout perrettaFs2200Layout(std::string unitFactors) {
  return ByteRecordLayout{
      .keyRow =
          [unitFactors](std::string_view keys, int keyCount, std::size_t unit, bool neutral) {
            // A neutral unit gets an empty key text, so its row is built as if no key had a value.
            return perrettaFs2200KeyRow(neutral ? "" : leftTrimmedKeyText(keys), keyCount,
                                        perrettaUnitFactor(unitFactors, unit));
          },
      .percentOf =
          [unitFactors](std::uint8_t byte, std::size_t unit) {
            return perrettaFs2200Percent(byte, perrettaUnitFactor(unitFactors, unit));
          }};
}

std::string perrettaFs2200Stem(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  if (context.configuration.COL_GRO_STATIC_NAME) return "transfer";
  return sendJob.name.empty() ? "transfer_" : sendJob.name;
}

std::string writePerrettaFs2200File(const ConversionContext& context,
                                    const jobs::InkKeyJob& sendJob) {
  const std::optional<std::string> templateBytes =
      loadTemplate(context, templatePath(context.appPath, kPerrettaFs2200Template),
                   kPerrettaFs2200TemplateTexts);
  if (!templateBytes) return {};
  const int pressKeys = context.jobState.pressKeys;
  // A template too short to hold the count byte counts as 0, which accepts any press.
  const int templateKeys = templateBytes->size() > kByteRecordsKeyCountOffset
                               ? static_cast<unsigned char>((*templateBytes)[kByteRecordsKeyCountOffset])
                               : 0;
  if (templateKeys != 0 && templateKeys != pressKeys) {
    context.log.writeLine(kPerrettaKeyCountText);
    return {};
  }
  // The scan request writes this file outside a send: the broken keys are closed here too.
  jobs::InkKeyJob toConsole = sendJob;
  // closeBrokenKeys changes only the copy; the stem below is still taken from sendJob.
  closeBrokenKeys(context, toConsole);
  const std::string bytes =
      byteRecordFile(perrettaFs2200Layout(context.configuration.UNIT_FACTOR), *templateBytes,
                     toConsole, context.jobState.pressUnits, pressKeys);
  // An empty result from byteRecordFile is taken as a press the layout cannot hold.
  if (bytes.empty()) {
    context.log.writeLine("press too large for the fs2200 file");
    return {};
  }
  const std::string stem = perrettaFs2200Stem(context, sendJob);
  const std::string path = outputPath(context.outputFolder, "\\", stem, ".fs2200");
  if (!writeConsoleText(context, path, bytes)) return {};
  // The answer is the stem sanitised the same way outputPath does it, so it names the file
  // actually written.
  return platform::safeFileNameComponent(stem);
}

bool writePerrettaFs2200(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  // Empty text from the file writer means nothing was written.
  return !writePerrettaFs2200File(context, sendJob).empty();
}

bool readPerrettaFs2200(const ConversionContext& context, std::string_view pressFile,
                        jobs::InkKeyJob& readbackJob) {
  return readByteRecordFile(context, perrettaFs2200Layout(context.configuration.UNIT_FACTOR),
                            pressFile, readbackJob);
}

const ByteRecordLayout kPerrettaRecLayout{
    .keyRow =
        [](std::string_view keys, int keyCount, std::size_t, bool neutral) {
          // Unlike fs2200, rec rows use one fixed byte rule for every unit, so the unit index is
          // ignored.
          return binaryKeyRow(neutral ? "" : leftTrimmedKeyText(keys), "", keyCount,
                              kWholePercentByteRule);
        },
    .percentOf = &wholePercentOfByte};

bool writePerrettaRec(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  // The rec file name is fixed, so each write replaces the previous jobrec.rec in the output
  // folder.
  return writeByteRecordFile(context, kPerrettaRecLayout,
                             templatePath(context.appPath, kPerrettaRecTemplate),
                             context.outputFolder + "\\" + std::string(kPerrettaRecFileName),
                             sendJob);
}

bool readPerrettaRec(const ConversionContext& context, std::string_view pressFile,
                     jobs::InkKeyJob& readbackJob) {
  return readByteRecordFile(context, kPerrettaRecLayout, pressFile, readbackJob);
}

}  // namespace kestavo::formats
