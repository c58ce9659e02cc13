// The file operations of the seam (files.h) as one interface, so that a component can be
// handed the file system it works on: the real one in production, a wrapper that makes
// chosen operations fail (fault_injecting_file_system.h) in tests.
//
// Paths, results and errors mean exactly what they mean for the free functions of
// files.h. Operations built from others (writing or appending a whole file, the newest
// file, existence checks) are written once here on top of the primitive ones, so a
// wrapper that changes a primitive changes what they do too.
#ifndef KESTAVO_PLATFORM_FILE_SYSTEM_H_
#define KESTAVO_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace kestavo::platform {

inline constexpr std::size_t kWholeFile = std::numeric_limits<std::size_t>::max();

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Primitive operations.
  virtual std::vector<FileInfo> findFiles(std::string_view pattern) = 0;
  virtual std::optional<FileInfo> fileInfo(std::string_view path) = 0;
  virtual std::optional<File> openFile(std::string_view path, OpenMode mode) = 0;
  // At most `maxBytes` of the file; refused unread (kFileTooLarge) when the opened file
  // holds more than `sizeLimit` bytes.
  virtual std::optional<std::string> readFile(std::string_view path, std::size_t maxBytes,
                                              std::uint64_t sizeLimit) = 0;
  virtual bool copyFile(std::string_view from, std::string_view to, bool overwrite) = 0;
  // Fails when `to` exists.
  virtual bool moveFile(std::string_view from, std::string_view to) = 0;
  // Replaces `to` in one step (see platform::replaceFile).
  virtual bool replaceFile(std::string_view from, std::string_view to) = 0;
  virtual bool deleteFile(std::string_view path) = 0;
  virtual bool makeDirectory(std::string_view path) = 0;
  virtual bool removeDirectory(std::string_view path) = 0;
  virtual bool restrictToOwner(std::string_view path) = 0;
  // The system error code of the last failed operation of this thread (files.h).
  virtual int lastError() = 0;

  // Built on the primitives.
  virtual std::optional<FileInfo> newestFile(std::string_view pattern);
  virtual bool writeFile(std::string_view path, std::string_view data, FileAccess access);
  virtual bool appendFile(std::string_view path, std::string_view data);
  // noWriterHolds of files.h.
  virtual bool noWriterHolds(std::string_view path);

  bool fileExists(std::string_view path);
  bool directoryExists(std::string_view path);
  std::optional<std::string> readFile(std::string_view path) {
    return readFile(path, kWholeFile, kNoSizeLimit);
  }
  std::optional<std::string> readFile(std::string_view path, std::size_t maxBytes) {
    return readFile(path, maxBytes, kNoSizeLimit);
  }
  // The whole file, when it holds at most `sizeLimit` bytes (read_limits.h).
  std::optional<std::string> readWholeFile(std::string_view path, std::uint64_t sizeLimit) {
    return readFile(path, kWholeFile, sizeLimit);
  }
  bool copyFile(std::string_view from, std::string_view to) { return copyFile(from, to, true); }
  bool writeFile(std::string_view path, std::string_view data) {
    return writeFile(path, data, FileAccess::kAsBefore);
  }
};

// The machine's own file system: the free functions of files.h.
FileSystem& realFileSystem();

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_FILE_SYSTEM_H_
