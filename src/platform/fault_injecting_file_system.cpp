/*
 * Wraps another FileSystem and injects failures, with all fault settings guarded by one mutex.
 * Each operation first lets a due vanishing file disappear, then checks read-only folders, then
 * forwards to the base. Data writes are judged one at a time by judgeWrite, reached through a gate
 * added to each opened File, through copyFile, and through writeFile and appendFile. Errors reach
 * lastError() through detail::fail: either the injected code, or the base's own code after the
 * base fails.
 */
#include "platform/fault_injecting_file_system.h"

#include <algorithm>

#include "platform/file_error.h"
#include "platform/text.h"

namespace kestavo::platform {
namespace {

// One spelling per path: separators as the seam folds them, lower case, no trailing '/'.
std::string comparable(std::string_view path) {
  // Keeps at least one character, so "/" stays "/" instead of becoming empty; e.g. "/Tmp/Press/"
  // becomes "/tmp/press".
  std::string result = toLower(normalizePath(path));
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

// Requires a '/' right after the folder prefix, so "/d/press2" is not inside "/d/press"; the root
// folder holds every path that starts with '/'.
bool isInside(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  if (folder == "/") return !path.empty() && path.front() == '/';
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// Only kOpenExisting passes in a read-only folder; writes through such a file are then refused by
// its write gate instead.
bool createsOrWrites(OpenMode mode) { return mode != OpenMode::kOpenExisting; }

}  // namespace

void FaultInjectingFileSystem::failNthWrite(int n, int error) {
  std::lock_guard lock(mutex_);
  // Stores an absolute count: with 3 writes seen and n = 2, the 5th write fails; an n of 0 or less
  // clears it.
  failingWrite_ = n > 0 ? writes_ + n : 0;
  failingWriteError_ = error;
}

void FaultInjectingFileSystem::failWritesTo(std::string pattern, int error) {
  std::lock_guard lock(mutex_);
  // Only the separators are normalized here; letter case is not folded, unlike the folders of
  // makeReadOnly.
  failingPaths_.push_back({normalizePath(pattern), error});
}

void FaultInjectingFileSystem::fillDisk(std::size_t bytesLeft) {
  std::lock_guard lock(mutex_);
  diskRoom_ = bytesLeft;
}

void FaultInjectingFileSystem::makeReadOnly(std::string folder, int error) {
  std::lock_guard lock(mutex_);
  readOnlyFolders_.push_back({comparable(folder), error});
}

void FaultInjectingFileSystem::vanishAfterListing(std::string path) {
  std::lock_guard lock(mutex_);
  vanishing_.push_back(comparable(path));
}

void FaultInjectingFileSystem::clearFaults() {
  std::lock_guard lock(mutex_);
  failingWrite_ = 0;
  failingPaths_.clear();
  diskRoom_.reset();
  readOnlyFolders_.clear();
  vanishing_.clear();
}

int FaultInjectingFileSystem::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

// Normalizes before locking; the first registered folder that holds the path gives the error.
int FaultInjectingFileSystem::readOnlyError(std::string_view path) {
  const std::string target = comparable(path);
  std::lock_guard lock(mutex_);
  for (const ReadOnlyFolder& folder : readOnlyFolders_) {
    if (isInside(target, folder.folder)) return folder.error;
  }
  return 0;
}

// Takes and releases the mutex twice, so it must be called without holding it, because std::mutex
// is not recursive; read-only folders win over patterns.
int FaultInjectingFileSystem::pathWriteError(std::string_view path) {
  if (const int error = readOnlyError(path)) return error;
  const std::string normalized = normalizePath(path);
  std::lock_guard lock(mutex_);
  for (const PathPattern& failing : failingPaths_) {
    if (wildcardMatch(failing.pattern, normalized)) return failing.error;
  }
  return 0;
}

WriteVerdict FaultInjectingFileSystem::judgeWrite(const std::string& path, std::size_t bytes,
                                                  bool checkPath) {
  const int pathError = checkPath ? pathWriteError(path) : 0;
  std::lock_guard lock(mutex_);
  // Every write counts, failing or not, so writes() and the Nth-write target stay in step.
  ++writes_;
  if (failingWrite_ != 0 && writes_ == failingWrite_) {
    // The Nth-write failure fires once, and it comes before path errors and disk room.
    failingWrite_ = 0;
    return {0, failingWriteError_};
  }
  if (pathError != 0) return {0, pathError};
  // A write refused above uses no room. With 2 bytes left, a 5-byte write passes 2 bytes and
  // leaves 0; any later non-empty write then gets 0 bytes through.
  if (diskRoom_) {
    if (bytes > *diskRoom_) {
      const std::size_t fits = *diskRoom_;
      diskRoom_ = 0;
      return {fits, kErrorDiskFull};
    }
    *diskRoom_ -= bytes;
  }
  return {bytes, 0};
}

void FaultInjectingFileSystem::vanishIfDue(std::string_view path) {
  const std::string target = comparable(path);
  {
    // Each registered path vanishes once: its entry is erased under the lock, and the delete runs
    // after the lock is released, on the base directly, so it meets no fault and counts no write.
    std::lock_guard lock(mutex_);
    const auto found = std::find(vanishing_.begin(), vanishing_.end(), target);
    if (found == vanishing_.end()) return;
    vanishing_.erase(found);
  }
  base_.deleteFile(path);
}

bool FaultInjectingFileSystem::forwarded(bool ok) {
  // Copies the base's error into this thread's lastError(), so callers see it as if they had
  // called the base directly.
  if (!ok) detail::fail(base_.lastError());
  return ok;
}

bool FaultInjectingFileSystem::injected(int error) { return detail::fail(error); }

std::vector<FileInfo> FaultInjectingFileSystem::findFiles(std::string_view pattern) {
  // No vanishIfDue here: a vanishing file must still be listed.
  return base_.findFiles(pattern);
}

std::optional<FileInfo> FaultInjectingFileSystem::fileInfo(std::string_view path) {
  vanishIfDue(path);
  std::optional<FileInfo> info = base_.fileInfo(path);
  forwarded(info.has_value());
  return info;
}

std::optional<File> FaultInjectingFileSystem::openFile(std::string_view path, OpenMode mode) {
  vanishIfDue(path);
  const int readOnly = readOnlyError(path);
  if (readOnly != 0 && createsOrWrites(mode)) {
    injected(readOnly);
    return std::nullopt;
  }
  std::optional<File> file = base_.openFile(path, mode);
  if (!forwarded(file.has_value())) return file;
  // The gate captures this, so the File must not outlive this file system; each write is judged
  // against the path the file was opened with.
  file->addWriteGate([this, target = std::string(path)](std::size_t bytes) {
    return judgeWrite(target, bytes, true);
  });
  return file;
}

std::optional<std::string> FaultInjectingFileSystem::readFile(std::string_view path,
                                                              std::size_t maxBytes,
                                                              std::uint64_t sizeLimit) {
  vanishIfDue(path);
  std::optional<std::string> content = base_.readFile(path, maxBytes, sizeLimit);
  forwarded(content.has_value());
  return content;
}

bool FaultInjectingFileSystem::copyFile(std::string_view from, std::string_view to,
                                        bool overwrite) {
  vanishIfDue(from);
  // Taken from the base so the size comes without faults. The whole copy is judged as one write of
  // that size, so a copy that does not fit is refused before anything is copied.
  const std::optional<FileInfo> source = base_.fileInfo(from);
  if (!source) return forwarded(false);
  const WriteVerdict verdict = judgeWrite(std::string(to), source->size, true);
  if (verdict.error != 0) return injected(verdict.error);
  return forwarded(base_.copyFile(from, to, overwrite));
}

bool FaultInjectingFileSystem::moveFile(std::string_view from, std::string_view to) {
  vanishIfDue(from);
  if (const int error = readOnlyError(from)) return injected(error);
  if (const int error = readOnlyError(to)) return injected(error);
  return forwarded(base_.moveFile(from, to));
}

bool FaultInjectingFileSystem::replaceFile(std::string_view from, std::string_view to) {
  vanishIfDue(from);
  if (const int error = readOnlyError(from)) return injected(error);
  if (const int error = readOnlyError(to)) return injected(error);
  return forwarded(base_.replaceFile(from, to));
}

bool FaultInjectingFileSystem::deleteFile(std::string_view path) {
  vanishIfDue(path);
  if (const int error = readOnlyError(path)) return injected(error);
  return forwarded(base_.deleteFile(path));
}

bool FaultInjectingFileSystem::makeDirectory(std::string_view path) {
  if (const int error = readOnlyError(path)) return injected(error);
  return forwarded(base_.makeDirectory(path));
}

bool FaultInjectingFileSystem::removeDirectory(std::string_view path) {
  if (const int error = readOnlyError(path)) return injected(error);
  return forwarded(base_.removeDirectory(path));
}

bool FaultInjectingFileSystem::restrictToOwner(std::string_view path) {
  vanishIfDue(path);
  if (const int error = readOnlyError(path)) return injected(error);
  return forwarded(base_.restrictToOwner(path));
}

int FaultInjectingFileSystem::lastError() { return platform::lastError(); }

bool FaultInjectingFileSystem::writeFile(std::string_view path, std::string_view data,
                                         FileAccess access) {
  // FileSystem::writeFile writes to a temporary name beside the path, which a pattern on the final
  // name would not match. Checking the real path here lets patterns apply, and judgeWrite still
  // counts the attempt without checking the path twice.
  if (const int error = pathWriteError(path)) {
    judgeWrite(std::string(path), data.size(), false);
    return injected(error);
  }
  return FileSystem::writeFile(path, data, access);
}

bool FaultInjectingFileSystem::appendFile(std::string_view path, std::string_view data) {
  // Refused before the file is opened, with the attempt still counted.
  if (const int error = pathWriteError(path)) {
    judgeWrite(std::string(path), data.size(), false);
    return injected(error);
  }
  return FileSystem::appendFile(path, data);
}

}  // namespace kestavo::platform
