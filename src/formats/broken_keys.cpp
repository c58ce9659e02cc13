/*
 * Reads per-unit broken-key lists from a settings file in the app data folder and sets those keys
 * to 0 in a job's key texts. The file holds entries "U<n>=" followed by a comma list ending at
 * ";". closeBrokenKeys reads one list for each unit of the job, then rewrites only the units whose
 * list is not empty.
 */
#include "formats/broken_keys.h"

#include <algorithm>

#include "formats/split_trimmed.h"
#include "platform/read_limits.h"
#include "platform/text.h"

namespace kestavo::formats {

// For text "U1=3,5;U2=1", unit 1 gives "3,5" and unit 2 gives "1", read to the end because no ";"
// follows; an absent unit gives "".
std::string brokenKeysOf(std::string_view brokenKeysText, int unitNumber) {
  const std::string key = platform::cformat("U%d=", unitNumber);
  const std::size_t found = brokenKeysText.find(key);
  if (found == std::string_view::npos) return {};
  const std::size_t start = found + key.size();
  const std::size_t end = brokenKeysText.find(';', start);
  return std::string(
      brokenKeysText.substr(start, end == std::string_view::npos ? end : end - start));
}

std::vector<std::string> readBrokenKeys(const ConversionContext& context, int pressUnits) {
  // A missing or unreadable file becomes empty text, so every unit gets an empty list and no keys
  // change.
  const std::string text =
      context.files->readWholeFile(context.appDataPath + std::string(kBrokenKeysFile),
                                  platform::kSettingsFileLimit).value_or("");
  std::vector<std::string> brokenKeys;
  // Entry u belongs to unit u + 1.
  for (int unit = 1; unit <= pressUnits; ++unit) brokenKeys.push_back(brokenKeysOf(text, unit));
  return brokenKeys;
}

std::string withBrokenKeysClosed(std::string_view keys, std::string_view brokenKeys) {
  std::string commaForm(keys);
  // Spaces become commas, so space- and comma-separated keys are handled alike.
  std::replace(commaForm.begin(), commaForm.end(), ' ', ',');
  // The writers count keys after the leading separators, which stand for blanks.
  const std::size_t first = std::min(commaForm.find_first_not_of(','), commaForm.size());
  // Text made only of separators, or empty, is returned unchanged.
  if (first == commaForm.size()) return std::string(keys);
  std::vector<std::string> values = splitTrimmed(std::string_view(commaForm).substr(first), ",");
  bool closed = false;
  for (const std::string& piece : splitTrimmed(brokenKeys, ",")) {
    if (piece.empty()) continue;
    const int number = platform::atoiC(piece);
    // Key numbers count from 1 after the leading separators; numbers out of range are skipped.
    // Example: keys ",10,20,30" with broken "2" become ",10,0,30".
    if (number < 1 || static_cast<std::size_t>(number) > values.size()) continue;
    values[static_cast<std::size_t>(number - 1)] = "0";
    closed = true;
  }
  // When nothing closed, the original text comes back with its spaces; otherwise the result uses
  // commas throughout.
  if (!closed) return std::string(keys);
  std::string text = commaForm.substr(0, first);
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0) text += ',';
    text += values[k];
  }
  return text;
}

void closeBrokenKeys(const ConversionContext& context, jobs::InkKeyJob& job) {
  // The lists are sized to job.keys, so brokenKeys[u] is always in range.
  const std::vector<std::string> brokenKeys =
      readBrokenKeys(context, static_cast<int>(job.keys.size()));
  for (std::size_t u = 0; u < job.keys.size(); ++u) {
    if (!brokenKeys[u].empty()) job.keys[u] = withBrokenKeysClosed(job.keys[u], brokenKeys[u]);
  }
}

}  // namespace kestavo::formats
