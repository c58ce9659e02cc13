// "Komori (pq4)": two text files patched from templates, a schedule file (".sch") and a
// job file (".pq4") with the key openings and locks, ink feeds and colours of up to 12
// units. The template's "[KHS]" line scales each unit's keys and ink feed.
#ifndef KESTAVO_FORMATS_KOMORI_PQ4_H_
#define KESTAVO_FORMATS_KOMORI_PQ4_H_

#include <array>
#include <string>
#include <string_view>

#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"
#include "platform/clock.h"

namespace kestavo::formats {

inline constexpr std::string_view kKomoriScheduleTemplate = "komoritemplate.sch";
inline constexpr std::string_view kKomoriJobTemplate = "komoritemplate.pq4";

// The most units a pq4 job file holds.
inline constexpr int kKomoriMaxUnits = 12;

// What the files are patched with besides the job.
struct KomoriPq4Facts {
  // Written into the files: the job name, or STATIC_NAME_STRING when STATIC_NAME is on.
  std::string name;
  int pressUnits = 4;
  int pressKeys = 16;
  platform::CalendarTime now;
};

// The facts of this send; the name kept to one line (oneLineText).
KomoriPq4Facts komoriPq4Facts(const ConversionContext& context);

// The key-height factor of units 1 to 12 from the "Upper=" line of the "[KHS]" section;
// 1 for every unit the line does not name, and for all without such a line.
std::array<int, kKomoriMaxUnits> komoriKeyHeightFactors(std::string_view text);

// How many units the job file's per-unit lists run over: `pressUnits` when the
// "[General]" section has "Units=", else 12.
int komoriListedUnits(std::string_view jobTemplate, int pressUnits);

// The schedule template with "projectname=", "jobname=" and "jobstart=" patched.
std::string komoriScheduleText(std::string_view scheduleTemplate, const KomoriPq4Facts& facts);

// The job template patched with the job: "[General]", "[Key:Upper]" rebuilt, "[Ink
// Feed:Upper]" and "[Image:Upper]". Turns the blanks of the key texts of the units it
// writes into "," as every writer does. Expects at most 12 listed units (the writer
// refuses larger jobs); units beyond 12 are not written.
std::string komoriJobText(std::string_view jobTemplate, const jobs::InkKeyJob& sendJob,
                          const KomoriPq4Facts& facts);

// Writes "<name>.sch" and "<name>.pq4" into the output folder from the templates
// "komoritemplate.sch" and "komoritemplate.pq4". False, with a log line, when a
// template is missing, a file could not be written, or the job or press has more units
// than the file holds (then nothing is written).
bool writeKomoriPq4(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// Appends per unit of the file's key lines (at most 12) the key row in percent, the ink
// feed, the colour and the side "front". The key-height factors of the file's "[KHS]"
// line are divided out, so a file of our writer reads back to the values sent. Colours
// come from `previewJob` (Solvane's current job) when one is given, else from the
// file's "Color=" list.
void readKomoriPq4Text(std::string_view text, int pressKeys, const jobs::InkKeyJob* previewJob,
                       jobs::InkKeyJob& readbackJob);

// The console reader; nothing is appended, with a log line, for a file that cannot be
// read or holds no key lines.
bool readKomoriPq4(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_KOMORI_PQ4_H_
