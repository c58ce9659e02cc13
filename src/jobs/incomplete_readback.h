// What happens to a readback that did not bring every unit it must hold: nothing is
// written for Solvane (an ink-key file with zeros where units are missing would tell it
// that the printer closed those units), and the log and the status file say which units
// did not come.
#ifndef KESTAVO_JOBS_INCOMPLETE_READBACK_H_
#define KESTAVO_JOBS_INCOMPLETE_READBACK_H_

#include <string>
#include <vector>

#include "jobs/inkkey_job.h"
#include "log/activity_log.h"

namespace kestavo::jobs {

// "readback incomplete: units 2, 3, 4 missing" ("unit 2" for one); units numbered from 1.
std::string incompleteReadbackText(const std::vector<int>& missingUnits);

// A unit whose preview colour is empty or "DummyColor": no values are due for it.
bool hasNoColour(const std::string& colour);

// The press units, numbered from 1, that `preview` gives a colour (not empty, not
// "DummyColor") and `readback` no key row, looking at the first `pressUnits` units: what a
// console file cut short leaves out. Readers put a unit's values at its unit's index.
std::vector<int> unitsMissingFrom(const InkKeyJob& readback, const InkKeyJob& preview,
                                  int pressUnits);

// The same for a console that writes its coloured units one after the other, without
// lines for empty ones, so that its rows do not stand at their units' indexes: a file cut
// short holds fewer rows than the preview has colours, and the colours after the last
// row read are missing. Empty when the readback has a row for every colour.
std::vector<int> unitsMissingAfter(const InkKeyJob& readback, const InkKeyJob& preview,
                                   int pressUnits);

// Logs the text and sets the status file to "not transfered" with the text as its error.
void reportIncompleteReadback(log::ActivityLog& log, const std::vector<int>& missingUnits);

}  // namespace kestavo::jobs

#endif  // KESTAVO_JOBS_INCOMPLETE_READBACK_H_
