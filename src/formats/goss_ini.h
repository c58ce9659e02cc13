// "Goss(*.INI)": the installed template "gosstemplate.ini" with one section per printing
// couple, "[Inkey_G<n>]", holding a line "K<k>=<percent>" per ink key and a line
// "Enabled=<0|1>". Front and back couples interleave: the i-th front unit is couple
// 2i + 1, the j-th back unit couple 2j + 2. The console writes the same file back; it
// carries no ductor values.
#ifndef KESTAVO_FORMATS_GOSS_INI_H_
#define KESTAVO_FORMATS_GOSS_INI_H_

#include <string>
#include <string_view>

#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr char kGossIniTemplateName[] = "gosstemplate.ini";

// The couple of unit `unit` (from 0, front units first) when the first `frontUnitCount`
// units print on the front.
int gossSectionNumber(int unit, int frontUnitCount);

struct GossIniPatch {
  std::string text;
  // The couple of the first unit to be switched on that the template has no section
  // (or no "Enabled=" line) for; 0 when every such unit was patched.
  int missingSection = 0;
};

// The template text with the first `pressUnits` units of `sendJob` patched in: each key
// line "K<k>=" that the unit's section holds gets the opening in whole percent (0..100;
// keys without a line stay as they are), and "Enabled=" is 1, or 0 for a unit that is
// not to be updated, has no colour or is "DummyColor". A unit to be switched off whose
// section is missing is passed over. Turns the blanks of each patched unit's key text
// into "," as every writer does, after dropping its leading blanks.
GossIniPatch patchGossIni(std::string_view templateText, const jobs::InkKeyJob& sendJob,
                          int pressUnits, int frontUnitCount);

// "<outputFolder>//<name>.INI", the name being STATIC_NAME_STRING when STATIC_NAME is on,
// else the job's name.
std::string gossIniPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// Writes the patched template from the data folder's "..\Templates". False, with a log
// line, when the template is missing or empty, when a unit to be switched on has no
// section in it (the console would never see that unit's keys), or when the file was
// not written.
bool writeGossIni(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// Appends one unit per press unit to `readbackJob`: colour and side of `previewJob`
// (empty and "front" beyond it), the key row in percent from the unit's section (up to
// `pressKeys` keys; a key without a line between two that have one reads 0), and the
// ductor value that `sendJob` sent, where it has one. A unit whose section, "Enabled="
// line or key values cannot be read gets an empty key row, with a log line. A file that
// cannot be read or holds no section of the press's units appends nothing.
bool readGossIniWithJobs(const ConversionContext& context, std::string_view pressFile,
                         const jobs::InkKeyJob& sendJob, const jobs::InkKeyJob& previewJob,
                         jobs::InkKeyJob& readbackJob);

// The reader as the dispatch table calls it. The conversion context does not carry the
// sent and preview jobs yet, so units come back without colours and ductor values;
// readGossIniWithJobs is the full reading.
bool readGossIni(const ConversionContext& context, std::string_view pressFile,
                 jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_GOSS_INI_H_
