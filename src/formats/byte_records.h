// The binary record layout that several consoles share for their job files: a 64-byte
// header, then one record per printing unit.
//
//   header  bytes 0..47   the console's own bytes, taken from the template
//           byte  48      number of unit records
//           byte  49      keys per record (K)
//           bytes 50..63  0
//   record  byte  0       side: 0 front, 1 back
//           bytes 1..2    colour code "00".."08" as two ASCII digits
//           bytes 3..26   colour name, ASCII, padded with 0 (cut at 24 bytes)
//           bytes 27..28  ductor, whole, little-endian (0..65535)
//           bytes 29..    K key bytes, as the family's key-row rule makes them
//
// A unit whose colour is the dummy marker gets the family's neutral row. The reader
// takes the counts from the header and reads every whole record; key bytes become
// percent through the family's inverse of its key-row rule.
#ifndef KESTAVO_FORMATS_BYTE_RECORDS_H_
#define KESTAVO_FORMATS_BYTE_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::size_t kByteRecordsHeaderSize = 64;
inline constexpr std::size_t kByteRecordsConsoleBytes = 48;
inline constexpr std::size_t kByteRecordsUnitCountOffset = 48;
inline constexpr std::size_t kByteRecordsKeyCountOffset = 49;
inline constexpr std::size_t kByteRecordPrefixSize = 29;
inline constexpr std::size_t kByteRecordColourNameSize = 24;
// A byte holds the counts.
inline constexpr int kByteRecordsMaxUnits = 255;
inline constexpr int kByteRecordsMaxKeys = 255;

struct ByteRecordLayout {
  // The key bytes of one unit: its comma-form key text, the key count, the unit index
  // (from 0) and whether the unit is the dummy (neutral) one.
  std::function<std::string(std::string_view keys, int keyCount, std::size_t unit, bool neutral)>
      keyRow;
  // The percent that a key byte stands for.
  std::function<double(std::uint8_t byte, std::size_t unit)> percentOf;
  bool numberedSpotColours = false;
};

// The whole file for the first `pressUnits` units of `sendJob` with `pressKeys` keys
// each, or empty text when the press is larger than the header can count.
std::string byteRecordFile(const ByteRecordLayout& layout, std::string_view templateBytes,
                           const jobs::InkKeyJob& sendJob, int pressUnits, int pressKeys);

// Appends the records of `bytes` to `readbackJob`, at most `pressKeys` keys each.
// Answers false, appending nothing, when the bytes hold no header, a side that is
// neither front nor back, or fewer whole records than the header counts.
bool readByteRecords(const ByteRecordLayout& layout, std::string_view bytes, int pressKeys,
                     jobs::InkKeyJob& readbackJob, std::string& why);

bool readByteRecordFile(const ConversionContext& context, const ByteRecordLayout& layout,
                        std::string_view pressFile, jobs::InkKeyJob& readbackJob);

// Writes the file to `path` from the template at `templatePath`; false, with a log line,
// when the template is missing or empty, the press too large or the file not written.
bool writeByteRecordFile(const ConversionContext& context, const ByteRecordLayout& layout,
                         std::string_view templatePath, std::string_view path,
                         const jobs::InkKeyJob& sendJob);

// The inverse of the standard whole-percent key bytes: the byte is the percent, at most
// 100.
double wholePercentOfByte(std::uint8_t byte, std::size_t unit);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_BYTE_RECORDS_H_
