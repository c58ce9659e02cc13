// A file system for tests that passes every operation on to another one (the real one
// unless told otherwise) and makes chosen operations fail the way a press room's disks
// and shares do: a write that fails, a disk that fills up mid-write, a folder that cannot
// be changed, a file that is gone between listing it and opening it. Works the same when
// the tests run as root, where permission tricks do not.
//
// A "write" is one write of data into a file: each File::write on a file opened through
// this file system (writeFile and appendFile make one each) and each copyFile. Failures
// are reported as the real seam reports them: false or nullopt, and lastError() with the
// error code given here.
//
// Paths are compared after the seam's separator rules, ignoring ASCII letter case.
// Safe to use from several threads.
#ifndef KESTAVO_PLATFORM_FAULT_INJECTING_FILE_SYSTEM_H_
#define KESTAVO_PLATFORM_FAULT_INJECTING_FILE_SYSTEM_H_

#include <cerrno>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kestavo::platform {

class FaultInjectingFileSystem : public FileSystem {
 public:
  explicit FaultInjectingFileSystem(FileSystem& base = realFileSystem()) : base_(base) {}

  // The `n`-th write from now on (1: the next one) fails with `error` and writes nothing.
  void failNthWrite(int n, int error = kErrorDevice);
  // Every write to a file whose path matches `pattern` fails with `error` and writes
  // nothing. '*' and '?' as in wildcardMatch, matched against the whole path ('*' also
  // spans separators), e.g. "*/inkkeys.xml" or "*/press/*".
  void failWritesTo(std::string pattern, int error = kErrorDevice);
  // The disk has room for `bytesLeft` more bytes: a write that does not fit writes the
  // part that fits and fails with kErrorDiskFull, as a full disk does; later writes fail
  // at once.
  // A copy that does not fit fails before it writes anything.
  void fillDisk(std::size_t bytesLeft = 0);
  // `folder` and everything below it, as on a read-only mount: creating, writing,
  // appending, copying into, moving or replacing from or into, deleting, making and
  // removing folders fail with `error` (kErrorReadOnly; kErrorAccessDenied for a share
  // that refuses writes).
  // Reading works.
  void makeReadOnly(std::string folder, int error = kErrorReadOnly);
  // The file at `path` is still listed, but the first other operation that names it
  // finds it gone: the file is removed just before that operation runs.
  void vanishAfterListing(std::string path);
  // Ends every fault above; the disk has room again.
  void clearFaults();
  // Writes seen so far, failed ones included.
  int writes() const;

  using FileSystem::copyFile;
  using FileSystem::readFile;
  using FileSystem::writeFile;

  std::vector<FileInfo> findFiles(std::string_view pattern) override;
  std::optional<FileInfo> fileInfo(std::string_view path) override;
  std::optional<File> openFile(std::string_view path, OpenMode mode) override;
  std::optional<std::string> readFile(std::string_view path, std::size_t maxBytes,
                                      std::uint64_t sizeLimit) override;
  bool copyFile(std::string_view from, std::string_view to, bool overwrite) override;
  bool moveFile(std::string_view from, std::string_view to) override;
  bool replaceFile(std::string_view from, std::string_view to) override;
  bool deleteFile(std::string_view path) override;
  bool makeDirectory(std::string_view path) override;
  bool removeDirectory(std::string_view path) override;
  bool restrictToOwner(std::string_view path) override;
  int lastError() override;

  bool writeFile(std::string_view path, std::string_view data, FileAccess access) override;
  bool appendFile(std::string_view path, std::string_view data) override;

 private:
  struct ReadOnlyFolder {
    std::string folder;  // comparable form
    int error;
  };
  struct PathPattern {
    std::string pattern;
    int error;
  };

  // The error that changing something at `path` meets, or 0.
  int readOnlyError(std::string_view path);
  // The error a write of data to `path` meets before any of it is written, or 0.
  int pathWriteError(std::string_view path);
  // Counts one write of `bytes` bytes to `path` and says how much of it gets through.
  WriteVerdict judgeWrite(const std::string& path, std::size_t bytes, bool checkPath);
  // Removes `path` from the base when it is to vanish now.
  void vanishIfDue(std::string_view path);
  // Records the base's error after a failed operation, so lastError() reports it.
  bool forwarded(bool ok);
  bool injected(int error);

  FileSystem& base_;
  mutable std::mutex mutex_;
  int writes_ = 0;
  int failingWrite_ = 0;  // the value of writes_ that fails; 0: none
  int failingWriteError_ = 0;
  std::vector<PathPattern> failingPaths_;
  std::optional<std::size_t> diskRoom_;
  std::vector<ReadOnlyFolder> readOnlyFolders_;
  std::vector<std::string> vanishing_;
};

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_FAULT_INJECTING_FILE_SYSTEM_H_
