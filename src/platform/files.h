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
// A name taken from a folder listing is one path component whatever it holds: a '\' in
// it is part of the name, never a separator. Paths the seam hands out for such names
// (FileInfo::path, pathInFolder) begin with kVerbatimPrefix and are Linux paths after
// it: only '/' separates, and they are used as they stand. Keep them whole; a caller that
// needs a name inside one joins it with pathInFolder.
//
// Symbolic links (on Windows every reparse point: symbolic links and junctions) are never
// followed to open a file: opening, reading, writing, appending or copying a link fails
// with kErrorRefusedLink, so that callers can say "refused link". Folders on the way to a
// file may be links (configured folders often are).
//
// Only regular files are opened, read or copied: a named pipe, a device or a socket
// where a file is expected fails with kNotRegularFile and is never waited on (it is
// opened without blocking and judged on the opened descriptor), so that a pipe dropped
// into a watched folder cannot hold the program.
//
// Failures are reported by the result (false, nullopt, empty); the system error code
// of the last failed call of this thread is `lastError()`, for log lines that print it:
// an errno value on Linux, a Win32 error code (GetLastError) on Windows. Callers that act
// on a particular failure compare with the kError* codes or ask the is* predicates
// below, never with errno names, so that they read the same on both systems.
//
// On Windows the paths stay UTF-8 inside the program and become UTF-16 at the system
// calls; letter case is ignored by the system itself, so resolvePath only normalizes.
// Paths with a drive letter ("C:\...") and network paths ("\\server\share\...")
// keep their meaning. A file that another program holds open is retried briefly before
// a write or a replacement gives up.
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

// The seam's own error codes, for refusals the system has no code for. They lie in the
// range the systems leave to programs (far above every errno; bit 29 on Windows).
inline constexpr int kNotRegularFile = 0x20000001;  // a pipe, device or socket
inline constexpr int kFileTooLarge = 0x20000002;    // more bytes than the reader takes

// "not a regular file" or "file too large" for the codes above; empty for any other.
std::string_view refusalText(int error);

// What follows "file too large: <path>" in a log line: " (70000000 bytes, over the limit
// of 8388608 bytes)".
std::string overTheLimitText(std::uint64_t size, std::uint64_t limit);

// The codes lastError() gives for the failures callers tell apart, in the system's own
// numbering (errno on Linux, Win32 error codes on Windows). The test file systems fail
// with these too, so a test reads the same on both systems.
extern const int kErrorNotFound;      // no such file (ENOENT)
extern const int kErrorNoSuchFolder;  // a folder on the way is missing (ENOENT)
extern const int kErrorNotAFolder;    // a folder on the way is missing or a file (ENOTDIR)
extern const int kErrorExists;        // the name is taken (EEXIST)
extern const int kErrorIsFolder;      // a folder where a file is expected (EISDIR)
extern const int kErrorRefusedLink;   // a link where a file is expected (ELOOP)
extern const int kErrorDiskFull;      // no room left on the device (ENOSPC)
extern const int kErrorDevice;        // the device failed (EIO)
extern const int kErrorReadOnly;      // a read-only file system (EROFS)
extern const int kErrorAccessDenied;  // no permission (EACCES)
extern const int kErrorBusy;          // held by someone else (EBUSY; a sharing violation)
extern const int kErrorNotEmpty;      // a folder that still holds entries (ENOTEMPTY)
extern const int kErrorNotSupported;  // not possible here (ENOTSUP)
extern const int kErrorInvalid;       // an argument the system refuses (EINVAL)

// What a code from lastError() means, whichever of the system's codes for it was given.
bool isNotFound(int error);     // no such file (on Windows also: no such folder on its way)
bool isExisting(int error);     // the name is taken
bool isRefusedLink(int error);  // a link (reparse point) where a file was expected
bool isOutOfSpace(int error);   // the disk is full, over quota, or cannot take the size
// The system's own text for an error code ("No such file or directory").
std::string errorText(int error);

// Whether files carry permission bits that the system enforces for other users (POSIX).
// Where it does not (Windows), FileInfo::permissions only tells a read-only file from a
// writable one, and owner-only files are made so by their access control list.
bool filePermissionsAreEnforced();

// Whether a file name may hold '\' (POSIX file systems); on Windows it always separates.
bool namesMayHoldBackslashes();

// A read without a size limit.
inline constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();

using FileTime = std::chrono::system_clock::time_point;

// Marks a path whose text after it is a Linux path to be used as it stands.
inline constexpr std::string_view kVerbatimPrefix = "\\\\?\\";

// The Linux spelling of `path`: separators and repeated separators folded, or for a
// verbatim path the text after the prefix. No look at the disk. Fed back to the seam,
// the result reads any '\' in it as a separator again.
std::string normalizePath(std::string_view path);

// The path of the entry `name` in `folder`, with `name` one component whatever it holds.
// Empty (a path that names nothing) for "", "." and "..", and for a name with '/'.
std::string pathInFolder(std::string_view folder, std::string_view name);

// The last component of a path as the seam reads it: the whole listed name of a path
// from pathInFolder or FileInfo::path.
std::string fileNameOf(std::string_view path);

// normalizePath, then each component that does not exist as spelled is replaced by an
// existing entry of the same name in another letter case, where there is one.
// Components below the first one that exists in no spelling stay as given.
std::string resolvePath(std::string_view path);

// Case-insensitive match of a name against a pattern with '*' and '?'.
bool wildcardMatch(std::string_view pattern, std::string_view name);

struct FileInfo {
  std::string name;  // the entry's own name, as stored on disk
  std::string path;  // folder + "/" + name, resolved; see pathInFolder
  bool isDirectory = false;  // also for a link to a folder
  bool isLink = false;       // the entry is a symbolic link; size and times are its target's
  unsigned permissions = 0;  // permission bits, as chmod takes them (Windows: 0666, or
                             // 0444 for a read-only file; 0777 for a folder)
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
// Whether the file at `path` can be read without a sharing violation, i.e. no other
// program still holds it open for writing. Windows answers by opening it for reading
// with read sharing only; on POSIX, where opening never conflicts, the answer is yes. A
// file that is missing or cannot be opened for another reason is not held either.
bool noWriterHolds(std::string_view path);

enum class OpenMode {
  kCreateAlways,   // create or truncate
  kCreateNew,      // fail when the file exists
  kCreateNewOwnerOnly,  // kCreateNew, readable and writable by its owner only from the
                        // open on (for files that hold a secret)
  kOpenExisting,   // fail when missing
  kOpenAlways,     // create when missing, never truncate
  kAppend,         // kOpenAlways, writes go to the end
};

// Who may read a file written whole.
enum class FileAccess {
  kAsBefore,   // an existing file keeps its permissions; a new one gets the usual ones
  kOwnerOnly,  // read and write for the owner only from the moment the file is created:
               // no other user can open it even before the first byte is written (where
               // the file system keeps permissions; callers check when it matters)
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

  bool isOpen() const { return handle_ != -1; }
  bool write(std::string_view data);
  // Reads up to `maxBytes` from the current position.
  std::optional<std::string> read(std::size_t maxBytes);
  bool setLength(std::uint64_t length);
  std::optional<std::uint64_t> size() const;
  // Waits until what was written is on the disk.
  bool sync();
  // Permission bits, as chmod takes them. On Windows only the owner's write bit counts:
  // without it the file becomes read-only.
  bool setPermissions(unsigned mode);
  void close();

  // Every later write asks `gate` first; a gate already set is asked after it. How a test
  // file system makes writes fail the way a full or broken disk would.
  void addWriteGate(WriteGate gate);

 private:
  // Writes all of `data`, past any gate.
  bool writeAll(std::string_view data);

  // A file descriptor on Linux, a HANDLE on Windows; -1 when closed.
  explicit File(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = -1;
  WriteGate gate_;
};

// Whole file, or its first `maxBytes` bytes. A file that holds more than `sizeLimit`
// bytes, judged on the opened file before anything is read, is refused unread
// (kFileTooLarge).
std::optional<std::string> readFile(std::string_view path,
                                    std::size_t maxBytes = std::numeric_limits<std::size_t>::max(),
                                    std::uint64_t sizeLimit = kNoSizeLimit);

// Writes a whole file so that a reader never sees it cut or mixed: `data` goes to a new
// file beside it, which is synced and then renamed over the old one. On any failure the
// old file stays as it was and the new one is removed. A file that exists keeps its
// name (in its letter case) and its permissions unless `access` says otherwise; the new
// file is created owner-only when `access` asks for it or the old file was owner-only.
// Refuses (kErrorRefusedLink) to replace a symbolic link.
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
// Owner-only permissions, for files that hold a secret (Windows: an access control list
// that grants the current user alone, inherited from nothing).
bool restrictToOwner(std::string_view path);

std::string currentDirectory();
bool setCurrentDirectory(std::string_view path);

// The system error code of the last failed call of this thread made through this seam
// (errno on Linux, GetLastError on Windows), or one of the seam's own codes above.
int lastError();

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_FILES_H_
