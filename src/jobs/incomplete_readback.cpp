/*
 * Finds which press units a readback left out and reports them. unitsMissingFrom checks each unit
 * at its own index in the readback's key rows. unitsMissingAfter instead counts the non-blank rows
 * and marks the coloured units past that count. Both number units from 1, and either result can go
 * to reportIncompleteReadback, which formats it with incompleteReadbackText.
 */
#include "jobs/incomplete_readback.h"

#include <mutex>

#include "platform/text.h"

namespace kestavo::jobs {

std::string incompleteReadbackText(const std::vector<int>& missingUnits) {
  // The label is singular only for exactly one unit, so an empty list still reads "units".
  std::string text = missingUnits.size() == 1 ? "readback incomplete: unit "
                                              : "readback incomplete: units ";
  for (std::size_t i = 0; i < missingUnits.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(missingUnits[i]);
  }
  return text + " missing";
}

bool hasNoColour(const std::string& colour) {
  const std::string trimmed = platform::trim(colour);
  return trimmed.empty() || platform::equalsIgnoreCase(trimmed, "DummyColor");
}

std::vector<int> unitsMissingFrom(const InkKeyJob& readback, const InkKeyJob& preview,
                                  int pressUnits) {
  std::vector<int> missing;
  for (int unit = 0; unit < pressUnits; ++unit) {
    const auto index = static_cast<std::size_t>(unit);
    // A unit without a colour owes no key row, so an empty row there is never reported.
    if (hasNoColour(valueAt(preview.separation, index))) continue;
    // A row of blanks counts as absent, and so does an index past the end of keys.
    if (platform::trim(valueAt(readback.keys, index)).empty()) missing.push_back(unit + 1);
  }
  return missing;
}

std::vector<int> unitsMissingAfter(const InkKeyJob& readback, const InkKeyJob& preview,
                                   int pressUnits) {
  std::size_t rows = 0;
  // Non-blank rows are counted wherever they stand in the list.
  for (const std::string& row : readback.keys) {
    if (!platform::trim(row).empty()) ++rows;
  }
  std::vector<int> missing;
  std::size_t colours = 0;
  for (int unit = 0; unit < pressUnits; ++unit) {
    if (hasNoColour(valueAt(preview.separation, static_cast<std::size_t>(unit)))) continue;
    // With coloured units 1, 4, 5, 6 and two rows, the third and fourth colours exceed the count,
    // giving {5, 6}.
    if (++colours > rows) missing.push_back(unit + 1);
  }
  return missing;
}

void reportIncompleteReadback(log::ActivityLog& log, const std::vector<int>& missingUnits) {
  const std::string text = incompleteReadbackText(missingUnits);
  // The line and the status are written under one hold of the log's lock.
  std::lock_guard lock(log.logLock());
  log.writeLine(text);
  log.setStatus("not transfered", text);
}

}  // namespace kestavo::jobs
