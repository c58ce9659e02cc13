/*
 * Defines the record-file descriptions for this console family and thin functions that pass each
 * description to the shared record writer or reader. Every description starts from ryobiFormat.
 * RM1 adds template texts, and RYO swaps in key and ductor conversions that scale by configuration
 * options. Those callbacks take the conversion context on each call, so the options in force at
 * conversion time apply, not those at start-up. The BMP writer hands over to the RY4 writer
 * instead.
 */
#include "formats/ryobi_family.h"

#include <algorithm>
#include <cmath>

#include "formats/key_rows.h"
#include "formats/ryobi_ry4.h"
#include "formats/split_trimmed.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

// The context is unused; keys fill the 97-byte field under the full-precision rule.
std::string fullPrecisionKeys(const ConversionContext&, std::string_view keys,
                              std::string_view unusedKeys, int keyCount) {
  return byteKeyField(keys, unusedKeys, keyCount, kRyobiKeyFieldSize, kFullPrecisionByteRule);
}

// The same field under the standard rule, used by MCN and DEM.
std::string standardKeys(const ConversionContext&, std::string_view keys,
                         std::string_view unusedKeys, int keyCount) {
  return byteKeyField(keys, unusedKeys, keyCount, kRyobiKeyFieldSize, kStandardByteRule);
}

// All formats but RYO read key bytes back as plain percents.
std::vector<double> keyPercents(const ConversionContext&, std::string_view field, int keyCount) {
  return byteKeyPercents(field, keyCount);
}

int sweepAsIs(const ConversionContext&, double sweep) {
  return static_cast<int>(std::lround(std::clamp(sweep, 0.0, 255.0)));
}

double ductorAsIs(const ConversionContext&, int ductor) { return ductor; }

// The "Ryobi(*.ryo)" option of the main window.
bool valuesDoubled(const config::Configuration& configuration) {
  // The combined option counts in both checks, so it doubles the keys here and the ductor in
  // ductorDoubled.
  return configuration.RYOBIO_VALUE_BY2 || configuration.RYOBIO_VALUE_BY2_DUCTOR_BY2;
}

bool ductorDoubled(const config::Configuration& configuration) {
  return configuration.RYOBIO_DUCTOR_2 || configuration.RYOBIO_VALUE_BY2_DUCTOR_BY2;
}

// A factor of 0 or less in the settings is taken as 1: it would close every key.
int positiveFactor(int factor) { return factor > 0 ? factor : 1; }

// Keys are rescaled as text before encoding. With doubling and a send factor of 3 the scale is 6,
// so "0.1,0.15" becomes "0.600000,0.900000". An empty key text stays empty.
std::string ryoKeys(const ConversionContext& context, std::string_view keys,
                    std::string_view unusedKeys, int keyCount) {
  const config::Configuration& configuration = context.configuration;
  const bool doubled = valuesDoubled(configuration);
  const double scale = (doubled ? 2.0 : 1.0) * positiveFactor(configuration.KEYS_FACTOR_RYO_SEND);
  std::string scaled;
  if (!keys.empty()) {
    for (const std::string& piece : splitTrimmed(keys, ",")) {
      if (!scaled.empty()) scaled += ',';
      scaled += platform::cformat("%f", platform::atofC(piece) * scale);
    }
  }
  // The first row kind keeps 100 % below the console's limit; the doubled kinds are
  // beyond it anyway.
  return byteKeyField(scaled, unusedKeys, keyCount, kRyobiKeyFieldSize,
                      doubled ? kUnclampedByteRule : kStandardByteRule);
}

// Undoes ryoKeys: with doubling and a receive factor of 3 the divisor is 6, so a byte read as 60 %
// becomes 10 %. The send and receive factors are separate settings, so the round trip only matches
// when they are equal.
std::vector<double> ryoPercents(const ConversionContext& context, std::string_view field,
                                int keyCount) {
  const config::Configuration& configuration = context.configuration;
  const double divisor = (valuesDoubled(configuration) ? 2.0 : 1.0) *
                         positiveFactor(configuration.KEYS_FACTOR_RYO_RECEIVE);
  std::vector<double> percents = byteKeyPercents(field, keyCount);
  for (double& percent : percents) percent /= divisor;
  return percents;
}

// Doubling comes before the clamp: a sweep of 40 gives 80, while 200 gives 400 and is held at 255.
int ryoDuctor(const ConversionContext& context, double sweep) {
  const double factor = ductorDoubled(context.configuration) ? 2.0 : 1.0;
  return static_cast<int>(std::lround(std::clamp(sweep * factor, 0.0, 255.0)));
}

// Halves when the ductor was doubled, so a clamped 255 reads back as 127.5.
double ryoSweep(const ConversionContext& context, int ductor) {
  return ductorDoubled(context.configuration) ? ductor / 2.0 : ductor;
}

// The base description that every format here starts from. Only the signature, extension, template
// and key encoder vary, and RYO later overrides the fixed-name flag and the other conversions.
constexpr RecordFileFormat ryobiFormat(std::string_view signature, std::string_view extension,
                                       std::string_view templateName,
                                       decltype(RecordFileFormat::encodeKeys) encodeKeys) {
  RecordFileFormat format;
  format.layout = {
      .signature = signature, .maxUnits = kRyobiMaxUnits, .keyFieldSize = kRyobiKeyFieldSize};
  format.extension = extension;
  format.templateName = templateName;
  format.ryobiFixedName = true;
  format.notifiesScreenControl = true;
  format.encodeKeys = encodeKeys;
  format.decodeKeys = &keyPercents;
  format.encodeDuctor = &sweepAsIs;
  format.decodeDuctor = &ductorAsIs;
  return format;
}

// RM1 is the only format here that also carries template texts.
RecordFileFormat rm1Format() {
  RecordFileFormat format = ryobiFormat("RM1 ", ".RM1", "ryobitemplate.rm1", &fullPrecisionKeys);
  format.templateTexts = kRyobiRm1TemplateTexts;
  return format;
}

// All four RYO row kinds share this one description; each callback picks the kind from the
// configuration.
RecordFileFormat ryoFormat() {
  RecordFileFormat format = ryobiFormat("RYO ", ".RYO", "ryobitemplate.ryo", &ryoKeys);
  // The RYO console is named by its job, not by the RY4 console's fixed name.
  format.ryobiFixedName = false;
  format.decodeKeys = &ryoPercents;
  format.encodeDuctor = &ryoDuctor;
  format.decodeDuctor = &ryoSweep;
  return format;
}

}  // namespace

const RecordFileFormat kRyobiRz4 =
    ryobiFormat("RZ4 ", ".RZ4", "ryobitemplate.rz4", &fullPrecisionKeys);
const RecordFileFormat kRyobiRm1 = rm1Format();
const RecordFileFormat kRyobiRh4 =
    ryobiFormat("RH4 ", ".RH4", "ryobitemplate.rh4", &fullPrecisionKeys);
// MCN and DEM have an empty template name.
const RecordFileFormat kRyobiMcn = ryobiFormat("MCN ", ".MCN", "", &standardKeys);
const RecordFileFormat kRyobiDem = ryobiFormat("DEM ", ".DEM", "", &standardKeys);
const RecordFileFormat kRyobiRyo = ryoFormat();

// Writes an RY4 file rather than a record file, since this console answers with RY4 files.
bool writeRyobiBmp(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeRyobiRy4(context, sendJob);
}

bool writeRyobiRz4(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeRecordFile(context, kRyobiRz4, sendJob);
}
bool readRyobiRz4(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob) {
  return readRecordFile(context, kRyobiRz4, pressFile, readbackJob);
}
bool writeRyobiRm1(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeRecordFile(context, kRyobiRm1, sendJob);
}
bool readRyobiRm1(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob) {
  return readRecordFile(context, kRyobiRm1, pressFile, readbackJob);
}
bool writeRyobiRh4(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeRecordFile(context, kRyobiRh4, sendJob);
}
bool readRyobiRh4(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob) {
  return readRecordFile(context, kRyobiRh4, pressFile, readbackJob);
}
bool writeRyobiMcn(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeRecordFile(context, kRyobiMcn, sendJob);
}
bool readRyobiMcn(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob) {
  return readRecordFile(context, kRyobiMcn, pressFile, readbackJob);
}
// DEM has a writer only; no reader exists for it.
bool writeRyobiDem(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeRecordFile(context, kRyobiDem, sendJob);
}
bool writeRyobiRyo(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeRecordFile(context, kRyobiRyo, sendJob);
}
bool readRyobiRyo(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob) {
  return readRecordFile(context, kRyobiRyo, pressFile, readbackJob);
}

}  // namespace kestavo::formats
