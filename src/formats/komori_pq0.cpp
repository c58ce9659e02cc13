/*
 * Describes the Komori pq0 file as a RecordFileFormat: the layout, the template and the fixed
 * name, together with four hooks that writeRecordFile and readRecordFile call for each unit.
 * Writing turns the job's key text into the text key field built by komoriPq0KeyField. Reading
 * parses that field back into percent numbers. The ductor byte carries the sweep unchanged in both
 * directions.
 */
#include "formats/komori_pq0.h"

#include <algorithm>
#include <cmath>

#include "formats/plain_numbers.h"
#include "formats/key_texts.h"
#include "formats/split_trimmed.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

// Adapts komoriPq0KeyField to the encodeKeys hook signature; the context is not needed.
std::string pq0Keys(const ConversionContext&, std::string_view keys, std::string_view unusedKeys,
                    int keyCount) {
  return komoriPq0KeyField(keys, unusedKeys, keyCount);
}

// The field's text runs to the first NUL; a piece that is not a number ends the row.
std::vector<double> pq0Percents(const ConversionContext&, std::string_view field, int keyCount) {
  // A field without a NUL is read whole. Empty pieces between double blanks are skipped without
  // taking a key, and the values stay as printed percents: "45 00 100 \0..." gives 45, 0 and 100.
  const std::string_view text = field.substr(0, field.find('\0'));
  std::vector<double> percents;
  std::size_t at = 0;
  while (at < text.size() && static_cast<int>(percents.size()) < keyCount) {
    const std::size_t blank = text.find(' ', at);
    const std::string_view piece =
        text.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at);
    if (!piece.empty()) {
      if (!isPlainNumber(piece)) break;
      percents.push_back(platform::atofC(piece));
    }
    if (blank == std::string_view::npos) break;
    at = blank + 1;
  }
  return percents;
}

int sweepAsIs(const ConversionContext&, double sweep) {
  // The sweep is clamped to what a byte holds and then rounded half away from zero: 300 gives 255
  // and 12.5 gives 13.
  return static_cast<int>(std::lround(std::clamp(sweep, 0.0, 255.0)));
}

double ductorAsIs(const ConversionContext&, int ductor) { return ductor; }

// The format is built in a function so that the const kKomoriPq0 below can be initialised in one
// expression.
RecordFileFormat pq0Format() {
  RecordFileFormat format;
  format.layout = {.signature = "PQ0 ", .maxUnits = 24, .keyFieldSize = kKomoriPq0KeyFieldSize};
  format.extension = ".PQ0";
  format.templateName = kKomoriPq0TemplateName;
  format.templateLimit = kKomoriPq0TemplateLimit;
  // The console reads one fixed name, whatever the job is called.
  format.fixedStem = kKomoriPq0FileName;
  format.encodeKeys = &pq0Keys;
  format.decodeKeys = &pq0Percents;
  format.encodeDuctor = &sweepAsIs;
  format.decodeDuctor = &ductorAsIs;
  return format;
}

}  // namespace

const RecordFileFormat kKomoriPq0 = pq0Format();

std::string komoriPq0KeyField(std::string_view keys, std::string_view unusedKeys, int keyCount) {
  // Clamping to 64 keys keeps the text within the field: the widest key text is "100 ", and 64 × 4
  // characters is exactly the 256-byte field.
  const int count = std::clamp(keyCount, 0, kKomoriPq0MaxKeys);
  const std::vector<std::string> values =
      keys.empty() ? std::vector<std::string>{} : splitTrimmed(keys, ",");
  std::vector<bool> unused(static_cast<std::size_t>(count), false);
  for (const std::string& piece : splitTrimmed(unusedKeys, ",")) {
    // Key numbers count from 1. A number outside 1..count, or a piece that atoiC reads as 0, marks
    // nothing.
    const int number = platform::atoiC(piece);
    if (number >= 1 && number <= count) unused[static_cast<std::size_t>(number - 1)] = true;
  }
  std::string field;
  for (std::size_t k = 0; k < unused.size(); ++k) {
    // Closed keys and keys beyond the given values print "00 "; every other value is clamped to
    // 0..1 before it is formatted.
    field += unused[k] || k >= values.size() ? std::string(kPq0UnusedKeyText)
                                             : pq0KeyText(std::clamp(platform::atofC(values[k]), 0.0, 1.0));
  }
  // The field is padded with NULs up to the fixed field size, which is where the reader's text
  // ends.
  field.resize(kKomoriPq0KeyFieldSize, '\0');
  return field;
}

bool writeKomoriPq0(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeRecordFile(context, kKomoriPq0, sendJob);
}

bool readKomoriPq0(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob) {
  return readRecordFile(context, kKomoriPq0, pressFile, readbackJob);
}

}  // namespace kestavo::formats
