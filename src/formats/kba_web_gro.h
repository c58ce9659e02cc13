// "KBA Web(*.col)" and "KBA Sheetfed(*.gro)", the KBA consoles besides the sheet-fed COL
// file of kba_col.h.
//
// Web COL: the v2 COL file of kba_col.h, with "Logotronic" (padded to 20 characters) on
// its fourth line where the sheet-fed file has 20 blanks; named "transfer.COL" when
// COL_GRO_STATIC_NAME is on, "<job name>.COL" otherwise. Read by the COL reader.
//
// GRO: a text file of one block of ten units, lines ending in CR LF:
//   1       the date "%d.%m.%y"
//   2       the job name
//   3       the selected press name
//   4       "1"
//   5       the press unit count "%d"
//   6       the press key count "%d"
//   7       "  1  2  3  4  5  6  7  8  9 10"
//   8       the colour codes of units 1 to 10, "%3d" each ("COLORS NUMBERING";
//           0 for an empty unit; spot colours counted "SPOTCOLOR 1", ...)
//   9..18   "FW1".."FW10": water, ductor and key columns of four characters, as in the
//           COL file (an empty unit: 42 columns "   0")
// Named "transfer.GRO" with COL_GRO_STATIC_NAME on, "<job name>.GRO" otherwise. Both
// writers tell screen control of the new file when it is in use.
#ifndef KESTAVO_FORMATS_KBA_WEB_GRO_H_
#define KESTAVO_FORMATS_KBA_WEB_GRO_H_

#include <string>
#include <string_view>

#include "formats/conversion_context.h"
#include "formats/kba_col.h"
#include "jobs/inkkey_job.h"
#include "platform/clock.h"

namespace kestavo::formats {

inline constexpr int kKbaGroUnits = 10;

// The web file's text: the v2 text with the Logotronic line.
std::string kbaWebColText(const jobs::InkKeyJob& sendJob, const KbaColSettings& settings,
                          const platform::CalendarTime& today);
std::string kbaGroText(const jobs::InkKeyJob& sendJob, const KbaColSettings& settings,
                       const platform::CalendarTime& today);

bool writeKbaWebCol(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool writeKbaGro(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// Appends the FW rows of a GRO text, as many as line 5 counts (at most ten): colour and
// side from Solvane's current job when there is one, else the colour whose number the
// code line gives ("Black", "Cyan", "Magenta", "Yellow", "S<n>" for "SPOTCOLOR <n>")
// and "front"; key columns as percent, up to the press key count; the ductor column.
// Nothing, with a log line, for a text without its header or with a damaged row.
bool readKbaGroText(const ConversionContext& context, std::string_view text,
                    jobs::InkKeyJob& readbackJob);
bool readKbaGro(const ConversionContext& context, std::string_view pressFile,
                jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_KBA_WEB_GRO_H_
