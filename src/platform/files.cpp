// The parts of the file seam that are the same on every system: where the last error is
// kept, the seam's own refusals, and what a File does around the system's calls.
#include "platform/files.h"

#include <algorithm>

#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace kestavo::platform {
namespace {

// Kept per thread, so a failure on one thread never changes what lastError() gives another.
thread_local int lastErrorCode = 0;

}  // namespace

namespace detail {

// Records the code and returns false, so a failing path can end with `return detail::fail(code);`.
bool fail(int error) {
  lastErrorCode = error;
  return false;
}

void sortByNameIgnoringCase(std::vector<FileInfo>& entries) {
  std::sort(entries.begin(), entries.end(), [](const FileInfo& a, const FileInfo& b) {
    const std::string lowerA = toLower(a.name), lowerB = toLower(b.name);
    // Lower-cased names decide. Only names that are equal after lowering fall back to their exact
    // bytes, e.g. "Ink.xml" before "ink.xml" since 'I' < 'i'.
    if (lowerA != lowerB) return lowerA < lowerB;
    return a.name < b.name;  // names that differ only in case: still one fixed order
  });
}

}  // namespace detail

int lastError() { return lastErrorCode; }

std::string_view refusalText(int error) {
  switch (error) {
    case kNotRegularFile: return "not a regular file";
    case kFileTooLarge: return "file too large";
    default: return {};
  }
}

std::string overTheLimitText(std::uint64_t size, std::uint64_t limit) {
  return " (" + std::to_string(size) + " bytes, over the limit of " + std::to_string(limit) +
         " bytes)";
}

File::~File() { close(); }

File::File(File&& other) noexcept : handle_(other.handle_), gate_(std::move(other.gate_)) {
  // The moved-from File now reads as closed, so the handle has one owner.
  other.handle_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The handle held so far is closed first, not lost.
    close();
    handle_ = other.handle_;
    gate_ = std::move(other.gate_);
    other.handle_ = -1;
  }
  return *this;
}

bool File::write(std::string_view data) {
  if (!isOpen()) return writeAll(data);  // fails as a closed file does
  if (gate_) {
    const WriteVerdict verdict = gate_(data.size());
    // A verdict without an error lets the whole write through, whatever allowedBytes says.
    if (verdict.error != 0) {
      // A failing verdict still writes its allowed part, clamped to the data: allowedBytes 4096 of
      // 9011 bytes puts 4096 on disk. The gate's error is then recorded over any error of that
      // partial write.
      writeAll(data.substr(0, std::min(verdict.allowedBytes, data.size())));
      return detail::fail(verdict.error);
    }
  }
  return writeAll(data);
}

void File::addWriteGate(WriteGate gate) {
  if (!gate_) {
    gate_ = std::move(gate);
    return;
  }
  // The new gate is asked first, and a failing verdict ends there; otherwise the earlier gate's
  // verdict is the one returned.
  gate_ = [first = std::move(gate), then = std::move(gate_)](std::size_t bytes) {
    const WriteVerdict verdict = first(bytes);
    if (verdict.error != 0) return verdict;
    return then(bytes);
  };
}

bool writeFile(std::string_view path, std::string_view data, FileAccess access) {
  return realFileSystem().writeFile(path, data, access);
}

bool appendFile(std::string_view path, std::string_view data) {
  return realFileSystem().appendFile(path, data);
}

std::optional<FileInfo> newestFile(std::string_view pattern) {
  std::optional<FileInfo> newest;
  for (FileInfo& info : findFiles(pattern)) {
    if (info.isDirectory) continue;
    // Strict '>': of files with equal write times, the first in findFiles order is kept.
    if (!newest || info.writeTime > newest->writeTime) newest = std::move(info);
  }
  return newest;
}

bool fileExists(std::string_view path) {
  const auto info = fileInfo(path);
  return info && !info->isDirectory;
}

bool directoryExists(std::string_view path) {
  const auto info = fileInfo(path);
  return info && info->isDirectory;
}

}  // namespace kestavo::platform
