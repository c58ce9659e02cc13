/*
 * Maps colour names to the codes and keys that consoles use. colourCode and threeLetterColour
 * compare lower-cased names, while kbaColourKey compares upper-cased ones and numbers spot colours
 * through a counter the caller holds across calls. findCodeTableNumber scans a "<key>:<number>;"
 * table one entry at a time for that key.
 */
#include "formats/colour_names.h"

#include "platform/text.h"

namespace kestavo::formats {

using platform::equalsIgnoreCase;

std::string colourCode(std::string_view colour, bool numberedSpotColours) {
  // Lower-cased but not trimmed, so " cyan" falls through to "05".
  const std::string name = platform::toLower(colour);
  // The dummy marks an empty unit: no colour, not a spot colour.
  if (name.empty() || name == "dummycolor") return "00";
  if (name == "blk" || name == "key" || name == "black") return "01";
  if (name == "cyn" || name == "cyan") return "02";
  if (name == "mag" || name == "magenta") return "03";
  if (name == "yel" || name == "yellow") return "04";
  // Without numbered spot colours, "s2".."s4" fall through to "05"; "s1" always gives "05".
  if (numberedSpotColours) {
    if (name == "s2") return "06";
    if (name == "s3") return "07";
    if (name == "s4") return "08";
  }
  return "05";
}

std::string threeLetterColour(std::string_view colour) {
  // Trimmed only for the comparison; an unmatched name comes back untouched, blanks included.
  const std::string name = platform::toLower(platform::trim(colour));
  if (name == "cyan") return "CYN";
  if (name == "magenta") return "MAG";
  if (name == "yellow") return "YEL";
  if (name == "black") return "BLK";
  return std::string(colour);
}

std::string kbaColourKey(std::string_view colour, int& spotCounter) {
  const std::string name = platform::toUpper(platform::trim(colour));
  if (name == "BLACK" || name == "BLK") return "BLK";
  if (name == "MAGENTA" || name == "MAG") return "MAG";
  if (name == "YELLOW" || name == "YEL") return "YEL";
  if (name == "CYAN" || name == "CYN") return "CYN";
  // The counter rises for every non-process colour, found in the table or not, so the n-th spot
  // colour met is always "SPOTCOLOR n".
  ++spotCounter;
  return platform::cformat("SPOTCOLOR %d", spotCounter);
}

std::optional<int> findCodeTableNumber(std::string_view codeTable, std::string_view key) {
  if (key.empty()) return std::nullopt;
  // Entries are "<key>:<number>;"; a key is only found whole, so "SPOTCOLOR 1" never
  // takes the number of a "SPOTCOLOR 10" listed before it.
  std::size_t entryStart = 0;
  while (entryStart < codeTable.size()) {
    std::size_t entryEnd = codeTable.find(';', entryStart);
    if (entryEnd == std::string_view::npos) return std::nullopt;  // an entry must end in ";"
    const std::string_view entry = codeTable.substr(entryStart, entryEnd - entryStart);
    const std::size_t colon = entry.find(':');
    // Only the entry's key side is trimmed; the key asked for must match it exactly.
    if (colon != std::string_view::npos && platform::trim(entry.substr(0, colon)) == key) {
      return platform::atoiC(entry.substr(colon + 1));
    }
    entryStart = entryEnd + 1;
  }
  return std::nullopt;
}

int codeTableNumber(std::string_view codeTable, std::string_view key) {
  return findCodeTableNumber(codeTable, key).value_or(0);
}

int kbaColourCode(std::string_view colour, std::string_view codeTable, int& spotCounter) {
  return codeTableNumber(codeTable, kbaColourKey(colour, spotCounter));
}

bool isDummyColour(std::string_view colour) { return equalsIgnoreCase(colour, "dummycolor"); }

// Compared whole and exactly, so "blk" and "Cyan " count as spot colours.
bool isSpotColour(std::string_view colour) {
  if (colour.empty()) return false;
  for (std::string_view process : {"black", "magenta", "cyan", "yellow", "dummycolor"}) {
    if (equalsIgnoreCase(colour, process)) return false;
  }
  return true;
}

}  // namespace kestavo::formats
