#include "platform/file_system.h"

#include <atomic>

#include "platform/file_error.h"

namespace kestavo::platform {
namespace {

constexpr std::size_t kMaxNameKept = 200;

// A name of the folder of `path` that nobody else uses: hidden, and with an ending no
// console or Solvane looks for, so a reader of the folder never takes it for the file.
std::string temporaryPathBeside(std::string_view path) {
  static std::atomic<unsigned> counter{0};
  const std::string linuxPath = normalizePath(path);
  const std::size_t slash = linuxPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string()
                             : slash == 0               ? std::string("/")
                                                        : linuxPath.substr(0, slash);
  std::string name = slash == std::string::npos ? linuxPath : linuxPath.substr(slash + 1);
  // Room for the ending within the longest name a file system takes.
  if (name.size() > kMaxNameKept) name.resize(kMaxNameKept);
  const std::string temporaryName = "." + name + "." + std::to_string(detail::processId()) + "-" +
                                    std::to_string(++counter) + ".tmp";
  return pathInFolder(detail::asVerbatim(folder), temporaryName);
}

class RealFileSystem final : public FileSystem {
 public:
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
};

}  // namespace

std::optional<FileInfo> FileSystem::newestFile(std::string_view pattern) {
  std::optional<FileInfo> newest;
  for (FileInfo& info : findFiles(pattern)) {
    if (info.isDirectory) continue;
    if (!newest || info.writeTime > newest->writeTime) newest = std::move(info);
  }
  return newest;
}

bool FileSystem::writeFile(std::string_view path, std::string_view data, FileAccess access) {
  const std::optional<FileInfo> existing = fileInfo(path);
  if (existing && existing->isLink) return detail::fail(kErrorRefusedLink);
  if (existing && existing->isDirectory) return detail::fail(kErrorIsFolder);
  const std::string temporary = temporaryPathBeside(path);
  if (temporary.empty()) return detail::fail(kErrorNotFound);
  // A secret must not be readable by others for a moment either: an owner-only file is
  // made owner-only by the open that creates it.
  const bool ownerOnly = access == FileAccess::kOwnerOnly ||
                         (existing && filePermissionsAreEnforced() &&
                          (existing->permissions & 077) == 0);
  std::optional<File> file =
      openFile(temporary, ownerOnly ? OpenMode::kCreateNewOwnerOnly : OpenMode::kCreateNew);
  if (!file) return false;
  // Where the file system keeps no permissions this does nothing, as chmod would.
  if (access == FileAccess::kOwnerOnly) {
    file->setPermissions(0600);
  } else if (existing) {
    file->setPermissions(existing->permissions);
  }
  bool written = file->write(data) && file->sync();
  file->close();
  written = written && replaceFile(temporary, path);
  if (!written) {
    const int error = lastError();
    deleteFile(temporary);
    detail::fail(error);
  }
  return written;
}

bool FileSystem::appendFile(std::string_view path, std::string_view data) {
  std::optional<File> file = openFile(path, OpenMode::kAppend);
  return file && file->write(data);
}

bool FileSystem::noWriterHolds(std::string_view path) { return platform::noWriterHolds(path); }

bool FileSystem::fileExists(std::string_view path) {
  const std::optional<FileInfo> info = fileInfo(path);
  return info && !info->isDirectory;
}

bool FileSystem::directoryExists(std::string_view path) {
  const std::optional<FileInfo> info = fileInfo(path);
  return info && info->isDirectory;
}

FileSystem& realFileSystem() {
  static RealFileSystem files;
  return files;
}

}  // namespace kestavo::platform
