// "Ryobi(*.ry4)": a binary job file of fixed-size records. A 48-byte header (key count,
// job name, one colour code per unit for up to 32 units), one 198-byte record per
// printing unit with 97 two-byte key values and the ductor, then the rest of the
// template "ryobitemplate.ry4" unchanged. The one per-unit byte that Kestavo does not
// compute is taken from the console's last file kept in "Temp", so the console's own
// setting survives a new job. "RyobiBMP(*.ry4)" files are read by the same reader.
#ifndef KESTAVO_FORMATS_RYOBI_RY4_H_
#define KESTAVO_FORMATS_RYOBI_RY4_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::size_t kRy4HeaderSize = 48;
inline constexpr std::size_t kRy4RecordSize = 198;
inline constexpr std::size_t kRy4KeysPerRecord = 97;
// The header has colour codes for this many units; a larger press does not fit the file.
inline constexpr int kRy4MaxUnits = 32;
// Template and earlier console file are read up to this many bytes.
inline constexpr std::size_t kRy4ReadLimit = 6000;
inline constexpr char kRy4TemplateName[] = "ryobitemplate.ry4";

// The two bytes of one key opening `piece` (a fraction 0..1 as text): the percent, 100
// taken as 99, times 4 plus 1, little-endian. "0" gives 01 00, "0.5" C9 00, "0.99" 8D 01.
std::uint16_t ry4KeyValue(std::string_view piece);

// The whole file for `sendJob`: header, one record per press unit, then `templateBytes`
// from the end of the records on. `earlierConsoleFile` is the console's last file (empty
// when there is none). Turns the blanks of each written unit's key text into ",".
std::string ry4FileBytes(const jobs::InkKeyJob& sendJob, std::string_view jobName, int pressUnits,
                         int pressKeys, std::string_view templateBytes,
                         std::string_view earlierConsoleFile);

// "<outputFolder>//<name>.RY4", the name being RY4_STATIC_NAME_STRING when RY4_STATIC_NAME
// is on, the send job's name otherwise.
std::string ry4Path(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// Writes the file, the job name in the header without control characters (oneLineText),
// and, with screen control on, tells the screen-control program about it. False, with a
// log line, when the press has more units than the file holds, the template is missing
// or empty, or the file could not be written. Reads the console's last file from "Temp"
// first; the send empties "Temp" after a successful write (console_dispatch.h).
bool writeRyobiRy4(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// Appends per unit of the press (at most 32) the colour and side of Solvane's current
// job (an empty colour and "front" for a unit it does not have); without a current job,
// the colour by the file's code ("Black", "Cyan", "Magenta", "Yellow", spot colours
// "S1", "S2", ...; empty for a unit without colour) and side "front". Then the key row
// in percent ("%.2f", a quarter percent is the file's step; none for a unit the file
// has no colour code for) and the ductor in the job's scale (the file's byte halved).
// Keeps a copy of the file in "Temp" for the next write. A file without the header, or
// too short for a unit, reads nothing (or the units it holds) with a log line.
bool readRyobiRy4(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_RYOBI_RY4_H_
