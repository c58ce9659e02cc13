/*
 * Plugs three Goss console files into the shared record and section writers and readers, which do
 * the file work. The OFF format is a record layout. Its key encoder writes the same openings
 * twice, first by the standard byte rule and then unclamped, and its decoder reads only the first
 * row. Its ductor byte carries the sweep. DAT and FDW are section layouts that differ in
 * extension, template, where the template is placed, and section name. Each write and read
 * function hands its format to the generic routine.
 */
#include "formats/goss_family.h"

#include <algorithm>
#include <cmath>

#include "formats/key_rows.h"
#include "formats/rule_key_texts.h"

namespace kestavo::formats {
namespace {

std::string offKeys(const ConversionContext&, std::string_view keys, std::string_view unusedKeys,
                    int keyCount) {
  // Both rows come from the same key text and key count and are each kGossOffKeysPerRow bytes
  // wide, so together they fill the layout's 2 × 64-byte key field.
  return byteKeyField(keys, unusedKeys, keyCount, kGossOffKeysPerRow, kStandardByteRule) +
         byteKeyField(keys, unusedKeys, keyCount, kGossOffKeysPerRow, kUnclampedByteRule);
}

std::vector<double> offPercents(const ConversionContext&, std::string_view field, int keyCount) {
  // Only the first 64 bytes, the clamped standard row, are decoded; the unclamped copy is never
  // read back.
  return byteKeyPercents(field.substr(0, kGossOffKeysPerRow), keyCount);
}

int sweepAsIs(const ConversionContext&, double sweep) {
  // Clamps to one byte, then rounds: 127.5 gives 128, 300 gives 255, -4 gives 0.
  return static_cast<int>(std::lround(std::clamp(sweep, 0.0, 255.0)));
}

// The ductor byte read back is taken as the sweep without any scaling.
double ductorAsIs(const ConversionContext&, int ductor) { return ductor; }

RecordFileFormat offFormat() {
  RecordFileFormat format;
  format.layout = {.signature = "GOFF", .maxUnits = 24, .keyFieldSize = 2 * kGossOffKeysPerRow};
  format.extension = ".OFF";
  format.encodeKeys = &offKeys;
  format.decodeKeys = &offPercents;
  format.encodeDuctor = &sweepAsIs;
  format.decodeDuctor = &ductorAsIs;
  return format;
}

}  // namespace

// Built once, during static initialisation, by offFormat.
const RecordFileFormat kGossOff = offFormat();

const SectionFileFormat kGossDat{.extension = ".DAT",
                                 .templateName = kGossDatTemplateName,
                                 .unitSection = "[Unit%02d]",
                                 .keyText = &standardByteKeyText,
                                 .unusedKeyText = "0,"};

const SectionFileFormat kGossFdw{.extension = ".FDW",
                                 .templateName = kGossFdwTemplateName,
                                 .templatePlace = TemplatePlace::kAfterFolderText,
                                 .unitSection = "[Druckwerk%02d]",
                                 .keyText = &standardByteKeyText,
                                 .unusedKeyText = "0,"};

bool writeGossOff(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeRecordFile(context, kGossOff, sendJob);
}
bool readGossOff(const ConversionContext& context, std::string_view pressFile,
                 jobs::InkKeyJob& readbackJob) {
  return readRecordFile(context, kGossOff, pressFile, readbackJob);
}
bool writeGossDat(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeSectionFile(context, kGossDat, sendJob);
}
bool readGossDat(const ConversionContext& context, std::string_view pressFile,
                 jobs::InkKeyJob& readbackJob) {
  return readSectionFile(context, kGossDat, pressFile, readbackJob);
}
bool writeGossFdw(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeSectionFile(context, kGossFdw, sendJob);
}
bool readGossFdw(const ConversionContext& context, std::string_view pressFile,
                 jobs::InkKeyJob& readbackJob) {
  return readSectionFile(context, kGossFdw, pressFile, readbackJob);
}

}  // namespace kestavo::formats
