// Reads Solvane's JDF job documents into the job records: the job to send, the preview
// of Solvane's current job with its display colours, and Solvane's current key values.
// Every wait goes through the clock it is given.
#ifndef KESTAVO_JOBS_CURRENT_JOB_READER_H_
#define KESTAVO_JOBS_CURRENT_JOB_READER_H_

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "config/press_format_facts.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "jobs/solvane_job_files.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace kestavo::xml {
class XmlNode;
}

namespace kestavo::jobs {

// The four job records of the main window.
struct JobRecords {
  InkKeyJob& sendJob;
  InkKeyJob& readbackJob;
  InkKeyJob& previewJob;
  InkKeyJob& currentKeysJob;
};

class CurrentJobReader {
 public:
  // The job name the sibling system's job database knows for the current job.
  using JobNameQuery = std::function<std::string()>;
  // Writes the preset console files of the sent job into a folder.
  using PresetWriter = std::function<bool(const std::string& folder)>;

  // What the configured format asks of the reader comes from `formats`.
  CurrentJobReader(log::ActivityLog& log, platform::Clock& clock,
                   const config::Configuration& configuration,
                   const config::PressFormatFacts& formats, JobState& state, JobRecords jobs,
                   SolvaneJobFiles solvaneFiles, JobNameQuery jobNameQuery = {},
                   PresetWriter presetWriter = {},
                   platform::FileSystem& files = platform::realFileSystem());

  // Reads a job document into sendJob and sets jobName, twoSided and frontUnitCount.
  // False when the file cannot be opened or is not a well-formed document.
  bool readJob(const std::string& path);

  // Reads Solvane's current job into previewJob, and the preview image names and
  // display colours into sendJob. False when the file cannot be opened or parsed, at
  // once when `path` is empty (no Solvane files: nothing to wait for).
  bool readJobPreview(const std::string& path);

  // Reads Solvane's current keys into currentKeysJob; nothing, at once, without a
  // current-keys path.
  void readCurrentKeys();

  // Handles a job command: reads the job, refreshes the preview and current keys, for
  // formats whose console takes preset files writes them, and then removes the job and the
  // other files of the preset folder. False, with the job left where it is, when the
  // preset files could not be written.
  bool loadJobCommand(const std::string& path);

 private:
  std::optional<std::string> readWithRetries(const std::string& path, int attempts,
                                             std::chrono::milliseconds interval);
  std::optional<std::string> readJobText(const std::string& path);
  // After a failed read: the log line of a pipe or an oversized file ("file too large:
  // <path> (<size> bytes, over the limit of <limit> bytes)"); nothing for other failures.
  void logRefusal(const std::string& path);
  void readSides(const xml::XmlNode& root, const std::vector<xml::XmlNode*>& sides);
  void readFlatDocument(const xml::XmlNode& root);
  // The walk shared by the preview and the current keys; answers the named separation
  // partitions in the order they were appended.
  std::vector<const xml::XmlNode*> readSidesForDisplay(const xml::XmlNode& root,
                                                      InkKeyJob& job, bool withKeyStatus);
  void applyDisplayColors(const std::vector<const xml::XmlNode*>& separations);
  // The zone settings and the numbers of a partition as the writers may use them: a
  // value that is not finite ("nan", "inf") becomes 0, with a log line naming the
  // attribute and the separation.
  std::string zoneSettingsOf(const xml::XmlNode& partition, const std::string& separation);
  double numberOf(const xml::XmlNode& node, std::string_view attributeName,
                  const std::string& separation);
  void logNonFinite(std::string_view attributeName, const std::string& separation);

  log::ActivityLog& log_;
  platform::Clock& clock_;
  const config::Configuration& configuration_;
  const config::PressFormatFacts& formats_;
  JobState& state_;
  JobRecords jobs_;
  SolvaneJobFiles solvaneFiles_;
  JobNameQuery jobNameQuery_;
  PresetWriter presetWriter_;
  platform::FileSystem& files_;
};

}  // namespace kestavo::jobs

#endif  // KESTAVO_JOBS_CURRENT_JOB_READER_H_
