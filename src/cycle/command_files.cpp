#include "cycle/command_files.h"

#include <array>
#include <utility>

#include "platform/read_limits.h"
#include "platform/text.h"

namespace kestavo::cycle {
namespace {

struct CommandRow {
  Command command;
  std::string_view fileName;
  // Formats of the log copy's path: application data folder, then time stamp.
  const char* logCopyFormat;
  std::string_view notDeleted;
};

// The two spellings of the log folder are those Solvane's support staff know from the
// log copies; the file seam reads both as the same folder.
constexpr std::array<CommandRow, 9> kCommands = {{
    {Command::kJob, "job.xml", "%s//Log//%s_job.xml", "job not deleted:"},
    {Command::kJobFront, "job_f.xml", "%s//Log//%s_job_f.xml", "job_f not deleted:"},
    {Command::kJobBack, "job_b.xml", "%s//Log//%s_job_b.xml", "job_b not deleted:"},
    {Command::kSynchronize, "synchronize.xml", "%s\\Log\\%s_synchronize.xml",
     "synchronize not deleted:"},
    {Command::kSynchronizeFront, "synchronize_f.xml", "%s\\Log\\%s_synchronize_f.xml",
     "synchronize_f not deleted:"},
    {Command::kSynchronizeBack, "synchronize_b.xml", "%s\\Log\\%s_synchronize_b.xml",
     "synchronize_b not deleted:"},
    {Command::kFormatDiskora, "formatdiskora.xml", "%s\\Log\\%s_formatdiskora.xml",
     "formatdiskora not deleted:"},
    {Command::kScan, "scan.xml", nullptr, "scan not deleted:"},
    {Command::kNewInkKeys, "newinkkeys.xml", "%s//Log//%s_newinkkeys.xml",
     "newinkkeys not deleted:"},
}};

const CommandRow& row(Command command) { return kCommands[static_cast<std::size_t>(command)]; }

}  // namespace

std::string_view commandFileName(Command command) { return row(command).fileName; }

std::string_view notDeletedText(Command command) { return row(command).notDeleted; }

std::string logCopyPath(Command command, std::string_view appDataPath,
                        const platform::CalendarTime& localTime) {
  const char* format = row(command).logCopyFormat;
  if (!format) return {};
  const std::string stamp = platform::formatTime("%Y%m%d_%H%M%S", localTime);
  return platform::cformat(format, std::string(appDataPath).c_str(), stamp.c_str());
}

const std::vector<platform::FileInfo>& PassListings::matches(const std::string& folder,
                                                             std::string_view namePattern) {
  std::string key = platform::normalizePath(folder);
  auto& ofFolder = listings_[key];
  const std::string patternKey = platform::toLower(namePattern);
  auto found = ofFolder.find(patternKey);
  if (found == ofFolder.end()) {
    // A folder that is not there, or not configured, lists nothing: no command.
    std::vector<platform::FileInfo> listed;
    if (!key.empty()) listed = files_.findFiles(key + "/" + std::string(namePattern));
    // The system's own matching may be wider (short names on Windows): the same rule as
    // everywhere else decides.
    std::erase_if(listed, [&](const platform::FileInfo& entry) {
      return entry.isDirectory || !platform::wildcardMatch(namePattern, entry.name);
    });
    found = ofFolder.emplace(patternKey, std::move(listed)).first;
  }
  return found->second;
}

std::optional<platform::FileInfo> PassListings::find(const std::string& folder,
                                                     std::string_view name) {
  for (const platform::FileInfo& entry : matches(folder, name)) {
    if (platform::equalsIgnoreCase(entry.name, name)) return entry;
  }
  return std::nullopt;
}

std::optional<platform::FileInfo> PassListings::newest(const std::string& folder,
                                                       std::string_view namePattern) {
  const platform::FileInfo* newest = nullptr;
  for (const platform::FileInfo& entry : matches(folder, namePattern)) {
    if (!newest || entry.writeTime > newest->writeTime) newest = &entry;
  }
  if (!newest) return std::nullopt;
  return *newest;
}

CommandRefusal refuseUnreadableCommand(platform::FileSystem& files, const std::string& path,
                                       const std::string& copy, int copyError) {
  int reason = 0;
  std::string detail;
  if (copyError == platform::kNotRegularFile) {
    reason = copyError;
  } else if (const auto info = files.fileInfo(path);
             info && !info->isDirectory && info->size > platform::kJobDocumentLimit) {
    reason = platform::kFileTooLarge;
    detail = platform::overTheLimitText(info->size, platform::kJobDocumentLimit);
  }
  if (reason == 0) return {};
  CommandRefusal refusal{true, files.moveFile(path, copy), {}};
  // A log copy of the same name is overwritten, as a copy would overwrite it.
  if (!refusal.moved && platform::isExisting(files.lastError()) && files.deleteFile(copy)) {
    refusal.moved = files.moveFile(path, copy);
  }
  refusal.line = std::string(platform::refusalText(reason)) + ": " + path + detail;
  refusal.line += refusal.moved ? ", refused command moved to " + copy
                                : ", refused command not moved to the log folder:" +
                                      std::to_string(files.lastError());
  return refusal;
}

void PassListings::forget(const std::string& folder) {
  listings_.erase(platform::normalizePath(folder));
}

}  // namespace kestavo::cycle
