// "Eltromat(*.eltromat)": an INI-like job file made from the template
// "eltromattemplate.eltromat". The header section gets the date, the machine section the
// job name, and the printing-unit section is rebuilt with one block per coloured unit.
// Every section written ends with "CRC= <sum>", the sum of its bytes as signed 8-bit
// numbers, by which the console checks it. Lines end in CR LF.
#ifndef KESTAVO_FORMATS_ELTROMAT_H_
#define KESTAVO_FORMATS_ELTROMAT_H_

#include <string>
#include <string_view>

#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"
#include "platform/clock.h"

namespace kestavo::formats {

inline constexpr std::string_view kEltromatTemplate = "eltromattemplate.eltromat";
// Step values beyond this many are not written; a press with more keys does not fit.
inline constexpr int kEltromatMaxSteps = 201;

// The sum of the bytes of `body` taken as signed 8-bit numbers (128..255 count as
// -128..-1).
double eltromatChecksum(std::string_view body);

// "CRC= <checksum of body>" and CR LF.
std::string eltromatChecksumLine(std::string_view body);

// "STEP_VALUE=" of a unit: each key opening in percent "%3.3f,", filled up with
// "0.000," to `pressKeys`. The key text's blanks become ",".
std::string eltromatStepValues(std::string_view keysText, int pressKeys);

// What the template is stamped with.
struct EltromatStamp {
  std::string jobName;
  int pressUnits = 4;
  int pressKeys = 16;
  std::string colourTable;
  platform::CalendarTime today;
};

// The file text from the template text. A section whose begin or end marker is missing
// stays as the template has it.
std::string eltromatText(std::string_view templateText, const jobs::InkKeyJob& sendJob,
                         const EltromatStamp& stamp);

// "<outputFolder>//<name>.eltromat".
std::string eltromatPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// Stamps the job name kept to one line (oneLineText). False, with a log line, when the
// template is missing or empty, the press has more keys than the file holds, or the
// file could not be written.
bool writeEltromat(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// Appends, per unit block of the printing-unit section, colour, side, the step values
// in percent ("%.1f" separated by ",") and the ductor value (the sum of the step values
// when the block has none). A block stands at the place its "NR=" gives, so units the
// writer left out come back as units without colour and keys. Colours and sides come
// from `colourSource` (Solvane's current job) when given, else the block's COLOR_NAME
// and "front". Answers how many unit blocks were read.
int readEltromatText(std::string_view text, const jobs::InkKeyJob* colourSource,
                     jobs::InkKeyJob& readbackJob);

// Reads nothing, with a log line, from a file that is missing or holds no unit block.
bool readEltromat(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_ELTROMAT_H_
