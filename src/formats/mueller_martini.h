// "Müller Martini": the console takes a job as two text files without a template,
// "KonfigNT.cnt" (job name, ductor set-points, colour order and zone arrays in per mille
// per unit) and "InfoNT.cnt" (machine type and number), and keeps what the printer
// corrected in a save file of the same kind below "<job name>.mm". Lines end in CR LF.
#ifndef KESTAVO_FORMATS_MUELLER_MARTINI_H_
#define KESTAVO_FORMATS_MUELLER_MARTINI_H_

#include <string>
#include <string_view>

#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "platform/folder_clearing.h"

namespace kestavo::formats {

// What the job files are built from besides the job.
struct MuellerMartiniFacts {
  std::string jobName;
  int pressUnits = 4;
  int pressKeys = 16;
  int frontUnitCount = 0;
  double ductorFactor = 1.0;  // DUCTOR_FACTORMM; the sweep is divided by it
};

// The facts of this send; the job name kept to one line (oneLineText).
MuellerMartiniFacts muellerMartiniFacts(const ConversionContext& context);

// The whole text of "KonfigNT.cnt". Turns the blanks of each written unit's key text
// into "," as every writer does.
std::string muellerMartiniKonfigText(const jobs::InkKeyJob& sendJob, const MuellerMartiniFacts& facts);

// The whole text of "InfoNT.cnt" (no line end after its last line).
std::string muellerMartiniInfoText(std::string_view machineType, int machineNumber);

// Writes "KonfigNT.cnt" and then "InfoNT.cnt" into the context's output folder (made
// when missing). False, with a log line, when either file could not be written; a
// failed "KonfigNT.cnt" leaves "InfoNT.cnt" alone.
bool writeMuellerMartini(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// The same files for the console's preset, into `folder` (PATH_INPUTPRESSPRESETDIR +
// "\PRESET"): what the job reader's preset hook runs after a job command.
bool writeMuellerMartiniPreset(const ConversionContext& context, const jobs::InkKeyJob& sendJob,
                               const std::string& folder);

// Empties the send folder before a job goes out: its files, and every sub-folder's own
// files and the sub-folder itself, except sub-folders whose name holds ".olvar" (any
// case), which belong to the sibling programs. A sub-folder that still holds folders
// stays. Errors are ignored. Nothing happens unless `roots` allow the folder.
void clearMuellerMartiniSendFolder(std::string_view folder,
                                   const platform::ClearingRoots& roots);

// Where the console keeps its save file of a job: "<folder>\<job name>.mm\KonfigNT.<ext>".
std::string muellerMartiniSaveFilePath(std::string_view folder, std::string_view jobName,
                                       std::string_view extension);

// Appends to `readbackJob` per press unit the colour and side, and for the units the
// file holds values of, the zone row in percent and the ductor value; sets its name
// from "AuftragName". Colours and sides come from `previewJob` (Solvane's current job)
// when one is given, else from the file's own colour order and turning unit.
// Reads the console's save file (a section "[\Druckmaschine\DruckwerkNN" per unit) or,
// when the file has no such sections, a job file of the kind the writer makes.
void readMuellerMartiniText(std::string_view text, const jobs::JobState& state,
                            const jobs::InkKeyJob* previewJob, jobs::InkKeyJob& readbackJob);

// The console reader: logs "read file <path>" and reads the file; nothing is appended,
// with a log line, for a file that cannot be read.
bool readMuellerMartini(const ConversionContext& context, std::string_view pressFile,
                        jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_MUELLER_MARTINI_H_
