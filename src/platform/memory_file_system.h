// A file system held in memory, for fuzzing and for tests that need many files fast: no
// disk, no system calls. Paths follow the seam's separator rules (normalizePath); a
// path without a leading separator starts at the root. Names are looked up ignoring
// ASCII letter case, and a name written in another case writes to the entry that
// exists, so two names that differ only in case are one entry. "." and ".." are names
// like any other. There are no links.
//
// Folders must exist before anything is made in them, as on a disk; the root always
// does. Failures set lastError() as the real seam would (kErrorNotFound, kErrorExists,
// kErrorIsFolder, kErrorNotAFolder, kErrorNotEmpty).
//
// A file system in memory has no open files: openFile fails with kErrorNotSupported.
// Writing and appending whole files work (they do not go through openFile here). Safe to
// use from several threads.
#ifndef KESTAVO_PLATFORM_MEMORY_FILE_SYSTEM_H_
#define KESTAVO_PLATFORM_MEMORY_FILE_SYSTEM_H_

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kestavo::platform {

class MemoryFileSystem : public FileSystem {
 public:
  // Removes every file and folder but the root.
  void clear();
  // Makes `path` and every missing folder above it.
  bool makeDirectories(std::string_view path);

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
  struct Entry {
    std::string path;  // normalized, in the letter case it was made with
    bool isDirectory = false;
    std::string bytes;
    unsigned permissions = 0644;
    FileTime writeTime;
    FileTime creationTime;
  };

  // The entry at `key` (see keyOf), or null.
  Entry* find(const std::string& key);
  // kErrorNotFound or kErrorNotAFolder when the folder of `key` cannot hold an entry, else 0.
  int parentError(const std::string& key);
  // Stores `bytes` as the file at `path`: a new entry, or the existing one rewritten.
  bool store(std::string_view path, std::string bytes, std::optional<unsigned> permissions);
  FileInfo infoOf(const Entry& entry) const;

  mutable std::mutex mutex_;
  // Keyed by the lower-case normalized path without a trailing separator; the root is
  // "/" and is not stored.
  std::map<std::string, Entry> entries_;
};

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_MEMORY_FILE_SYSTEM_H_
