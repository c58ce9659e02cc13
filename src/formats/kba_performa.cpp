/*
 * Describes the KBA Performa ".wrk" record file as a RecordFileFormat: signature "WRK ", at most
 * 24 units, a 64-byte key field per unit and a template. The shared writeRecordFile and
 * readRecordFile do the work and call back into the four converters here: keys through
 * byteKeyField and byteKeyPercents, the ductor as the ink sweep clamped and rounded to one byte.
 */
#include "formats/kba_performa.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formats/key_rows.h"

namespace kestavo::formats {
namespace {

constexpr std::size_t kPerformaKeyFieldSize = 64;
constexpr int kPerformaMaxUnits = 24;

std::string performaKeys(const ConversionContext&, std::string_view keys,
                         std::string_view unusedKeys, int keyCount) {
  // The context is not used. unusedKeys and the key count go on to the shared byte encoding under
  // kStandardByteRule.
  return byteKeyField(keys, unusedKeys, keyCount, kPerformaKeyFieldSize, kStandardByteRule);
}

std::vector<double> performaPercents(const ConversionContext&, std::string_view field,
                                     int keyCount) {
  return byteKeyPercents(field, keyCount);
}

int performaDuctor(const ConversionContext&, double sweep) {
  // Clamping before rounding keeps the value in 0 to 255: 62.4 gives 62, 300 gives 255, and -3
  // gives 0.
  return static_cast<int>(std::lround(std::clamp(sweep, 0.0, 255.0)));
}

// The stored byte value is returned unchanged as the sweep, so a sweep of 62.4 reads back as 62.
double performaSweep(const ConversionContext&, int ductor) { return ductor; }

RecordFileFormat performaFormat() {
  RecordFileFormat format;
  format.layout = {.signature = "WRK ",
                   .maxUnits = kPerformaMaxUnits,
                   .keyFieldSize = kPerformaKeyFieldSize};
  format.extension = ".wrk";
  format.templateName = kKbaPerformaTemplate;
  format.encodeKeys = &performaKeys;
  format.decodeKeys = &performaPercents;
  format.encodeDuctor = &performaDuctor;
  format.decodeDuctor = &performaSweep;
  return format;
}

}  // namespace

// Built once; the writer and the reader below share the same description.
const RecordFileFormat kKbaPerforma = performaFormat();

bool writeKbaPerforma(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeRecordFile(context, kKbaPerforma, sendJob);
}

bool readKbaPerforma(const ConversionContext& context, std::string_view pressFile,
                     jobs::InkKeyJob& readbackJob) {
  return readRecordFile(context, kKbaPerforma, pressFile, readbackJob);
}

}  // namespace kestavo::formats
