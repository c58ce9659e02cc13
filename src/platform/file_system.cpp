/*
 * Gives FileSystem's composite operations one implementation on top of the virtual primitives, and
 * RealFileSystem forwards each primitive to the free functions of files.h. writeFile never writes
 * the target directly: it writes a temporary file beside it, syncs and closes it, then replaces
 * the target in one step, deleting the temporary on any failure. Because the composites call the
 * virtual primitives, a wrapper's faults reach them as well.
 */
#include "platform/file_system.h"

#include <atomic>

#include "platform/file_error.h"
#include "platform/leftover_temporary_files.h"
#include "platform/temporary_names.h"

namespace kestavo::platform {
namespace {

// The folder of `path` in Linux spelling; empty for a name without one.
std::string linuxFolderOf(std::string_view path) {
  // E.g. "/a/b.txt" gives "/a", "/b.txt" gives "/", and "b.txt" gives an empty string.
  const std::string linuxPath = normalizePath(path);
  const std::size_t slash = linuxPath.rfind('/');
  return slash == std::string::npos ? std::string()
         : slash == 0               ? std::string("/")
                                    : linuxPath.substr(0, slash);
}

// A name of the folder of `path` that nobody else uses (temporary_names.h).
std::string temporaryPathBeside(std::string_view path) {
  // Shared by all threads; each call takes a new number, so two writes in one process get
  // different names.
  static std::atomic<unsigned long> counter{0};
  const std::string linuxPath = normalizePath(path);
  const std::size_t slash = linuxPath.rfind('/');
  const std::string name = slash == std::string::npos ? linuxPath : linuxPath.substr(slash + 1);
  // asVerbatim keeps a '\' inside a Linux name from being read as a separator again.
  return pathInFolder(detail::asVerbatim(linuxFolderOf(path)),
                      temporaryNameFor(name, detail::processId(), ++counter));
}

class RealFileSystem final : public FileSystem {
 public:
  using FileSystem::writeFile;

  std::vector<FileInfo> findFiles(std::string_view pattern) override {
    return platform::findFiles(pattern);
  }
  std::optional<FileInfo> fileInfo(std::string_view path) override {
    return platform::fileInfo(path);
  }
  std::optional<File> openFile(std::string_view path, OpenMode mode) override {
    return File::open(path, mode);
  }
  std::optional<std::string> readFile(std::string_view path, std::size_t maxBytes,
                                      std::uint64_t sizeLimit) override {
    return platform::readFile(path, maxBytes, sizeLimit);
  }
  bool copyFile(std::string_view from, std::string_view to, bool overwrite) override {
    return platform::copyFile(from, to, overwrite);
  }
  bool moveFile(std::string_view from, std::string_view to) override {
    return platform::moveFile(from, to);
  }
  bool replaceFile(std::string_view from, std::string_view to) override {
    return platform::replaceFile(from, to);
  }
  bool deleteFile(std::string_view path) override { return platform::deleteFile(path); }
  bool makeDirectory(std::string_view path) override { return platform::makeDirectory(path); }
  bool removeDirectory(std::string_view path) override {
    return platform::removeDirectory(path);
  }
  bool restrictToOwner(std::string_view path) override {
    return platform::restrictToOwner(path);
  }
  int lastError() override { return platform::lastError(); }

  // A folder this run writes for the first time may still hold what a killed run's
  // writes left there; a console that lists the folder would see it.
  bool writeFile(std::string_view path, std::string_view data, FileAccess access) override {
    // A bare name without a folder skips the sweep.
    if (const std::string folder = linuxFolderOf(path); !folder.empty()) {
      leftovers_.onceFor(*this, detail::asVerbatim(folder));
    }
    return FileSystem::writeFile(path, data, access);
  }

 private:
  LeftoverSweep leftovers_;
};

}  // namespace

std::optional<FileInfo> FileSystem::newestFile(std::string_view pattern) {
  std::optional<FileInfo> newest;
  for (FileInfo& info : findFiles(pattern)) {
    if (info.isDirectory) continue;
    // Folders are skipped; with equal write times the first file listed stays; no file gives
    // nullopt.
    if (!newest || info.writeTime > newest->writeTime) newest = std::move(info);
  }
  return newest;
}

bool FileSystem::writeFile(std::string_view path, std::string_view data, FileAccess access) {
  const std::optional<FileInfo> existing = fileInfo(path);
  // A link or folder at the path is refused before any temporary file is made.
  if (existing && existing->isLink) return detail::fail(kErrorRefusedLink);
  if (existing && existing->isDirectory) return detail::fail(kErrorIsFolder);
  const std::string temporary = temporaryPathBeside(path);
  if (temporary.empty()) return detail::fail(kErrorNotFound);
  // A secret must not be readable by others for a moment either: an owner-only file is
  // made owner-only by the open that creates it.
  const bool ownerOnly = access == FileAccess::kOwnerOnly ||
                         (existing && filePermissionsAreEnforced() &&
                          (existing->permissions & 077) == 0);
  // Owner-only when asked, or when the file being replaced gives no access to group or others:
  // 0600 & 077 is 0, while 0644 & 077 is 044.
  std::optional<File> file =
      openFile(temporary, ownerOnly ? OpenMode::kCreateNewOwnerOnly : OpenMode::kCreateNew);
  if (!file) return false;
  // Where the file system keeps no permissions this does nothing, as chmod would.
  if (access == FileAccess::kOwnerOnly) {
    file->setPermissions(0600);
  } else if (existing) {
    file->setPermissions(existing->permissions);
  }
  // Short-circuits: a failed write skips the sync, and the replace runs only when both succeed.
  bool written = file->write(data) && file->sync();
  file->close();
  written = written && replaceFile(temporary, path);
  if (!written) {
    // Saved before deleteFile, which could change lastError(), and stored again so the caller sees
    // the first error.
    const int error = lastError();
    deleteFile(temporary);
    detail::fail(error);
  }
  return written;
}

bool FileSystem::appendFile(std::string_view path, std::string_view data) {
  // Goes through openFile, so a wrapper's gate sees the write; with no temporary file, a failed
  // write can leave part of the data behind.
  std::optional<File> file = openFile(path, OpenMode::kAppend);
  return file && file->write(data);
}

bool FileSystem::noWriterHolds(std::string_view path) { return platform::noWriterHolds(path); }

bool FileSystem::fileExists(std::string_view path) {
  // False for a folder, and for any path that fileInfo cannot read.
  const std::optional<FileInfo> info = fileInfo(path);
  return info && !info->isDirectory;
}

bool FileSystem::directoryExists(std::string_view path) {
  const std::optional<FileInfo> info = fileInfo(path);
  return info && info->isDirectory;
}

FileSystem& realFileSystem() {
  // One instance per process, built on the first call; its LeftoverSweep is shared by every
  // caller.
  static RealFileSystem files;
  return files;
}

}  // namespace kestavo::platform
