/*
 * Runs the command-line convert and readback commands without the dialog or its event loop.
 * runOfflineCommand parses the arguments and checks that the named press format has a console file
 * writer (convert) or reader (readback). It then builds a Scratch temporary installation that is
 * removed when the call returns. For each conversion, a job is copied into the scratch preset
 * folder and sent through a JobSender; the files it leaves in the scratch press folder are copied
 * out. For a readback, the console file is copied into the press folder and saved through a
 * PressSaver, and the resulting inkkeys.xml is copied out. Each job or readback gets a fresh
 * OfflineRun holding the settings, job records and log, all pointed into the scratch. Written
 * paths go to `output`, messages to `errors`, and the exit code is 0, 1 or 2.
 */
#include "shell/offline_commands.h"

#include <mutex>
#include <optional>
#include <set>

#include "config/configuration.h"
#include "config/press_connection.h"
#include "config/press_paths.h"
#include "cycle/cycle_folders.h"
#include "cycle/cycle_state.h"
#include "cycle/job_sender.h"
#include "cycle/press_saver.h"
#include "formats/format_registry.h"
#include "jobs/current_job_reader.h"
#include "jobs/inkkey_job.h"
#include "jobs/inkkey_writer.h"
#include "jobs/job_state.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/temporary_folder.h"
#include "platform/files.h"
#include "platform/folder_clearing.h"
#include "platform/text.h"

namespace kestavo::shell {
namespace {

// 0: every job done. 1: something failed after the arguments were accepted. 2: bad arguments or an
// unsuitable format, checked before any scratch folder is made.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: kestavo convert --format NAME [--units N] [--keys K] JOB.xml [JOB.xml ...] OUTFOLDER\n"
    "       kestavo readback --format NAME [--units N] [--keys K] CONSOLEFILE OUT.xml\n";

struct Request {
  std::string command;
  std::string format;
  int units = 4;
  int keys = 32;
  // The job files of a conversion, or the one console file of a readback.
  std::vector<std::string> inputs;
  std::string output;
};

// Accepts one to four digits only, so values run from 1 to 9999 and signs are refused. "0" is
// parsed into `into` but then rejected as not positive.
bool positiveNumber(const std::string& text, int& into) {
  if (text.empty() || text.size() > 4) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  into = platform::atoiC(text);
  return into > 0;
}

// Answers the request, or an error text for the user.
std::optional<Request> parse(const std::vector<std::string>& arguments, std::string& error) {
  Request request;
  request.command = arguments.at(0);
  std::vector<std::string> files;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--format" && hasValue) {
      request.format = arguments[++i];
    } else if (argument == "--units" && hasValue) {
      if (!positiveNumber(arguments[++i], request.units)) {
        error = "--units needs a number of units";
        return std::nullopt;
      }
    } else if (argument == "--keys" && hasValue) {
      if (!positiveNumber(arguments[++i], request.keys)) {
        error = "--keys needs a number of keys";
        return std::nullopt;
      }
    } else if (argument.rfind("--", 0) == 0) {
      error = "unknown option '" + argument + "'";
      return std::nullopt;
    } else {
      files.push_back(argument);
    }
  }
  const bool converts = request.command == "convert";
  // A conversion needs at least one job plus the output folder; a readback needs exactly the
  // console file and the output file.
  if (request.format.empty() || files.size() < 2 || (!converts && files.size() != 2)) {
    error = converts ? "a format, job files and an output folder are needed"
                     : "a format and two paths are needed";
    return std::nullopt;
  }
  // The last path is always the output; every path before it is an input.
  request.output = files.back();
  files.pop_back();
  request.inputs = std::move(files);
  return request;
}

// Copies the files of `from` and its sub-folders into `to`; links are left out.
void copyTree(const std::string& from, const std::string& to) {
  platform::makeDirectory(to);
  for (const platform::FileInfo& entry : platform::findFiles(from + "/*")) {
    if (entry.isLink) continue;
    const std::string target = platform::pathInFolder(to, entry.name);
    if (entry.isDirectory) {
      copyTree(entry.path, target);
    } else {
      platform::copyFile(entry.path, target);
    }
  }
}

// Links, including links to folders, are deleted as entries and never followed, so the removal
// stays inside `folder`.
void removeTree(const std::string& folder) {
  for (const platform::FileInfo& entry : platform::findFiles(folder + "/*")) {
    if (entry.isDirectory && !entry.isLink) {
      removeTree(entry.path);
    } else {
      platform::deleteFile(entry.path);
    }
  }
  platform::removeDirectory(folder);
}

// A temporary installation that removes itself: the program folder, the data folder and
// Solvane's folders, with the installed templates wherever a family looks for them.
class Scratch {
 public:
  // If the temporary folder cannot be made, root stays empty. ready() then answers false and the
  // destructor removes nothing. The templates are copied into three places.
  explicit Scratch(const std::string& templatesFolder) {
    const std::optional<std::string> made = platform::makeTemporaryFolder("kestavo-offline-");
    if (!made) return;
    root = *made;
    for (const char* folder : {"/Program", "/Data", "/Data/Log", "/Data/Temp", "/preset",
                               "/readback", "/press", "/commands"}) {
      platform::makeDirectory(root + folder);
    }
    for (const char* place : {"/Templates", "/Program/Templates", "/Data/Templates"}) {
      copyTree(templatesFolder, root + place);
    }
  }
  ~Scratch() {
    if (!root.empty()) removeTree(root);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  bool ready() const { return !root.empty(); }

  std::string root;
};

// What a send and a save share: the settings, the job records and the log of one run.
struct OfflineRun {
  // Every path points into the scratch folder. The log is enabled and both mirrors and alerts to
  // `errors`. cycleFolders is called last, so it sees the paths set above.
  OfflineRun(const Request& request, const Scratch& scratch, std::FILE* errors)
      : log(clock) {
    configuration.PRESS_FORMAT = request.format;
    configuration.PATH_PRESETDIR = scratch.root + "/preset";
    configuration.PATH_FROMPRESSDIR = scratch.root + "/readback";
    configuration.PATH_COMMANDSDIR = scratch.root + "/commands";
    configuration.PATH_INPUTPRESSDIR = scratch.root + "/press";
    state.pressUnits = request.units;
    state.pressKeys = request.keys;
    log.setEnabled(true);
    log.setLogFile(scratch.root + "/Data/Log/offline.log");
    log.setStatusFile(scratch.root + "/commands/statusKestavo.xml");
    log.setMirrorStream(errors);
    log.setAlertStream(errors);
    folders = cycle::cycleFolders(configuration, config::PressConnection{},
                                  scratch.root + "/Program", scratch.root + "/Data");
  }

  // Built from this run's members, so the OfflineRun must outlive the reader.
  jobs::CurrentJobReader reader() {
    return jobs::CurrentJobReader(log, clock, configuration, formats::pressFormatFacts(), state,
                                  {sendJob, readbackJob, previewJob, currentKeysJob}, {});
  }

  // `clock` is declared before `log` because `log` is constructed from it in the initializer list,
  // and members are initialized in declaration order.
  platform::RealClock clock;
  log::ActivityLog log;
  config::Configuration configuration;
  config::PressPaths pressPaths;
  jobs::JobState state;
  jobs::InkKeyJob sendJob, readbackJob, previewJob, currentKeysJob;
  cycle::CycleState cycleState;
  cycle::CycleFolders folders;
  std::mutex dataLock;
};

// Plain files only, in std::set order, so a folder's contents are copied in a fixed order.
std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const platform::FileInfo& entry : platform::findFiles(folder + "/*")) {
    if (!entry.isDirectory) names.insert(entry.name);
  }
  return names;
}

// Deletes the plain files of a scratch folder, so that the next conversion finds it as
// the first did.
void emptyFolder(const std::string& folder) {
  for (const platform::FileInfo& entry : platform::findFiles(folder + "/*")) {
    if (!entry.isDirectory) platform::deleteFile(entry.path);
  }
}

// One job through the send of a fresh run; the console files it wrote are copied into
// `outputFolder`.
int convertJob(const Request& request, const std::string& job, const std::string& outputFolder,
               const Scratch& scratch, std::FILE* output, std::FILE* errors) {
  // The preset and press folders are emptied before each job, so a previous job's files are
  // neither read as input nor copied out as this job's console file.
  const std::string pressFolder = scratch.root + "/press";
  emptyFolder(scratch.root + "/preset");
  emptyFolder(pressFolder);
  const std::string jobFile = scratch.root + "/preset/job.xml";
  if (!platform::copyFile(job, jobFile)) {
    std::fprintf(errors, "kestavo: cannot read %s (error %d)\n", job.c_str(),
                 platform::lastError());
    return kExitFailed;
  }
  // A fresh run for each job, so no job records or settings carry over from the job before.
  OfflineRun run(request, scratch, errors);
  jobs::CurrentJobReader reader = run.reader();
  // Clearing is limited to the scratch root, so any folder clearing during the send stays inside
  // the temporary installation.
  cycle::JobSender sender({.log = run.log,
                           .clock = run.clock,
                           .configuration = run.configuration,
                           .pressPaths = run.pressPaths,
                           .state = run.state,
                           .sendJob = run.sendJob,
                           .reader = reader,
                           .cycleState = run.cycleState,
                           .folders = run.folders,
                           .currentJobPath = {},
                           .jobNameQuery = {},
                           .deliveries = {},
                           .diskoraSubFormat = {},
                           .clearingRoots = platform::ClearingRoots({scratch.root}),
                           .pressFiles = nullptr,
                           .files = &platform::realFileSystem()});
  // The send's result is not checked here; success is judged only by whether files appear in the
  // press folder.
  sender.sendJobToPress(jobFile);

  // Whatever the send wrote into the press folder is the console file.
  bool wroteAny = false;
  // The first file that cannot be read or written ends this job at once, and the remaining names
  // are not copied.
  for (const std::string& name : namesIn(pressFolder)) {
    const std::string target = platform::pathInFolder(outputFolder, name);
    const std::optional<std::string> bytes =
        platform::readFile(platform::pathInFolder(pressFolder, name));
    if (!bytes || !platform::writeFile(target, *bytes)) {
      std::fprintf(errors, "kestavo: cannot write %s (error %d)\n", target.c_str(),
                   platform::lastError());
      return kExitFailed;
    }
    std::fprintf(output, "%s\n", platform::normalizePath(target).c_str());
    wroteAny = true;
  }
  if (!wroteAny) {
    std::fprintf(errors, "kestavo: no console file was written for %s from %s\n",
                 request.format.c_str(), job.c_str());
    return kExitFailed;
  }
  return kExitDone;
}

// The output folder of each job: the folder itself for one job; for several, a
// sub-folder named after the job file ("a.xml" -> "a", then "a-2", ...), since most
// consoles take every job under the same file name.
std::vector<std::string> outputFolders(const Request& request) {
  // Folder names are compared in lower case. For inputs a.xml, b/a.xml and A.XML, the folders are
  // a, a-2 and a-3. A name such as ".xml", with its dot at position 0, keeps the whole name; an
  // empty stem becomes "job".
  if (request.inputs.size() == 1) return {request.output};
  std::vector<std::string> folders;
  std::set<std::string> taken;
  for (const std::string& job : request.inputs) {
    std::string stem = platform::fileNameOf(platform::normalizePath(job));
    const std::size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    if (stem.empty()) stem = "job";
    std::string name = stem;
    for (int n = 2; !taken.insert(platform::toLower(name)).second; ++n) {
      name = stem + "-" + std::to_string(n);
    }
    folders.push_back(platform::pathInFolder(request.output, name));
  }
  return folders;
}

// Every job in turn, in one scratch installation; a job that fails does not stop the
// others.
int convert(const Request& request, const Scratch& scratch, std::FILE* output,
            std::FILE* errors) {
  // The output folder must already exist; only the per-job sub-folders are created as needed.
  if (!platform::directoryExists(request.output)) {
    std::fprintf(errors, "kestavo: no folder %s\n", request.output.c_str());
    return kExitFailed;
  }
  const std::vector<std::string> folders = outputFolders(request);
  int status = kExitDone;
  for (std::size_t i = 0; i < request.inputs.size(); ++i) {
    // A sub-folder that cannot be made fails only that job, and the loop goes on to the next one.
    if (!platform::directoryExists(folders[i]) && !platform::makeDirectory(folders[i])) {
      std::fprintf(errors, "kestavo: cannot make folder %s (error %d)\n", folders[i].c_str(),
                   platform::lastError());
      status = kExitFailed;
      continue;
    }
    if (convertJob(request, request.inputs[i], folders[i], scratch, output, errors) !=
        kExitDone) {
      status = kExitFailed;
    }
  }
  return status;
}

int readback(const Request& request, const Scratch& scratch, std::FILE* output,
             std::FILE* errors) {
  // The console file keeps its own file name inside the scratch press folder. An empty path from
  // pathInFolder counts as a read failure.
  const std::string& input = request.inputs.front();
  const std::string name = platform::fileNameOf(platform::normalizePath(input));
  const std::string pressFile = platform::pathInFolder(scratch.root + "/press", name);
  if (pressFile.empty() || !platform::copyFile(input, pressFile)) {
    std::fprintf(errors, "kestavo: cannot read %s (error %d)\n", input.c_str(),
                 platform::lastError());
    return kExitFailed;
  }
  OfflineRun run(request, scratch, errors);
  jobs::CurrentJobReader reader = run.reader();
  jobs::InkKeyWriter inkKeyWriter({run.log, run.clock, run.configuration, run.state,
                                   run.folders.readbackFolder, scratch.root + "/Data/Log",
                                   &platform::realFileSystem()});
  cycle::PressSaver saver({.log = run.log,
                           .clock = run.clock,
                           .configuration = run.configuration,
                           .pressPaths = run.pressPaths,
                           .state = run.state,
                           .readbackJob = run.readbackJob,
                           .reader = reader,
                           .inkKeyWriter = inkKeyWriter,
                           .cycleState = run.cycleState,
                           .folders = run.folders,
                           .currentJobPath = {},
                           .diskoraSubFormat = {},
                           .dataLock = run.dataLock,
                           .sendJob = nullptr,
                           .previewJob = nullptr,
                           .files = &platform::realFileSystem()});
  // Only a published save counts as success. Its inkkeys.xml lies in the scratch readback folder,
  // the folder that PATH_FROMPRESSDIR names.
  if (saver.saveFromPress(pressFile) != cycle::SaveOutcome::kPublished) return kExitFailed;
  const std::optional<std::string> inkKeys =
      platform::readFile(scratch.root + "/readback/inkkeys.xml");
  if (!inkKeys || !platform::writeFile(request.output, *inkKeys)) {
    std::fprintf(errors, "kestavo: cannot write %s (error %d)\n", request.output.c_str(),
                 platform::lastError());
    return kExitFailed;
  }
  std::fprintf(output, "%s\n", platform::normalizePath(request.output).c_str());
  return kExitDone;
}

}  // namespace

// Only the first argument decides; the rest is left to runOfflineCommand.
bool isOfflineCommand(const std::vector<std::string>& arguments) {
  return !arguments.empty() && (arguments[0] == "convert" || arguments[0] == "readback");
}

int runOfflineCommand(const std::vector<std::string>& arguments,
                      const std::string& templatesFolder, std::FILE* output,
                      std::FILE* errors) {
  std::string error;
  const std::optional<Request> request = parse(arguments, error);
  if (!request) {
    std::fprintf(errors, "kestavo: %s\n%s", error.c_str(), kUsage);
    return kExitUsage;
  }
  const formats::FormatDescriptor* format = formats::findFormat(request->format);
  const bool converts = request->command == "convert";
  // A conversion needs a writer and a readback needs a reader. An unknown format fails both checks
  // and exits with the usage code.
  if (format == nullptr || (converts ? !format->hasWriter() : !format->hasReader())) {
    std::fprintf(errors, "kestavo: press format '%s' has no console file %s\n",
                 request->format.c_str(), converts ? "writer" : "reader");
    return kExitUsage;
  }
  // The scratch lives until this function returns. Its destructor then removes the whole temporary
  // tree, after convert or readback has finished.
  const Scratch scratch(templatesFolder);
  if (!scratch.ready()) {
    std::fprintf(errors, "kestavo: cannot make a temporary folder\n");
    return kExitFailed;
  }
  return converts ? convert(*request, scratch, output, errors)
                  : readback(*request, scratch, output, errors);
}

}  // namespace kestavo::shell
