#include "formats/hamada_csv.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "formats/colour_names.h"
#include "formats/key_rows.h"
#include "formats/key_texts.h"
#include "formats/output_files.h"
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

// The first piece with a character other than '0'..'9' and '.' is the one that joins
// the header's last key number and the first colour; its leading number is the count.
std::optional<int> keyCountOf(const std::vector<std::string>& pieces) {
  for (const std::string& piece : pieces) {
    const bool plainNumber = std::all_of(piece.begin(), piece.end(), [](char c) {
      return c == '.' || (c >= '0' && c <= '9');
    });
    if (!plainNumber) return platform::atoiC(piece);
  }
  return std::nullopt;
}

// A colour piece is "<last value of the line before>\r\n<colour>"; the colour is what
// follows the line end. A piece without a line end (the one after the last line) has
// only its number, which is dropped.
std::string colourOf(std::string_view piece) {
  const std::size_t lineEnd = piece.find_first_of("\r\n");
  if (lineEnd != std::string_view::npos) return platform::trim(piece.substr(lineEnd));
  std::size_t numberEnd = 0;
  while (numberEnd < piece.size() &&
         (piece[numberEnd] == '.' || piece[numberEnd] == '-' || piece[numberEnd] == '+' ||
          std::isdigit(static_cast<unsigned char>(piece[numberEnd])))) {
    ++numberEnd;
  }
  return platform::trim(piece.substr(numberEnd));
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

std::string hamadaCsvText(jobs::InkKeyJob& sendJob, int pressUnits, int pressKeys) {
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
    std::string noKeys;
    std::string& keys = u < sendJob.keys.size() ? sendJob.keys[u] : noKeys;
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

bool writeHamadaCsv(const ConversionContext& context, jobs::InkKeyJob& sendJob) {
  const std::string text =
      hamadaCsvText(sendJob, context.jobState.pressUnits, context.jobState.pressKeys);
  return writeConsoleText(context, hamadaCsvPath(context, sendJob), text);
}

void readHamadaCsvText(std::string_view text, int pressKeys, jobs::InkKeyJob& readbackJob) {
  const std::vector<std::string> pieces = splitTrimmed(text, ",");
  const int keyCount = keyCountOf(pieces).value_or(pressKeys);
  if (keyCount < 1) return;
  const std::size_t k = static_cast<std::size_t>(keyCount);
  std::size_t colourIndex = k;
  std::size_t endIndex = 2 * k;
  std::size_t units = 0;
  std::string keyText;
  std::size_t index = k;
  while (index < pieces.size() && units < kMaxReadUnits) {
    const std::string& piece = pieces[index];
    if (index == colourIndex) {
      readbackJob.separation.push_back(colourOf(piece));
      readbackJob.side.push_back("front");
      ++index;
    } else if (index == endIndex) {
      keyText += platform::cformat("%2.0f", platform::atofC(piece));
      readbackJob.inkSweep.push_back(ductorOf(keyText));
      readbackJob.keys.push_back(keyText);
      ++units;
      colourIndex += k;
      endIndex += k;
      keyText.clear();
    } else {
      keyText += piece;
      keyText += ',';
      ++index;
    }
  }
}

void readHamadaCsv(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob) {
  const std::optional<std::string> text = platform::readFile(pressFile);
  if (!text) {
    context.log.writeLine(std::string(kCouldNotOpenFileText) + std::string(pressFile));
    return;
  }
  const std::size_t rowsBefore = readbackJob.keys.size();
  readHamadaCsvText(*text, context.jobState.pressKeys, readbackJob);
  if (readbackJob.keys.size() == rowsBefore) {
    context.log.writeLine("no ink keys in press file " + std::string(pressFile));
  }
}

}  // namespace kestavo::formats
