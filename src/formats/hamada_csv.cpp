#include "formats/hamada_csv.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "formats/colour_names.h"
#include "formats/key_rows.h"
#include "formats/key_texts.h"
#include "formats/line_text.h"
#include "formats/output_files.h"
#include "formats/press_file_reading.h"
#include "formats/split_trimmed.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::formats {

namespace {

constexpr std::size_t kMaxReadUnits = 12;

std::string leftTrimmed(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  return std::string(text.substr(first));
}

std::string consoleColourName(std::string_view separation) {
  std::string name = leftTrimmed(separation);
  const std::string lower = platform::toLower(name);
  if (lower == "cyn") name = "Cyan";
  if (lower == "mag") name = "Magenta";
  if (lower == "yel") name = "Yellow";
  if (lower == "blk") name = "Black";
  return platform::toUpper(name);
}


// Digits with at most a sign and a decimal point, as the header's "0.0" and key numbers.
bool isPlainNumber(std::string_view piece) {
  bool digit = false;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const char c = piece[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if (c != '.' && !(i == 0 && (c == '-' || c == '+'))) {
      return false;
    }
  }
  return digit;
}

// The key text of one unit line's values: as they stand in the file, separated by ",",
// the last one as a whole number ("%2.0f").
std::string keyTextOf(const std::vector<std::string>& pieces) {
  std::string keyText;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (i + 1 < pieces.size()) {
      keyText += pieces[i];
      keyText += ',';
    } else {
      keyText += platform::cformat("%2.0f", platform::atofC(pieces[i]));
    }
  }
  return keyText;
}

// Average of the non-zero values of a key text.
double ductorOf(std::string_view keyText) {
  double sum = 0.0;
  int nonZero = 0;
  for (const std::string& value : splitTrimmed(keyText, ",")) {
    const double number = platform::atofC(value);
    sum += number;
    if (number != 0.0) ++nonZero;
  }
  return nonZero == 0 ? 0.0 : sum / nonZero;
}

}  // namespace

std::string hamadaCsvText(const jobs::InkKeyJob& sendJob, int pressUnits, int pressKeys) {
  std::string text = "0.0,";
  for (int key = 1; key <= pressKeys; ++key) {
    if (key > 1) text += ',';
    text += std::to_string(key);
  }
  text += "\r\n";
  const std::size_t units =
      std::min(static_cast<std::size_t>(std::max(pressUnits, 0)), sendJob.separation.size());
  for (std::size_t u = 0; u < units; ++u) {
    const std::string colour = leftTrimmed(sendJob.separation[u]);
    if (colour.empty() || isDummyColour(colour)) continue;
    text += consoleColourName(colour);
    text += ',';
    static const std::string noKeys;
    const std::string& keys = u < sendJob.keys.size() ? sendJob.keys[u] : noKeys;
    bool first = true;
    for (const std::string& piece : keyPieces(keys)) {
      if (!first) text += ',';
      first = false;
      text += hamadaKeyText(platform::atofC(piece));
    }
    text += "\r\n";
  }
  return text;
}

std::string hamadaCsvPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return outputPath(context.outputFolder, "//", sendJob.name, ".CSV");
}

bool writeHamadaCsv(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const std::string text =
      hamadaCsvText(sendJob, context.jobState.pressUnits, context.jobState.pressKeys);
  return writeConsoleText(context, hamadaCsvPath(context, sendJob), text);
}

void readHamadaCsvText(std::string_view text, jobs::InkKeyJob& readbackJob) {
  const std::vector<std::string_view> lines = linesOf(text);
  // Without the header that numbers the keys this is not the console's file.
  if (lines.empty() || !isPlainNumber(platform::trim(lines[0].substr(0, lines[0].find(','))))) {
    return;
  }
  // Each line after the header is one unit, however many values it holds: a unit of
  // more values than the press has keys must not spill into the next unit.
  std::size_t units = 0;
  for (std::size_t line = 1; line < lines.size() && units < kMaxReadUnits; ++line) {
    if (platform::trim(lines[line]).empty()) continue;
    const std::vector<std::string> pieces = splitTrimmed(lines[line], ",");
    const std::string keyText = keyTextOf(pieces);
    readbackJob.separation.push_back(pieces[0]);
    readbackJob.side.push_back("front");
    readbackJob.keys.push_back(keyText);
    readbackJob.inkSweep.push_back(ductorOf(keyText));
    ++units;
  }
  // The console's readers have always seen one further, empty colour after the last
  // unit; it carries no key row, so nothing is written for it.
  if (units > 0 && units < kMaxReadUnits) {
    readbackJob.separation.emplace_back();
    readbackJob.side.push_back("front");
  }
}

bool readHamadaCsv(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob) {
  return readPressFile(context, pressFile, readbackJob, [&](std::string_view text) {
    readHamadaCsvText(text, readbackJob);
    return true;
  });
}

}  // namespace kestavo::formats
