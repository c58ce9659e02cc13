// "QuickMaster DI": the console's value file "PRESSVAL.CPC", written without a template.
// One line of key openings per coloured unit on the console's scale of 0 (closed) to
// 511 (fully open), then one line with the ductor values of all units. Lines end in
// CR LF; the ductor line has no line end.
#ifndef KESTAVO_FORMATS_QUICKMASTER_DI_H_
#define KESTAVO_FORMATS_QUICKMASTER_DI_H_

#include <string>
#include <string_view>

#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr char kQuickMasterFileName[] = "PRESSVAL.CPC";
// A key fully open on the console's scale.
inline constexpr int kQuickMasterFullOpening = 511;

// The whole file text for the first `pressUnits` units of `sendJob`: a line of exactly
// `pressKeys` values for each unit with a colour (missing keys are 0, keys beyond
// `pressKeys` are dropped), and the ductor values of all those units, coloured or not.
// Openings outside 0..1 are written as closed or fully open. Turns the blanks of each
// written unit's key text into "," as every writer does.
std::string quickMasterDiText(const jobs::InkKeyJob& sendJob, int pressUnits, int pressKeys);

// "<outputFolder>//PRESSVAL.CPC".
std::string quickMasterDiPath(const ConversionContext& context);

// Writes the file; false, with a log line, when it was not written (also for a press
// size beyond what one file is made for).
bool writeQuickMasterDi(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// Appends what the file text holds to `readbackJob`, unit by unit as `sendJob` has them:
// each unit with a colour takes the next key line (in percent, at most 100) and its
// colour, a unit without colour gets an empty colour and an empty key row (the writer
// gave it no line), so colours, key rows and ductor values stay with their units. The
// last non-empty line holds the ductor values. Side is "front". Answers false, appending
// nothing, when the text is not a value file (a value that is not a number).
bool readQuickMasterDiText(std::string_view text, int pressUnits, int pressKeys,
                           const jobs::InkKeyJob& sendJob, jobs::InkKeyJob& readbackJob);

// Reads the file `pressFile` as above; a file that cannot be read or does not hold
// the layout gives a log line and appends nothing.
bool readQuickMasterDiWithJob(const ConversionContext& context, std::string_view pressFile,
                              const jobs::InkKeyJob& sendJob, jobs::InkKeyJob& readbackJob);

// The reader as the dispatch table calls it: colours from the send job the conversion
// context carries (none without one, which the ink-key file shows as "DummyColor" units).
bool readQuickMasterDi(const ConversionContext& context, std::string_view pressFile,
                       jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_QUICKMASTER_DI_H_
