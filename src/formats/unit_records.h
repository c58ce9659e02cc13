// The fixed binary layout that the binary console families without a layout of their
// own share ("Goss(*.OFF)", the Ryobi RZ4, RM1, RH4, MCN, DEM and RYO files, "Komori
// (*.pq0)"): a 64-byte header and one fixed-size record per printing unit, laid over the
// family's template when it has one, so that every byte Kestavo does not set stays as
// the console maker shipped it.
//
//   header   0..3    the family's four-byte signature
//            4       unit count (records that follow)
//            5       key count of the press
//            6..7    zero
//            8..47   job name, NUL-padded (control characters replaced)
//            48..63  the template's bytes (zero without a template)
//   record   0..1    colour code "00".."08" (ASCII)
//            2       side: 'F' front, 'B' back
//            3       ductor: the sweep in the family's scale, 0..255
//            4..7    the template's bytes (zero without a template)
//            8..     the key field, `keyFieldSize` bytes, encoded by the family
//   then the rest of the template, from the end of the last record on.
#ifndef KESTAVO_FORMATS_UNIT_RECORDS_H_
#define KESTAVO_FORMATS_UNIT_RECORDS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/conversion_context.h"
#include "formats/key_rows.h"
#include "formats/template_files.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::size_t kUnitRecordHeaderSize = 64;
inline constexpr std::size_t kUnitRecordKeyOffset = 8;
inline constexpr std::size_t kUnitRecordNameSize = 40;

struct UnitRecordLayout {
  std::string_view signature{};  // four bytes
  int maxUnits = 24;
  std::size_t keyFieldSize = 0;

  std::size_t recordSize() const { return kUnitRecordKeyOffset + keyFieldSize; }
};

// One unit as it stands in a record.
struct UnitRecord {
  std::string colourCode = "00";
  bool back = false;
  int ductor = 0;
  std::string keyField;  // exactly keyFieldSize bytes when written
};

// The whole file: `templateBytes` (may be empty) with header and records laid over it.
std::string unitRecordFile(const UnitRecordLayout& layout, std::string_view templateBytes,
                           std::string_view jobName, int keyCount,
                           const std::vector<UnitRecord>& records);

// The records of a file, with the key count of its header; nullopt, with `why` set,
// when the signature is not there or a record the header counts is cut.
struct UnitRecordFile {
  int keyCount = 0;
  std::vector<UnitRecord> records;
};
std::optional<UnitRecordFile> parseUnitRecordFile(const UnitRecordLayout& layout,
                                                  std::string_view bytes, std::string& why);

// The colour code of a unit of the job, "00" for an empty or dummy unit; numbered spot
// colours "S1".."S4" keep their number.
std::string unitColourCode(std::string_view colour);

// The name a read-back unit gets from its code when Solvane has no current job:
// "Black", "Cyan", "Magenta", "Yellow", "S1".."S4", empty for "00".
std::string colourOfCode(std::string_view code);

// Appends one read unit: colour and side from Solvane's current job when the context has
// one (an empty colour and "front" beyond its units), else from the record; then the key
// row in percent as given and the ductor in the job's scale.
void appendReadUnit(const ConversionContext& context, std::size_t index, const UnitRecord& record,
                    std::string percentRow, double sweep, jobs::InkKeyJob& readbackJob);

// Everything that tells one family's record file from another's.
struct RecordFileFormat {
  UnitRecordLayout layout;
  std::string_view extension{};     // with its dot, as the file name ends
  std::string_view templateName{};  // below "Templates"; empty for a family without one
  TemplateFailureTexts templateTexts{};
  std::size_t templateLimit = 6000;
  // The file's stem whatever the job is called; empty for the job's name.
  std::string_view fixedStem{};
  // RY4_STATIC_NAME / RY4_STATIC_NAME_STRING name the file (the Ryobi family).
  bool ryobiFixedName = false;
  // With screen control on, the screen-control program hears of the new file.
  bool notifiesScreenControl = false;
  // The key field of one unit: its key text (comma form), the keys to zero, the key count.
  std::string (*encodeKeys)(const ConversionContext& context, std::string_view keys,
                            std::string_view unusedKeys, int keyCount) = nullptr;
  // The openings in percent that a key field holds, `keyCount` of them.
  std::vector<double> (*decodeKeys)(const ConversionContext& context, std::string_view field,
                                    int keyCount) = nullptr;
  int (*encodeDuctor)(const ConversionContext& context, double sweep) = nullptr;
  double (*decodeDuctor)(const ConversionContext& context, int ductor) = nullptr;
};

// "<outputFolder>//<stem><extension>": the stem is the format's fixed stem, or
// RY4_STATIC_NAME_STRING for the Ryobi family with RY4_STATIC_NAME on, or the send job's
// name.
std::string recordFilePath(const ConversionContext& context, const RecordFileFormat& format,
                           const jobs::InkKeyJob& sendJob);

// The records of `sendJob` for `pressUnits` units: colour code, side, and for a unit with
// colour the encoded ductor and keys (broken keys of "brokenkeys.txt" zeroed); an empty
// or dummy unit gets code "00", ductor 0 and the key field of an empty key text.
std::vector<UnitRecord> recordsOf(const ConversionContext& context, const RecordFileFormat& format,
                                  const jobs::InkKeyJob& sendJob, int pressUnits);

// Writes the file; false, with a log line, when the press has more units than the file
// holds, the template is missing or empty, or the file could not be written.
bool writeRecordFile(const ConversionContext& context, const RecordFileFormat& format,
                     const jobs::InkKeyJob& sendJob);

// Appends every unit of the file (appendReadUnit), the key row as whole percent "%.0f"
// values joined by ",", `pressKeys` of them at most. A file without the family's header
// or with a cut record reads nothing, with a log line.
bool readRecordFile(const ConversionContext& context, const RecordFileFormat& format,
                    std::string_view pressFile, jobs::InkKeyJob& readbackJob);

// The key fields of the byte families: one byte per key by `rule`, and back to percent.
std::string byteKeyField(std::string_view keys, std::string_view unusedKeys, int keyCount,
                         std::size_t fieldSize, ByteKeyRule rule);
std::vector<double> byteKeyPercents(std::string_view field, int keyCount);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_UNIT_RECORDS_H_
