// The file seam. Every file-system call of the program goes through here.
//
// Paths arrive as the program builds them: joined as text with '\' or '/', sometimes
// with repeated separators, and spelled in whatever letter case the caller chose. The
// seam turns them into Linux paths and resolves names the way a case-ignoring file
// system would:
//  - every '\' becomes '/', runs of separators fold into one, and a path that begins
//    with a separator starts at '/';
//  - a path component that does not exist as spelled resolves to an existing entry
//    whose name differs only in ASCII letter case (the first such entry in name order);
//  - wildcard patterns ('*' and '?' in the last component) match ignoring case;
//  - creating a file whose name exists in another case writes to that entry.
//
// Failures are reported by the result (false, nullopt, empty); the system error code
// of the last failed call of this thread is `lastError()`, for log lines that print it.
#ifndef KESTAVO_PLATFORM_FILES_H_
#define KESTAVO_PLATFORM_FILES_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestavo::platform {

using FileTime = std::chrono::system_clock::time_point;

// Separators and repeated separators only; no look at the disk.
std::string normalizePath(std::string_view path);

// normalizePath, then each component that does not exist as spelled is replaced by an
// existing entry of the same name in another letter case, where there is one.
// Components below the first one that exists in no spelling stay as given.
std::string resolvePath(std::string_view path);

// Case-insensitive match of a name against a pattern with '*' and '?'.
bool wildcardMatch(std::string_view pattern, std::string_view name);

struct FileInfo {
  std::string name;  // the entry's own name, as stored on disk
  std::string path;  // folder + "/" + name, resolved
  bool isDirectory = false;
  std::uint64_t size = 0;
  FileTime writeTime;
  FileTime creationTime;  // birth time where the file system keeps it, else change time
};

// Lists the entries of the folder of `pattern` whose names match its last component
// ("dir\*.ry4", "dir/*.*", "dir\*."). "." and ".." are never listed. Sorted by name,
// ignoring case, so callers that keep "the last match" get the same answer every run.
std::vector<FileInfo> findFiles(std::string_view pattern);

// The non-folder entry matching `pattern` with the latest write time.
std::optional<FileInfo> newestFile(std::string_view pattern);

std::optional<FileInfo> fileInfo(std::string_view path);
bool fileExists(std::string_view path);       // exists and is not a folder
bool directoryExists(std::string_view path);

enum class OpenMode {
  kCreateAlways,   // create or truncate
  kCreateNew,      // fail when the file exists
  kOpenExisting,   // fail when missing
  kOpenAlways,     // create when missing, never truncate
  kAppend,         // kOpenAlways, writes go to the end
};

// Who may read a file written whole.
enum class FileAccess {
  kAsBefore,   // an existing file keeps its permissions; a new one gets the usual ones
  kOwnerOnly,  // read and write for the owner only, before the first byte is written
};

// What a write gate lets through: `allowedBytes` of the data reach the file, and when
// `error` is not 0 the write then fails with it (a device that fills up mid-write).
struct WriteVerdict {
  std::size_t allowedBytes = 0;
  int error = 0;
};
// Asked before each write with the number of bytes about to be written.
using WriteGate = std::function<WriteVerdict(std::size_t bytes)>;

// An open file; closes itself. Moves, does not copy.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  static std::optional<File> open(std::string_view path, OpenMode mode);

  bool isOpen() const { return fd_ >= 0; }
  bool write(std::string_view data);
  // Reads up to `maxBytes` from the current position.
  std::optional<std::string> read(std::size_t maxBytes);
  bool setLength(std::uint64_t length);
  std::optional<std::uint64_t> size() const;
  // Waits until what was written is on the disk.
  bool sync();
  // Permission bits, as chmod takes them.
  bool setPermissions(unsigned mode);
  void close();

  // Every later write asks `gate` first; a gate already set is asked after it. How a test
  // file system makes writes fail the way a full or broken disk would.
  void addWriteGate(WriteGate gate);

 private:
  explicit File(int fd) : fd_(fd) {}
  int fd_ = -1;
  WriteGate gate_;
};

// Whole file, or its first `maxBytes` bytes.
std::optional<std::string> readFile(std::string_view path,
                                    std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// Opens without truncation (creating when missing), writes `data` from the start and
// cuts the file to its length: how console files and settings files are written.
bool writeFile(std::string_view path, std::string_view data,
               FileAccess access = FileAccess::kAsBefore);

// Appends, creating the file when missing.
bool appendFile(std::string_view path, std::string_view data);

bool copyFile(std::string_view from, std::string_view to, bool overwrite = true);
// Fails when `to` exists.
bool moveFile(std::string_view from, std::string_view to);
// Renames `from` to `to` in one step, replacing a file already named `to` (in any letter
// case): a reader sees the old file or the new one, never a mix. Both in one folder.
// A link named `to` is replaced itself, never followed. Fails when `to` is a folder.
bool replaceFile(std::string_view from, std::string_view to);
bool deleteFile(std::string_view path);
// One level only; a missing parent is a failure, an existing folder is a failure too
// (callers that only want the folder to exist ignore the result).
bool makeDirectory(std::string_view path);
bool removeDirectory(std::string_view path);
// Owner-only permissions, for files that hold a secret.
bool restrictToOwner(std::string_view path);

std::string currentDirectory();
bool setCurrentDirectory(std::string_view path);

// errno of the last failed call of this thread made through this seam.
int lastError();

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_FILES_H_
