/*
 * Builds and parses the binary unit-record file that several console layouts share. byteRecordFile
 * keeps the template's first 48 bytes, pads the header to 64 bytes and writes both counts into it.
 * It then appends, for each unit, a 29-byte prefix (side, colour code, name, ductor) and a key row
 * made by the layout's keyRow. readByteRecords checks the header, the record count and every side
 * byte before it appends anything, then turns key bytes into one-decimal percent through the
 * layout's percentOf. readByteRecordFile and writeByteRecordFile wrap the two with a size limit,
 * log lines, template loading and the console-file write.
 */
#include "formats/byte_records.h"

#include <algorithm>
#include <cmath>

#include "formats/colour_names.h"
#include "formats/output_files.h"
#include "formats/press_file_reading.h"
#include "formats/template_files.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

// The largest file: 255 records of 255 keys.
constexpr std::size_t kMaxFileBytes =
    kByteRecordsHeaderSize + 255 * (kByteRecordPrefixSize + kByteRecordsMaxKeys);

// A non-finite sweep gives 0. The first clamp keeps lround within range, and the second folds the
// result into a 16-bit word, so 300 stays 300, -4 becomes 0 and 70000 becomes 65535.
std::uint16_t ductorWord(double inkSweep) {
  if (!std::isfinite(inkSweep)) return 0;
  return static_cast<std::uint16_t>(std::clamp(std::lround(std::clamp(inkSweep, -1.0, 70000.0)),
                                               0L, 65535L));
}

// Bytes 3..26 cut at the first NUL; a name filling all 24 bytes with no NUL is taken whole,
// because find then gives npos and min picks the field size.
std::string colourName(std::string_view record) {
  const std::string_view field = record.substr(3, kByteRecordColourNameSize);
  return std::string(field.substr(0, std::min(field.find('\0'), field.size())));
}

}  // namespace

// The unit is ignored; any byte above 100 reads as 100, e.g. 250 gives 100.
double wholePercentOfByte(std::uint8_t byte, std::size_t /*unit*/) {
  return std::min<double>(byte, 100.0);
}

std::string byteRecordFile(const ByteRecordLayout& layout, std::string_view templateBytes,
                           const jobs::InkKeyJob& sendJob, int pressUnits, int pressKeys) {
  // One header byte holds each count, so a larger press gives empty text; writeByteRecordFile
  // checks the same limits first and logs.
  if (pressUnits > kByteRecordsMaxUnits || pressKeys > kByteRecordsMaxKeys) return {};
  // Records are written for the fewer of the press units (a negative count counts as 0) and the
  // job's units, e.g. a press of 4 with a 3-unit job gives 3 records.
  const std::size_t units =
      std::min(static_cast<std::size_t>(std::max(pressUnits, 0)), sendJob.unitCount());
  const int keys = std::max(pressKeys, 0);
  // Only the template's first 48 bytes are kept; the resize then pads with NUL to 64. A short or
  // empty template therefore leaves NUL console bytes, and bytes 50..63 are always 0.
  std::string bytes(templateBytes.substr(0, kByteRecordsConsoleBytes));
  bytes.resize(kByteRecordsHeaderSize, '\0');
  bytes[kByteRecordsUnitCountOffset] = static_cast<char>(units);
  bytes[kByteRecordsKeyCountOffset] = static_cast<char>(keys);
  for (std::size_t u = 0; u < units; ++u) {
    const std::string& colour = sendJob.separation[u];
    const bool neutral = isDummyColour(colour);
    std::string record(kByteRecordPrefixSize, '\0');
    // Only the exact text "back" gives side 1; any other side text gives 0.
    record[0] = jobs::valueAt(sendJob.side, u) == "back" ? 1 : 0;
    const std::string code = colourCode(colour, layout.numberedSpotColours);
    record[1] = code[0];
    record[2] = code[1];
    // Names longer than 24 bytes are cut; shorter ones leave the rest of the field NUL.
    std::copy_n(colour.begin(), std::min(colour.size(), kByteRecordColourNameSize),
                record.begin() + 3);
    const std::uint16_t ductor = ductorWord(jobs::valueAt(sendJob.inkSweep, u));
    // Little-endian, e.g. 300 is written as 0x2C then 0x01.
    record[27] = static_cast<char>(ductor & 0xFF);
    record[28] = static_cast<char>(ductor >> 8);
    std::string row = layout.keyRow(jobs::valueAt(sendJob.keys, u), keys, u, neutral);
    // Forces the row to exactly `keys` bytes, padding with NUL or cutting, so every record has the
    // fixed size 29 + K that the reader steps by.
    row.resize(static_cast<std::size_t>(keys), '\0');
    bytes += record;
    bytes += row;
  }
  return bytes;
}

bool readByteRecords(const ByteRecordLayout& layout, std::string_view bytes, int pressKeys,
                     jobs::InkKeyJob& readbackJob, std::string& why) {
  if (bytes.size() < kByteRecordsHeaderSize) {
    why = "no header";
    return false;
  }
  const std::size_t units = static_cast<unsigned char>(bytes[kByteRecordsUnitCountOffset]);
  const std::size_t keys = static_cast<unsigned char>(bytes[kByteRecordsKeyCountOffset]);
  // Every record has the same size, taken from the header's key count K.
  const std::size_t recordSize = kByteRecordPrefixSize + keys;
  if (bytes.size() < kByteRecordsHeaderSize + units * recordSize) {
    // The count shown is the number of whole records present, e.g. two units of 3 keys with only
    // one 32-byte record give "1 of 2".
    why = platform::cformat("%zu of %zu unit records", (bytes.size() - kByteRecordsHeaderSize) / recordSize, units);
    return false;
  }
  // All side bytes are checked before any push, so a bad file leaves readbackJob unchanged.
  for (std::size_t u = 0; u < units; ++u) {
    const unsigned char side =
        static_cast<unsigned char>(bytes[kByteRecordsHeaderSize + u * recordSize]);
    if (side > 1) {
      why = platform::cformat("unit %zu side %d", u + 1, side);
      return false;
    }
  }
  // Keys beyond the press's count are skipped, e.g. 3 keys per record read on a 2-key press give
  // two values per row.
  const std::size_t shown = std::min(keys, static_cast<std::size_t>(std::max(pressKeys, 0)));
  for (std::size_t u = 0; u < units; ++u) {
    const std::string_view record = bytes.substr(kByteRecordsHeaderSize + u * recordSize, recordSize);
    readbackJob.side.push_back(record[0] == 1 ? "back" : "front");
    readbackJob.separation.push_back(colourName(record));
    // Rebuilt little-endian, e.g. bytes 0x01, 0x02 give 513.
    const unsigned ductor = static_cast<unsigned char>(record[27]) |
                            static_cast<unsigned>(static_cast<unsigned char>(record[28])) << 8;
    readbackJob.inkSweep.push_back(ductor);
    std::string row;
    for (std::size_t k = 0; k < shown; ++k) {
      if (k > 0) row += ',';
      const auto byte = static_cast<std::uint8_t>(record[kByteRecordPrefixSize + k]);
      // Each value is clamped to 0..100 and written with one decimal, e.g. byte 45 in the
      // whole-percent layout gives "45.0".
      row += platform::cformat("%.1f", std::clamp(layout.percentOf(byte, u), 0.0, 100.0));
    }
    readbackJob.keys.push_back(std::move(row));
  }
  return true;
}

bool readByteRecordFile(const ConversionContext& context, const ByteRecordLayout& layout,
                        std::string_view pressFile, jobs::InkKeyJob& readbackJob) {
  const std::string where(pressFile);
  const auto parse = [&](std::string_view bytes) {
    // Anything larger than 255 records of 255 keys plus the header is refused before parsing.
    if (bytes.size() > kMaxFileBytes) {
      context.log.writeLine("press file too large " + where);
      return false;
    }
    std::string why;
    if (!readByteRecords(layout, bytes, context.jobState.pressKeys, readbackJob, why)) {
      context.log.writeLine("not a unit record layout (" + why + ") in press file " + where);
      return false;
    }
    return true;
  };
  return readPressFile(context, pressFile, readbackJob, parse, kMaxFileBytes + 1);
}

bool writeByteRecordFile(const ConversionContext& context, const ByteRecordLayout& layout,
                         std::string_view templatePath, std::string_view path,
                         const jobs::InkKeyJob& sendJob) {
  const int pressUnits = context.jobState.pressUnits;
  const int pressKeys = context.jobState.pressKeys;
  // The size check runs before the template is loaded, so an oversized press never reaches
  // byteRecordFile's empty result.
  if (pressUnits > kByteRecordsMaxUnits || pressKeys > kByteRecordsMaxKeys) {
    context.log.writeLine(platform::cformat("press of %d units and %d keys too large for ",
                                            pressUnits, pressKeys) +
                          std::string(path));
    return false;
  }
  const std::optional<std::string> templateBytes = loadTemplate(context, templatePath);
  if (!templateBytes) return false;
  return writeConsoleText(context, path,
                          byteRecordFile(layout, *templateBytes, sendJob, pressUnits, pressKeys));
}

}  // namespace kestavo::formats
