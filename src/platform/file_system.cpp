#include "platform/file_system.h"

namespace kestavo::platform {
namespace {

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
  std::optional<std::string> readFile(std::string_view path, std::size_t maxBytes) override {
    return platform::readFile(path, maxBytes);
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
  std::optional<File> file = openFile(path, OpenMode::kOpenAlways);
  if (!file) return false;
  if (access == FileAccess::kOwnerOnly && !file->setPermissions(0600)) return false;
  return file->write(data) && file->setLength(data.size());
}

bool FileSystem::appendFile(std::string_view path, std::string_view data) {
  std::optional<File> file = openFile(path, OpenMode::kAppend);
  return file && file->write(data);
}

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
