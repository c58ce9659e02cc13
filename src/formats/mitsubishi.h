// "Mitsubishi(*.rep)" and "Mitsubishi(*.krp)": twin binary console files. A 48-byte
// header taken from the template with the unit slots and the unit count set, then one
// 99-byte record per unit: 97 key bytes in whole percent and two trailer bytes. The
// template is the console's own last file when a readback kept one in "Temp", so every
// byte Kestavo does not set stays as the console wrote it. REP files always run to 24
// records; KRP files end with the rest of their template. Both are read at the same
// 99-byte stride, since the console's file has the writer's layout.
#ifndef KESTAVO_FORMATS_MITSUBISHI_H_
#define KESTAVO_FORMATS_MITSUBISHI_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/broken_keys.h"
#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

// What tells the twins apart.
struct MitsubishiFormat {
  std::string_view extension;     // without the dot
  std::string_view templateName;  // below "Templates"
  std::string_view staticName;    // the console's own file name
  // REP: zero records up to the 24th; KRP: the rest of the template instead.
  bool padsToFullFile;
};

inline constexpr MitsubishiFormat kMitsubishiRep{"rep", "mitsureptemplate.rep",
                                                 "55555555.rep", true};
inline constexpr MitsubishiFormat kMitsubishiKrp{"krp", "mitsukrptemplate.krp",
                                                 "55555555.krp", false};

inline constexpr std::size_t kMitsubishiHeaderSize = 48;
inline constexpr std::size_t kMitsubishiRecordSize = 99;
inline constexpr int kMitsubishiKeysPerRecord = 97;
// A REP file has room for this many unit records; no press with more fits either twin.
inline constexpr int kMitsubishiMaxUnits = 24;
inline constexpr std::size_t kMitsubishiTemplateLimit = 5000;
inline constexpr std::size_t kMitsubishiReadLimit = 2500;

// The whole file for `sendJob`. `templateBytes` are what was read of the template (at
// most 5000 bytes); `brokenKeys` holds per unit the key numbers to write as 0. Records
// are written for units below both `pressUnits` (0 to 24) and the job's colour count.
// Turns the written key texts into left-trimmed comma lists.
std::string mitsubishiFileBytes(const MitsubishiFormat& format, std::string_view templateBytes,
                                const jobs::InkKeyJob& sendJob, int pressUnits,
                                const std::vector<std::string>& brokenKeys);

// Into "<appDataPath>\send" under the floppy-emulator format, the output folder otherwise; named
// "55555555.<ext>" when COL_GRO_STATIC_NAME is on, "<job name>.<ext>" otherwise, the job
// name made a safe single file name (platform::safeFileNameComponent).
std::string mitsubishiPath(const ConversionContext& context, const MitsubishiFormat& format,
                           const jobs::InkKeyJob& sendJob);

// Writes the file; false, with a log line, when the press has more units than the file
// holds, the template is missing or empty, or the file could not be created.
bool writeMitsubishi(const ConversionContext& context, const MitsubishiFormat& format,
                     const jobs::InkKeyJob& sendJob);
bool writeMitsubishiRep(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool writeMitsubishiKrp(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// Reads the console's file `pressFile` when it is the static-name file, and keeps it in
// "Temp" as the template of the next write. Appends per unit the colour and side of
// `sendJob` at the same index ("Color" and "front" where it has none, or when there is
// no send job), the first `pressKeys` key bytes (at most 97) as percent "%.1f" joined
// by ",", a byte above 100 read as 100, and the ductor byte that ends the record. Units
// whose whole record is not in the file are skipped, with a log line.
bool readMitsubishi(const ConversionContext& context, const MitsubishiFormat& format,
                    std::string_view pressFile, const jobs::InkKeyJob* sendJob,
                    jobs::InkKeyJob& readbackJob);
// The readers as the dispatch table calls them, with the conversion context's send job.
bool readMitsubishiRep(const ConversionContext& context, std::string_view pressFile,
                       jobs::InkKeyJob& readbackJob);
bool readMitsubishiKrp(const ConversionContext& context, std::string_view pressFile,
                       jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_MITSUBISHI_H_
