/*
 * Reads JDF job documents into the shared job records and job state. readJob fills the send job
 * from the side partitions of the wanted side, or, when none are found, from the flat list of
 * separations under the first zone profile. readJobPreview and readCurrentKeys fill the preview
 * and current-keys records through one shared walk, and the preview also writes display colours
 * and preview image names into the send job by position. Every file read goes through
 * readWithRetries, whose waits all go through the injected clock. loadJobCommand runs the three
 * reads in order, writes preset files when the format asks for them, and only afterwards deletes
 * the job and the unchanged preset-folder files.
 */
#include "jobs/current_job_reader.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "jobs/jdf_document.h"
#include "jobs/preset_folder_snapshot.h"
#include "jobs/stable_file.h"
#include "log/log_excerpt.h"
#include "platform/files.h"
#include "platform/read_limits.h"
#include "platform/text.h"
#include "xml/xml_node.h"

namespace kestavo::jobs {

namespace {

// The send job's name under every format whose traits do not ask for the document name, and for
// every flat document.
constexpr const char* kFixedSendName = "sendtarnconnect";
// Status used when the root carries no Status attribute.
constexpr const char* kDefaultStatus = "MakeReady";

// A job file: one try and three retries. Solvane's own files: forty tries, since
// Solvane may hold them for a moment while it rewrites them.
constexpr int kJobFileAttempts = 4;
// Three waits of 5 ms, so one series of tries on a missing job costs 15 ms.
constexpr std::chrono::milliseconds kJobFileRetryWait{5};
// Forty tries mean 39 waits, 1950 ms before a missing file is given up.
constexpr int kSolvaneFileAttempts = 40;
constexpr std::chrono::milliseconds kSolvaneFileRetryWait{50};

// One colour component: an sRGB fraction scaled to 0..255 and cut to 8 bits.
std::uint32_t colorComponent(std::string_view fraction) {
  // Example: "0.5" gives 127.5, cut to 127 below; "1" gives 255.
  const double scaled = platform::atofC(fraction) * 255.0;
  // Non-finite or huge values give 0, which keeps the double-to-int64 conversion in range.
  if (!std::isfinite(scaled) || std::fabs(scaled) > 2.0e9) return 0;
  // Out-of-range fractions wrap to the low 8 bits: 1.5 gives 382.5, cut to 382, and 382 & 0xFF is
  // 126.
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(scaled)) & 0xFFu;
}

// "r,g,b" packed as red in bits 0-7, green in 8-15, blue in 16-23.
std::uint32_t packedDisplayColor(const std::string& commaSeparated) {
  // Called only on text with exactly two commas, so both finds succeed and the three substrings
  // are well formed.
  const std::size_t first = commaSeparated.find(',');
  const std::size_t second = commaSeparated.find(',', first + 1);
  const std::string_view text(commaSeparated);
  const std::uint32_t red = colorComponent(text.substr(0, first));
  const std::uint32_t green = colorComponent(text.substr(first + 1, second - first - 1));
  const std::uint32_t blue = colorComponent(text.substr(second + 1));
  // Example: "1,0.5,0" gives 255 + 127 * 256 + 0 = 32767.
  return red + green * 256u + blue * 65536u;
}

// A side without a Transfer attribute turns on both flags, whichever side it is. A side with one
// sets only its own flag: the front flag for "front", the back flag for any other side name.
// readJob clears both flags first, so a flat document leaves both false.
void applyTransfer(const JdfSide& side, InkKeyJob& job) {
  if (!side.transfer) {
    job.transferFront = true;
    job.transferBack = true;
  } else if (side.side == "front") {
    job.transferFront = *side.transfer;
  } else {
    job.transferBack = *side.transfer;
  }
}

// A named separation of one side of a job document.
using SeparationVisit = std::function<void(const JdfSide& side, const xml::XmlNode& separation,
                                           const std::string& name)>;

// The one walk over a document's sides: applies each side's transfer flag to `job` and
// visits its named separations in order. Answers each side that has separations, with
// how many it has (named or not).
std::vector<std::pair<std::string, int>> walkSides(const xml::XmlNode& root,
                                                   const std::vector<xml::XmlNode*>& sides,
                                                   InkKeyJob& job, const SeparationVisit& visit) {
  // Nameless separations are not visited but still count: a front side of Cyan, a nameless one and
  // Black counts 3 while only two units are appended.
  std::vector<std::pair<std::string, int>> counts;
  for (const xml::XmlNode* sidePartition : sides) {
    const JdfSide side = readJdfSide(root, *sidePartition);
    applyTransfer(side, job);
    // A side without separations still sets its transfer flag but is left out of the counts.
    if (!side.separations) continue;
    for (const xml::XmlNode* separation : *side.separations) {
      const std::string name = attributeText(*separation, "Separation");
      if (!name.empty()) visit(side, *separation, name);
    }
    counts.emplace_back(side.side, static_cast<int>(side.separations->size()));
  }
  return counts;
}

}  // namespace

CurrentJobReader::CurrentJobReader(log::ActivityLog& log, platform::Clock& clock,
                                   const config::Configuration& configuration,
                                   const config::PressFormatFacts& formats, JobState& state,
                                   JobRecords jobs, SolvaneJobFiles solvaneFiles,
                                   JobNameQuery jobNameQuery, PresetWriter presetWriter,
                                   platform::FileSystem& files)
    : log_(log),
      clock_(clock),
      configuration_(configuration),
      formats_(formats),
      state_(state),
      jobs_(jobs),
      solvaneFiles_(std::move(solvaneFiles)),
      jobNameQuery_(std::move(jobNameQuery)),
      presetWriter_(std::move(presetWriter)),
      files_(files) {}

std::optional<std::string> CurrentJobReader::readWithRetries(const std::string& path,
                                                             int attempts,
                                                             std::chrono::milliseconds interval) {
  // The wait comes before every attempt but the first, so four attempts mean three waits.
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) clock_.sleep(interval);
    // An empty path is never read, but its attempts still wait.
    if (path.empty()) continue;
    if (auto text = files_.readWholeFile(path, platform::kJobDocumentLimit)) return text;
    // A pipe or an oversized file stays what it is: no later attempt reads it.
    if (!platform::refusalText(files_.lastError()).empty()) break;
  }
  return std::nullopt;
}

std::optional<std::string> CurrentJobReader::readJobText(const std::string& path) {
  // waitForStableFile may answer an empty path, for example for an empty file; the first series
  // then reads nothing and logs an empty name.
  const std::string stablePath = waitForStableFile(clock_, path, "");
  if (auto text = readWithRetries(stablePath, kJobFileAttempts, kJobFileRetryWait)) return text;
  log_.writeLine("cannot read loop file:" + stablePath);
  // The file may be there after all, just still changing or empty: try it as named.
  if (auto text = readWithRetries(path, kJobFileAttempts, kJobFileRetryWait)) return text;
  // Only a pipe or an oversized file adds its reason line before the final failure line.
  logRefusal(path);
  log_.writeLine("cannot read loop file:" + path);
  return std::nullopt;
}

void CurrentJobReader::logRefusal(const std::string& path) {
  // Uses files_.lastError(), so it must be called right after the failed read, as every caller
  // here does.
  const int error = files_.lastError();
  const std::string_view refusal = platform::refusalText(error);
  if (refusal.empty()) return;
  std::string line = std::string(refusal) + ": " + path;
  // Only the size case gets the size and the limit appended; when fileInfo fails, the line is
  // logged without them.
  if (error == platform::kFileTooLarge) {
    if (const auto info = files_.fileInfo(path)) {
      line += platform::overTheLimitText(info->size, platform::kJobDocumentLimit);
    }
  }
  log_.writeLine(line);
}

bool CurrentJobReader::readJob(const std::string& path) {
  InkKeyJob& job = jobs_.sendJob;
  // Clearing first means a failed read leaves an empty send job, not the previous one.
  job.clear();
  job.transferFront = false;
  job.transferBack = false;
  state_.twoSided = false;
  // A count left from the previous job would split this job's units wrongly.
  state_.frontUnitCount = 0;

  const std::optional<std::string> text = readJobText(path);
  if (!text) return false;
  const std::unique_ptr<xml::XmlNode> root = parseJdf(*text);
  if (!root) {
    // A broken job may be megabytes of anything: enough of it to recognise it.
    log_.writeLine("cannot load xml:" + log::logExcerpt(*text));
    return false;
  }

  // Only a console with dualConsole 1 under a command that is not a front command asks for the
  // back partitions; every other combination asks for the front.
  const bool backCommand = state_.dualConsole == 1 && !state_.frontCommand;
  const std::vector<xml::XmlNode*> sides = sidePartitions(*root, backCommand ? "Back" : "Front");
  // When sidePartitions finds nothing for the named side, the document is read flat, with every
  // unit on "front".
  if (!sides.empty()) {
    readSides(*root, sides);
  } else {
    readFlatDocument(*root);
  }

  // Reached only after a successful parse, so a failed read leaves the readback job as it was.
  if (configuration_.RIDEZA_INSTALLATION) copySendToReadback(job, jobs_.readbackJob);
  return true;
}

void CurrentJobReader::readSides(const xml::XmlNode& root,
                                 const std::vector<xml::XmlNode*>& sides) {
  InkKeyJob& job = jobs_.sendJob;
  // Exactly two partitions mark the job two-sided, which decides below whose count becomes
  // frontUnitCount.
  state_.twoSided = sides.size() == 2;
  state_.jobName = attributeText(root, "DescriptiveName");
  job.status = root.attributeValue("Status").value_or(kDefaultStatus);

  // The queried name is only logged; the send name comes from the document or the fixed name.
  const std::string databaseName = jobNameQuery_ ? jobNameQuery_() : std::string();
  log_.writeLine("job name from preset file " + state_.jobName + " job name from couch " +
                 databaseName);

  job.name = formats_.traitsOf(configuration_.PRESS_FORMAT).sendJobTakesDocumentName
                 ? state_.jobName
                 : std::string(kFixedSendName);

  const auto counts = walkSides(root, sides, job, [&](const JdfSide& side,
                                                      const xml::XmlNode& separation,
                                                      const std::string& name) {
    // A separation without a print condition gets empty densities, target 0 and update true.
    const xml::XmlNode* condition = separationPrintCondition(side.printCondition, name);
    // Read one after the other, so that their log lines keep the document's order.
    std::string zones = zoneSettingsOf(separation, name);
    const double sweep = numberOf(separation, "mr:InkSweep", name);
    const double target = condition ? numberOf(*condition, "TargetDensityPerUnit", name) : 0.0;
    job.appendUnit(side.side, name, std::move(zones), sweep,
                   condition ? rightTrimmed(attributeText(*condition, "Density")) : "",
                   condition ? rightTrimmed(attributeText(*condition, "MeasuredDensity")) : "",
                   target, condition ? updateFlag(attributeText(*condition, "UpdateUnit")) : true);
  });
  // Two-sided: the front side's count wins. One-sided: each counted side writes, so the last one
  // stands. A side without separations never writes, and the count stays 0 from readJob.
  for (const auto& [sideName, separationCount] : counts) {
    if (!state_.twoSided || sideName == "front") state_.frontUnitCount = separationCount;
  }
}

void CurrentJobReader::readFlatDocument(const xml::XmlNode& root) {
  // The first InkZoneProfile carrying ZoneSettingsX is taken as one separation, and all element
  // children of its parent are read as units. Finding none leaves the cleared job without name or
  // status.
  const xml::XmlNode* first = root.findDescendantWithAttribute("InkZoneProfile", "ZoneSettingsX");
  if (first == nullptr || first->parent == nullptr) return;

  InkKeyJob& job = jobs_.sendJob;
  state_.jobName = attributeText(root, "DescriptiveName");
  job.name = kFixedSendName;
  // Set here too, so that a flat document never shows the status of the job before it.
  job.status = root.attributeValue("Status").value_or(kDefaultStatus);

  // Children are taken as they come; nameless ones are skipped below but still counted in
  // frontUnitCount.
  const std::vector<xml::XmlNode*> separations = elementChildren(*first->parent);
  for (const xml::XmlNode* separation : separations) {
    const std::string name = attributeText(*separation, "Separation");
    if (name.empty()) continue;
    std::string zones = zoneSettingsOf(*separation, name);
    const double sweep = numberOf(*separation, "mr:InkSweep", name);
    const double target = numberOf(*separation, "TargetDensityPerUnit", name);
    // Flat documents keep densities, target and update on the separation itself, not in a print
    // condition.
    job.appendUnit("front", name, std::move(zones), sweep,
                   rightTrimmed(attributeText(*separation, "Density")),
                   rightTrimmed(attributeText(*separation, "MeasuredDensity")), target,
                   updateFlag(attributeText(*separation, "UpdateUnit")));
  }
  state_.frontUnitCount = static_cast<int>(separations.size());
}

std::vector<const xml::XmlNode*> CurrentJobReader::readSidesForDisplay(const xml::XmlNode& root,
                                                                      InkKeyJob& job,
                                                                      bool withKeyStatus) {
  // Holds only named separations, one per appended unit, so index k matches unit k of the record.
  std::vector<const xml::XmlNode*> named;
  // Always the front partitions, whatever command is running; densities are left empty and the
  // target 0.
  walkSides(root, sidePartitions(root, "Front"), job,
            [&](const JdfSide& side, const xml::XmlNode& separation, const std::string& name) {
              std::string zones = zoneSettingsOf(separation, name);
              const double sweep = numberOf(separation, "mr:InkSweep", name);
              job.appendUnit(side.side, name, std::move(zones), sweep, "", "", 0.0, true);
              std::string keyStatus;
              const xml::XmlNode* condition =
                  withKeyStatus ? separationPrintCondition(side.printCondition, name) : nullptr;
              if (condition != nullptr) keyStatus = attributeText(*condition, "KeyStatus");
              job.keyStatus.push_back(std::move(keyStatus));
              named.push_back(&separation);
            });
  return named;
}

std::string CurrentJobReader::zoneSettingsOf(const xml::XmlNode& partition,
                                             const std::string& separation) {
  int replaced = 0;
  // Right-trimmed first, so "0.1 0.2  " keeps no trailing blanks; each non-finite number becomes 0
  // and is counted in `replaced`.
  std::string zones =
      finiteZoneSettings(rightTrimmed(attributeText(partition, "ZoneSettingsX")), replaced);
  // One log line per attribute, however many numbers were replaced.
  if (replaced > 0) logNonFinite("ZoneSettingsX", separation);
  return zones;
}

double CurrentJobReader::numberOf(const xml::XmlNode& node, std::string_view attributeName,
                                  const std::string& separation) {
  bool nonFinite = false;
  // Text that is no number at all, such as "abc", reads as 0 without a log line; only non-finite
  // values are logged.
  const double value = numberAttribute(node, attributeName, &nonFinite);
  if (nonFinite) logNonFinite(attributeName, separation);
  return value;
}

void CurrentJobReader::logNonFinite(std::string_view attributeName,
                                    const std::string& separation) {
  log_.writeLine("not a finite number taken as 0: " + std::string(attributeName) + " of " +
                 log::logExcerpt(separation));
}

void CurrentJobReader::applyDisplayColors(const std::vector<const xml::XmlNode*>& separations) {
  InkKeyJob& send = jobs_.sendJob;
  for (std::size_t k = 0; k < separations.size(); ++k) {
    // Example: " 0 0 1 " trims to "0 0 1" and becomes "0,0,1", which packs to 255 * 65536.
    std::string color = platform::trim(attributeText(*separations[k], "sRGB"));
    std::replace(color.begin(), color.end(), ' ', ',');
    // Indexes the send job in the preview's order; separations past the send job's units are
    // dropped.
    if (k < send.displayColorText.size()) send.displayColorText[k] = color;
    // Only three components are packed. "0.5 0.5" updates the text but keeps the old packed
    // colour, and doubled blanks give extra commas, which also skip packing.
    if (std::count(color.begin(), color.end(), ',') == 2 && k < send.displayColor.size()) {
      send.displayColor[k] = packedDisplayColor(color);
    }
  }
}

bool CurrentJobReader::readJobPreview(const std::string& path) {
  // Cleared before the empty-path check, so even a run without files shows no stale preview.
  jobs_.previewJob.clear();
  // A run given no Solvane files (the command line's conversions) has none to wait for.
  if (path.empty()) return false;
  const std::optional<std::string> text =
      readWithRetries(path, kSolvaneFileAttempts, kSolvaneFileRetryWait);
  if (!text) {
    logRefusal(path);
    return false;
  }
  const std::unique_ptr<xml::XmlNode> root = parseJdf(*text);
  if (!root) {
    log_.writeLine("empty currentjob");
    return false;
  }

  InkKeyJob& send = jobs_.sendJob;
  if (const xml::XmlNode* preview = root->findDescendantWithAttribute("Preview", "Side", "Front")) {
    send.previewFront = attributeText(*preview, "File");
  }
  if (const xml::XmlNode* preview = root->findDescendantWithAttribute("Preview", "Side", "Back")) {
    send.previewBack = attributeText(*preview, "File");
  }

  // Only sets twoSided, never clears it: a one-sided current job leaves the flag readJob chose.
  if (sidePartitions(*root, "Front").size() == 2) state_.twoSided = true;
  // The colours go into the send job, not into previewJob.
  applyDisplayColors(readSidesForDisplay(*root, jobs_.previewJob, false));
  return true;
}

void CurrentJobReader::readCurrentKeys() {
  // Cleared first, so every failure below leaves an empty record.
  jobs_.currentKeysJob.clear();
  if (solvaneFiles_.currentKeys.empty()) return;
  const std::optional<std::string> text =
      readWithRetries(solvaneFiles_.currentKeys, kSolvaneFileAttempts, kSolvaneFileRetryWait);
  if (!text) {
    logRefusal(solvaneFiles_.currentKeys);
    return;
  }
  const std::unique_ptr<xml::XmlNode> root = parseJdf(*text);
  if (!root) {
    log_.writeLine("empty currentkeys");
    return;
  }
  readSidesForDisplay(*root, jobs_.currentKeysJob, true);
}

bool CurrentJobReader::loadJobCommand(const std::string& path) {
  // The snapshot is taken before the job is read, so files created or rewritten during the reads
  // survive deleteUnchanged.
  const PresetFolderSnapshot presetFiles(configuration_.PATH_PRESETDIR, files_);

  // Recorded before reading, so that a job rewritten under the same name afterwards can be
  // recognised.
  const std::optional<platform::FileInfo> job = files_.fileInfo(path);
  // The reads run in this order because readJobPreview writes display colours by position into the
  // send job that readJob has just filled.
  readJob(path);
  readJobPreview(solvaneFiles_.currentJob);
  readCurrentKeys();

  // The job stays until the console's preset files are written.
  if (formats_.traitsOf(configuration_.PRESS_FORMAT).writesPresetFilesOnTakeOver &&
      presetWriter_ && !presetWriter_(configuration_.PATH_INPUTPRESSPRESETDIR + "\\PRESET")) {
    log_.writeLine("job kept, not transfered:" + path);
    return false;
  }

  // A file rewritten since it was listed is a new file under an old name, and stays.
  if (!job || sameFileState(job, files_.fileInfo(path))) files_.deleteFile(path);
  presetFiles.deleteUnchanged();
  return true;
}

}  // namespace kestavo::jobs
