// "KBA Sheetfed(*.col) v1" and "KBA Sheetfed(*.col) v2": a fixed-layout text file without
// a template. A header (date, job, press, key and unit counts), four colour-code rows and
// two blocks of "FW" rows, one per printing unit, each with the unit's water value,
// ductor value and key openings in right-aligned columns of four characters. The file
// always describes twelve units: units 1 to 8 in the first block, 9 to 12 in the second.
// The versions differ only in the date, the job-name line and a closing marker.
//
// The reader keeps a copy of every received file in the "Temp" folder of the data
// folder; the next write may take the console's water values from it.
#ifndef KESTAVO_FORMATS_KBA_COL_H_
#define KESTAVO_FORMATS_KBA_COL_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"
#include "platform/clock.h"

namespace kestavo::formats {

inline constexpr int kKbaColUnits = 12;
inline constexpr int kKbaColFirstBlockUnits = 8;

enum class KbaColVersion { kV1, kV2 };

// Everything besides the job that goes into the file.
struct KbaColSettings {
  KbaColVersion version = KbaColVersion::kV2;
  std::string jobName;
  std::string pressName;
  int pressUnits = 4;
  int pressKeys = 16;
  // Colour row 1 numbers the units 1 to 8 instead of carrying their codes.
  bool standardColours = true;
  // "COLORS NUMBERING": "BLK:3;CYN:1;...;SPOTCOLOR 1:5;..."
  std::string colourTable;
  // "WATER VALUES", unit 1 first.
  std::array<int, kKbaColUnits> waterValues{50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
  // Zero keys at both edges take `borderKey` (pairs walking inwards while both are 0).
  bool borderKeyControl = false;
  int borderKey = -1;
  // A console file received earlier: each unit's water value is taken from its FW row.
  std::optional<std::string> earlierConsoleFile;
};

// The settings of this send; the job and press names kept to one line each (oneLineText).
KbaColSettings kbaColSettings(const ConversionContext& context, std::string pressName,
                              KbaColVersion version = KbaColVersion::kV2);

// The key columns of one unit ("   0", "   1", "  50", " 100" ...): at most 100 pieces
// of `keysText` (whose blanks become ","), filled up with "   0" to 40 columns.
std::string kbaColKeyColumns(std::string_view keysText, bool borderKeyControl, int borderKey);

// True when no unit beyond the twelfth carries a colour; such a job does not fit.
bool kbaColJobFits(const jobs::InkKeyJob& sendJob);

// The whole file text. Units beyond the twelfth are not written (see kbaColJobFits).
std::string kbaColText(const jobs::InkKeyJob& sendJob, const KbaColSettings& settings,
                       const platform::CalendarTime& today);

// "<outputFolder>\<name>.COL".
std::string kbaColPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// The press name of pressconnection.xml in the installation's data folder; empty when
// the file or the element is missing.
std::string selectedPressName(const ConversionContext& context);

// The text of the last "*.col" kept in "<appDataPath>\Temp", or nullopt.
std::optional<std::string> earlierConsoleFile(const ConversionContext& context);

// Writes the file of `version` and, with the screen-control program in use, tells it
// about the new file. False, with a log line, when the job has more units than the file
// holds or the file could not be written.
bool writeKbaCol(const ConversionContext& context, const jobs::InkKeyJob& sendJob,
                 KbaColVersion version);
// The two versions' writers; v2 also serves the Diskora sub-format "COL".
bool writeKbaColV1(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool writeKbaColV2(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// One FW row of a console file: the water value, the ductor value and the key columns
// as written (whole percent).
struct KbaColRow {
  int water = 0;
  double ductor = 0.0;
  std::vector<std::string> keys;
};

// The row of unit `unit` (0 to 11) in a file text, below its eight header lines: the
// first block's rows are the first "FW1".."FW8" lines, the second block's the second
// "FW1".."FW4". A row whose columns are not at least two numbers is not read.
std::optional<KbaColRow> kbaColRow(std::string_view text, int unit);

// Appends, for every unit from the first whose row can be read, colour, side, key row
// (the row's key columns up to the file's key count, separated by ",") and ductor
// value. Colours and sides come from `colourSource` (Solvane's current job; an empty
// colour and "front" for a unit it does not have); without one, from the file's colour
// codes looked up in `colourTable`. Answers how many units were read.
int readKbaColText(std::string_view text, const jobs::InkKeyJob* colourSource,
                   std::string_view colourTable, jobs::InkKeyJob& readbackJob);

// Keeps a copy of `pressFile` in "<appDataPath>\Temp" (earlier copies removed), then
// reads it. A missing file or one without readable rows reads nothing, with a log line.
bool readKbaCol(const ConversionContext& context, std::string_view pressFile,
                jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_KBA_COL_H_
