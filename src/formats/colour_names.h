// How colour names become the codes and abbreviations that consoles use.
#ifndef KESTAVO_FORMATS_COLOUR_NAMES_H_
#define KESTAVO_FORMATS_COLOUR_NAMES_H_

#include <optional>
#include <string>
#include <string_view>

namespace kestavo::formats {

// The two-character console colour code: "00" none (empty or the dummy colour of an
// empty unit, any case), "01" black, "02" cyan, "03" magenta, "04" yellow; any other
// name "05", or with numbered spot colours allowed "s1".."s4" give "05".."08".
std::string colourCode(std::string_view colour, bool numberedSpotColours);

// "CYN", "MAG", "YEL", "BLK" for the four process colours; any other name as passed.
std::string threeLetterColour(std::string_view colour);

// The key of a colour in a KBA code table: "BLK", "MAG", "YEL", "CYN", or
// "SPOTCOLOR <n>" with `spotCounter` counted up first (the first spot colour is 1).
std::string kbaColourKey(std::string_view colour, int& spotCounter);

// The number after "<key>:" up to the next ";" in a code table such as
// "BLK:3;CYN:1;...". The key must be an entry's whole key (blanks around it aside);
// none when no entry has it or its entry lacks ":" or the closing ";".
std::optional<int> findCodeTableNumber(std::string_view codeTable, std::string_view key);

// findCodeTableNumber, 0 when there is none.
int codeTableNumber(std::string_view codeTable, std::string_view key);

// kbaColourKey looked up in `codeTable`.
int kbaColourCode(std::string_view colour, std::string_view codeTable, int& spotCounter);

// The marker of a unit without colour, in any letter case.
bool isDummyColour(std::string_view colour);

// Neither empty nor one of the process colours nor the dummy marker (ignoring case).
bool isSpotColour(std::string_view colour);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_COLOUR_NAMES_H_
