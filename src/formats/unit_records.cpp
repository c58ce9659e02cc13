/*
 * Builds and reads the shared binary unit files. writeRecordFile checks the press's unit count and
 * loads the template when the family names one. recordsOf turns each unit into a UnitRecord
 * through the format's encode callbacks, and unitRecordFile lays header and records over the
 * template before the write and an optional screen-control notice. readRecordFile reverses this
 * with parseUnitRecordFile, the decode callbacks and appendReadUnit.
 */
#include "formats/unit_records.h"

#include <algorithm>

#include "formats/colour_names.h"
#include "formats/line_text.h"
#include "formats/mitsubishi.h"
#include "formats/output_files.h"
#include "formats/press_file_reading.h"
#include "jobs/sibling_notifications.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::formats {

namespace {

// Writes over the bytes in place, so template bytes around the value stay. When the value runs
// past the end, the string is first grown with NULs.
void put(std::string& bytes, std::size_t offset, std::string_view value) {
  if (bytes.size() < offset + value.size()) bytes.resize(offset + value.size(), '\0');
  std::copy(value.begin(), value.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Cuts to `size` or fills with NULs. For example, "AB" at size 4 gives "AB" and two NULs, and a
// 50-character name at 40 keeps its first 40.
std::string padded(std::string_view text, std::size_t size) {
  std::string field(text.substr(0, size));
  field.resize(size, '\0');
  return field;
}

}  // namespace

std::string unitRecordFile(const UnitRecordLayout& layout, std::string_view templateBytes,
                           std::string_view jobName, int keyCount,
                           const std::vector<UnitRecord>& records) {
  std::string bytes(templateBytes);
  // A 32-byte key field gives 40-byte records, so 3 units end at 64 + 120 = 184. A shorter
  // template is grown to 184, and a longer one keeps its tail unchanged.
  const std::size_t recordsEnd = kUnitRecordHeaderSize + layout.recordSize() * records.size();
  if (bytes.size() < recordsEnd) bytes.resize(recordsEnd, '\0');
  put(bytes, 0, padded(layout.signature, 4));
  // One byte. writeRecordFile checks the count against layout.maxUnits before calling here.
  put(bytes, 4, std::string(1, static_cast<char>(records.size())));
  // Clamped to a byte, so 300 keys are written as 255.
  put(bytes, 5, std::string(1, static_cast<char>(std::clamp(keyCount, 0, 255))));
  put(bytes, 6, std::string(2, '\0'));
  put(bytes, 8, padded(oneLineText(jobName), kUnitRecordNameSize));
  for (std::size_t u = 0; u < records.size(); ++u) {
    const UnitRecord& record = records[u];
    const std::size_t at = kUnitRecordHeaderSize + layout.recordSize() * u;
    put(bytes, at, padded(record.colourCode, 2));
    put(bytes, at + 2, record.back ? "B" : "F");
    put(bytes, at + 3, std::string(1, static_cast<char>(std::clamp(record.ductor, 0, 255))));
    put(bytes, at + kUnitRecordKeyOffset, padded(record.keyField, layout.keyFieldSize));
  }
  return bytes;
}

std::optional<UnitRecordFile> parseUnitRecordFile(const UnitRecordLayout& layout,
                                                  std::string_view bytes, std::string& why) {
  // The whole 64-byte header must be present. A signature shorter than four bytes is compared
  // together with the NULs it was padded with when written.
  if (bytes.size() < kUnitRecordHeaderSize || bytes.substr(0, 4) != padded(layout.signature, 4)) {
    why = "no " + std::string(layout.signature) + " header in press file ";
    return std::nullopt;
  }
  const int units = static_cast<unsigned char>(bytes[4]);
  if (units > layout.maxUnits) {
    why = platform::cformat("%d units, more than the file holds, in press file ", units);
    return std::nullopt;
  }
  // Every record the header counts must lie within the bytes, which keeps the substr reads below
  // in range.
  if (kUnitRecordHeaderSize + layout.recordSize() * static_cast<std::size_t>(units) >
      bytes.size()) {
    why = "cut press file ";
    return std::nullopt;
  }
  UnitRecordFile file;
  file.keyCount = static_cast<unsigned char>(bytes[5]);
  for (int u = 0; u < units; ++u) {
    const std::size_t at =
        kUnitRecordHeaderSize + layout.recordSize() * static_cast<std::size_t>(u);
    UnitRecord record;
    record.colourCode = std::string(bytes.substr(at, 2));
    record.back = bytes[at + 2] == 'B';
    record.ductor = static_cast<unsigned char>(bytes[at + 3]);
    record.keyField = std::string(bytes.substr(at + kUnitRecordKeyOffset, layout.keyFieldSize));
    file.records.push_back(std::move(record));
  }
  return file;
}

std::string unitColourCode(std::string_view colour) {
  return colourCode(platform::trim(colour), true);
}

std::string colourOfCode(std::string_view code) {
  if (code == "01") return "Black";
  if (code == "02") return "Cyan";
  if (code == "03") return "Magenta";
  if (code == "04") return "Yellow";
  // The size check keeps out longer texts such as "050", which compare between "05" and "08". For
  // example, "07" gives "S" + ('7' - '4') = "S3".
  if (code >= "05" && code <= "08" && code.size() == 2) {
    return "S" + std::to_string(code[1] - '4');
  }
  return {};
}

void appendReadUnit(const ConversionContext& context, std::size_t index, const UnitRecord& record,
                    std::string percentRow, double sweep, jobs::InkKeyJob& readbackJob) {
  if (const jobs::InkKeyJob* source = context.colourSource()) {
    // Colour and side are bounded separately, each against the length of its own list in the
    // source job.
    const bool known = index < source->separation.size();
    readbackJob.separation.push_back(known ? source->separation[index] : "");
    readbackJob.side.push_back(index < source->side.size() ? source->side[index] : "front");
  } else {
    readbackJob.separation.push_back(colourOfCode(record.colourCode));
    readbackJob.side.push_back(record.back ? "back" : "front");
  }
  readbackJob.keys.push_back(std::move(percentRow));
  readbackJob.inkSweep.push_back(sweep);
}

std::string recordFilePath(const ConversionContext& context, const RecordFileFormat& format,
                           const jobs::InkKeyJob& sendJob) {
  const config::Configuration& configuration = context.configuration;
  std::string stem = sendJob.name;
  // A fixed stem wins over the Ryobi setting, which in turn wins over the job's name.
  if (!format.fixedStem.empty()) {
    stem = format.fixedStem;
  } else if (format.ryobiFixedName && configuration.RY4_STATIC_NAME) {
    stem = configuration.RY4_STATIC_NAME_STRING;
  }
  return outputPath(context.outputFolder, "//", stem, format.extension);
}

std::vector<UnitRecord> recordsOf(const ConversionContext& context, const RecordFileFormat& format,
                                  const jobs::InkKeyJob& sendJob, int pressUnits) {
  const int keyCount = context.jobState.pressKeys;
  const std::vector<std::string> brokenKeys = readBrokenKeys(context, pressUnits);
  // Encoded once and given to every "00" unit, which also keeps the default ductor of 0.
  const std::string emptyField = format.encodeKeys(context, "", "", keyCount);
  std::vector<UnitRecord> records;
  for (int u = 0; u < pressUnits; ++u) {
    const jobs::UnitInk unit = sendJob.unit(static_cast<std::size_t>(u));
    UnitRecord record;
    record.colourCode = unitColourCode(unit.separation.value_or(""));
    record.back = unit.side.value_or("front") == "back";
    record.keyField = emptyField;
    if (record.colourCode != "00") {
      record.ductor = format.encodeDuctor(context, unit.inkSweep.value_or(0.0));
      record.keyField = format.encodeKeys(context, leftTrimmedKeyText(unit.keys.value_or("")),
                                          brokenKeys[static_cast<std::size_t>(u)], keyCount);
    }
    records.push_back(std::move(record));
  }
  return records;
}

bool writeRecordFile(const ConversionContext& context, const RecordFileFormat& format,
                     const jobs::InkKeyJob& sendJob) {
  const int pressUnits = context.jobState.pressUnits;
  // Checked before the template is loaded, so an oversized press writes nothing. With maxUnits 24
  // and 26 press units, the line ends "press has 26".
  if (pressUnits < 0 || pressUnits > format.layout.maxUnits) {
    context.log.writeLine(platform::cformat("%s file holds at most %d units, press has %d",
                                            std::string(format.layout.signature).c_str(),
                                            format.layout.maxUnits, pressUnits));
    return false;
  }
  std::string templateBytes;
  // Without a template name the file is built on empty bytes, so header bytes 48..63 and record
  // bytes 4..7 are zero.
  if (!format.templateName.empty()) {
    const std::optional<std::string> loaded =
        loadTemplate(context, templatePath(context.appPath, format.templateName),
                     format.templateTexts, format.templateLimit);
    if (!loaded) return false;
    templateBytes = *loaded;
  }
  const std::string path = recordFilePath(context, format, sendJob);
  // The header's name comes from the job state, while the file's stem comes from the send job's
  // name.
  const std::string bytes =
      unitRecordFile(format.layout, templateBytes, context.jobState.jobName,
                     context.jobState.pressKeys, recordsOf(context, format, sendJob, pressUnits));
  if (!writeConsoleText(context, path, bytes)) return false;

  const config::Configuration& configuration = context.configuration;
  if (format.notifiesScreenControl &&
      (configuration.PELLAM_CONTROL || configuration.PELLAM_CONTROL_V1)) {
    // With the Ryobi static name, the notice says "transfer" instead of the file's own name.
    const std::string jobName = format.ryobiFixedName && configuration.RY4_STATIC_NAME
                                    ? std::string("transfer")
                                    : platform::fileNameOf(path);
    jobs::notifyScreenControl(configuration.PATH_PELLAM_COMMANDSDIR, jobName, "Transfer",
                              context.clock);
  }
  return true;
}

bool readRecordFile(const ConversionContext& context, const RecordFileFormat& format,
                    std::string_view pressFile, jobs::InkKeyJob& readbackJob) {
  return readPressFile(context, pressFile, readbackJob, [&](std::string_view bytes) {
    std::string why;
    const std::optional<UnitRecordFile> file = parseUnitRecordFile(format.layout, bytes, why);
    if (!file) {
      context.log.writeLine(why + std::string(pressFile));
      return false;
    }
    // A file made for 32 keys, read on a 28-key press, gives 28 percents per row.
    const int keyCount = std::min(file->keyCount, context.jobState.pressKeys);
    for (std::size_t u = 0; u < file->records.size(); ++u) {
      const UnitRecord& record = file->records[u];
      std::string row;
      for (double percent : format.decodeKeys(context, record.keyField, keyCount)) {
        if (!row.empty()) row += ',';
        row += platform::cformat("%.0f", percent);
      }
      appendReadUnit(context, u, record, std::move(row),
                     format.decodeDuctor(context, record.ductor), readbackJob);
    }
    return true;
  });
}

std::string byteKeyField(std::string_view keys, std::string_view unusedKeys, int keyCount,
                         std::size_t fieldSize, ByteKeyRule rule) {
  // Clamped to the field, so 40 keys into a 32-byte field encode 32. The resize then pads a
  // shorter row with NULs or cuts a longer one.
  const int count = std::clamp(keyCount, 0, static_cast<int>(fieldSize));
  std::string field = binaryKeyRow(keys, unusedKeys, count, rule);
  field.resize(fieldSize, '\0');
  return field;
}

std::vector<double> byteKeyPercents(std::string_view field, int keyCount) {
  std::vector<double> percents;
  // A negative key count reads nothing, and no more keys are read than the field has bytes.
  const std::size_t count = std::min(field.size(), static_cast<std::size_t>(std::max(keyCount, 0)));
  for (std::size_t k = 0; k < count; ++k) {
    // Each byte's value, 0..255, is taken directly as the percent.
    percents.push_back(static_cast<unsigned char>(field[k]));
  }
  return percents;
}

}  // namespace kestavo::formats
