/*
 * Writes and reads the QuickMaster value file, plain text of comma-separated numbers on the
 * console's 0..511 scale. quickMasterDiText builds one key line per coloured unit and then a
 * ductor line for all units; writeQuickMasterDi checks the press size before writing. Reading goes
 * through readPressFile with a size cap, and readQuickMasterDiText checks every line before
 * appending anything, then matches key lines to units by the send job's colours, since uncoloured
 * units were given no line.
 */
#include "formats/quickmaster_di.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "formats/key_rows.h"
#include "formats/output_files.h"
#include "formats/plain_numbers.h"
#include "formats/press_file_reading.h"
#include "formats/split_trimmed.h"
#include "jobs/inkkey_writer.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::formats {

namespace {

// 100 / 511: one step of the console's scale in percent.
constexpr double kPercentPerStep = 0.19569471624266144;
// A value file of the largest press is a few tens of kilobytes.
constexpr std::size_t kMaxFileBytes = 1 << 20;

std::string leftTrimmed(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  return std::string(text.substr(first));
}

std::size_t unitsToWrite(const jobs::InkKeyJob& sendJob, int pressUnits) {
  // A negative unit count writes nothing; a job with fewer separations than the press has units
  // limits the count to its separations.
  return std::min(static_cast<std::size_t>(std::max(pressUnits, 0)), sendJob.separation.size());
}

// The opening on the console's scale; what lies outside 0..1 is closed or fully open.
std::string keyValueText(std::string_view piece) {
  double fraction = platform::atofC(piece);
  // The negated test also maps NaN to closed. Worked: 0.25 gives 0.25 x 511 = 127.75, written
  // "128"; 0.01 gives " 5", trimmed to "5".
  if (!(fraction > 0.0)) fraction = 0.0;
  if (fraction > 1.0) fraction = 1.0;
  return leftTrimmed(platform::cformat("%2.0f", fraction * kQuickMasterFullOpening));
}

std::string keyLine(std::string_view keysText, int pressKeys) {
  const std::vector<std::string> pieces = keyPieces(keysText);
  std::string line;
  for (int k = 0; k < pressKeys; ++k) {
    if (k > 0) line += ',';
    const std::size_t index = static_cast<std::size_t>(k);
    // Keys past the job's pieces are written as 0 and pieces past pressKeys are dropped, so each
    // line has exactly pressKeys values.
    line += index < pieces.size() ? keyValueText(pieces[index]) : "0";
  }
  return line;
}

std::string ductorText(double inkSweep) {
  // A non-finite sweep would print as text that isPlainNumber rejects on reading, so it becomes 0.
  if (!std::isfinite(inkSweep)) inkSweep = 0.0;
  return leftTrimmed(platform::cformat("%3.0f", inkSweep));
}

std::string percentRow(std::string_view line, int pressKeys) {
  const std::vector<std::string> values = splitTrimmed(line, ",");
  const std::size_t count = std::min(values.size(), static_cast<std::size_t>(pressKeys));
  std::string row;
  for (std::size_t k = 0; k < count; ++k) {
    const double percent =
        std::clamp(platform::atofC(values[k]) * kPercentPerStep, 0.0, 100.0);
    if (k > 0) row += ',';
    row += leftTrimmed(platform::cformat("%2.0f", percent));
  }
  return row;
}

// The first `limit` values of a line are numbers.
bool holdsNumbers(std::string_view line, std::size_t limit) {
  const std::vector<std::string> values = splitTrimmed(line, ",");
  // Only the first `limit` values are checked; further values on a line are neither checked nor
  // read.
  const std::size_t count = std::min(values.size(), limit);
  for (std::size_t k = 0; k < count; ++k) {
    if (!isPlainNumber(values[k])) return false;
  }
  return true;
}

}  // namespace

std::string quickMasterDiText(const jobs::InkKeyJob& sendJob, int pressUnits, int pressKeys) {
  const std::size_t units = unitsToWrite(sendJob, pressUnits);
  std::string text;
  for (std::size_t u = 0; u < units; ++u) {
    // An uncoloured unit gets no key line but still a ductor value below, which is why the reader
    // needs the send job's colours.
    if (leftTrimmed(sendJob.separation[u]).empty()) continue;
    static const std::string noKeys;
    const std::string& keys = u < sendJob.keys.size() ? sendJob.keys[u] : noKeys;
    text += keyLine(keys, pressKeys);
    text += "\r\n";
  }
  for (std::size_t u = 0; u < units; ++u) {
    if (u > 0) text += ',';
    text += ductorText(jobs::valueAt(sendJob.inkSweep, u));
  }
  return text;
}

std::string quickMasterDiPath(const ConversionContext& context) {
  return context.outputFolder + "//" + kQuickMasterFileName;
}

bool writeQuickMasterDi(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const int pressUnits = context.jobState.pressUnits;
  const int pressKeys = context.jobState.pressKeys;
  if (pressUnits > jobs::kMaxInkKeyFileUnits || pressKeys > jobs::kMaxInkKeyFileKeys) {
    context.log.writeLine("press size out of range for " + std::string(kQuickMasterFileName) +
                          ": " + std::to_string(pressUnits) + " units, " +
                          std::to_string(pressKeys) + " keys");
    return false;
  }
  const std::string text = quickMasterDiText(sendJob, pressUnits, pressKeys);
  return writeConsoleText(context, quickMasterDiPath(context), text);
}

bool readQuickMasterDiText(std::string_view text, int pressUnits, int pressKeys,
                           const jobs::InkKeyJob& sendJob, jobs::InkKeyJob& readbackJob) {
  std::vector<std::string> lines = splitTrimmed(text, "\n");
  // A console that ends its last line too leaves an empty piece behind it.
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  const std::string ductorLine = lines.back();
  lines.pop_back();

  const std::size_t keyCount = static_cast<std::size_t>(std::max(pressKeys, 0));
  const std::size_t unitCount = static_cast<std::size_t>(std::max(pressUnits, 0));
  // Every line is checked before any push_back, so a false answer leaves readbackJob as it was.
  if (ductorLine.empty() || !holdsNumbers(ductorLine, unitCount)) return false;
  for (const std::string& line : lines) {
    if (!holdsNumbers(line, keyCount)) return false;
  }

  std::size_t nextLine = 0;
  // Coloured units and units past the send job's separations each take the next key line; reading
  // stops once the lines run out.
  for (std::size_t u = 0; u < unitCount && nextLine < lines.size(); ++u) {
    const bool knownUnit = u < sendJob.separation.size();
    const std::string colour = jobs::valueAt(sendJob.separation, u);
    readbackJob.side.push_back("front");
    // A known unit with a blank colour was written without a line, so it gets empty entries and
    // consumes none.
    if (knownUnit && leftTrimmed(colour).empty()) {
      readbackJob.separation.push_back("");
      readbackJob.keys.push_back("");
      continue;
    }
    readbackJob.separation.push_back(colour);
    readbackJob.keys.push_back(percentRow(lines[nextLine++], pressKeys));
  }

  const std::vector<std::string> ductors = splitTrimmed(ductorLine, ",");
  // Ductor values beyond unitCount are ignored.
  for (std::size_t u = 0; u < ductors.size() && u < unitCount; ++u) {
    readbackJob.inkSweep.push_back(platform::atofC(ductors[u]));
  }
  return true;
}

bool readQuickMasterDiWithJob(const ConversionContext& context, std::string_view pressFile,
                              const jobs::InkKeyJob& sendJob, jobs::InkKeyJob& readbackJob) {
  const std::string where(pressFile);
  const auto parse = [&](std::string_view text) {
    // Reading kMaxFileBytes + 1 bytes lets a file over the cap be told apart from one exactly at
    // it.
    if (text.size() > kMaxFileBytes) {
      context.log.writeLine("press file too large " + where);
      return false;
    }
    if (!readQuickMasterDiText(text, context.jobState.pressUnits, context.jobState.pressKeys,
                               sendJob, readbackJob)) {
      context.log.writeLine("no value file layout in press file " + where);
      return false;
    }
    return true;
  };
  return readPressFile(context, pressFile, readbackJob, parse, kMaxFileBytes + 1);
}

bool readQuickMasterDi(const ConversionContext& context, std::string_view pressFile,
                       jobs::InkKeyJob& readbackJob) {
  const jobs::InkKeyJob none;
  // Without a send job an empty job is used, so every unit counts as unknown and takes a key line.
  return readQuickMasterDiWithJob(context, pressFile, context.sendJob ? *context.sendJob : none,
                           readbackJob);
}

}  // namespace kestavo::formats
