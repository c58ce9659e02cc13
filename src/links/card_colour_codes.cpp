/*
 * Maps each unit's separation to its console colour code through the code table, one code per unit
 * in unit order.
 */
#include "links/card_colour_codes.h"

#include <optional>

#include "formats/colour_names.h"
#include "platform/text.h"

namespace kestavo::links {

std::vector<int> managedColourCodes(const jobs::InkKeyJob& job, std::string_view codeTable) {
  std::vector<int> codes;
  codes.reserve(job.separation.size());
  int spotCounter = 0;
  for (const std::string& separation : job.separation) {
    const std::string colour = platform::trim(separation);
    // Skipped units never reach kbaColourKey, so they take no spot colour number.
    if (colour.empty() || formats::isDummyColour(colour)) {
      codes.push_back(-1);
      continue;
    }
    const std::optional<int> number =
        formats::findCodeTableNumber(codeTable, formats::kbaColourKey(colour, spotCounter));
    // 0xFF is excluded, so codes run from 0 to 254.
    codes.push_back(number && *number >= 0 && *number < 0xFF ? *number : -1);
  }
  return codes;
}

}  // namespace kestavo::links
