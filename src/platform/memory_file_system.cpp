/*
 * Implements the FileSystem seam over one std::map from lower-cased rooted path to Entry, guarded
 * by mutex_. Each public method locks mutex_ once and then works through the unlocked helpers
 * find, parentError, store and infoOf, so those helpers may only run with the lock held and must
 * not call a locking method, as std::mutex is not recursive. The root is never stored: find("/")
 * returns null, and the methods that care test the key "/" themselves. Entries are added only
 * where parentError finds a folder, folders go only when empty, and moves carry a folder's
 * contents along, so each stored entry's parent folder exists.
 */
#include "platform/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/file_error.h"
#include "platform/text.h"

namespace kestavo::platform {
namespace {

constexpr std::string_view kRoot = "/";

// The normalized path, starting at the root and without a trailing separator.
std::string rooted(std::string_view path) {
  std::string normalized = normalizePath(path);
  // Worked: "data\press\" normalizes to "data/press/", gains a leading '/' here and loses the
  // trailing one below, giving "/data/press"; an empty path becomes the root "/".
  if (normalized.empty() || normalized.front() != '/') normalized.insert(0, 1, '/');
  while (normalized.size() > 1 && normalized.back() == '/') normalized.pop_back();
  return normalized;
}

// Case is folded after normalizing, so "\DATA\Press" and "/data/press" share the key
// "/data/press".
std::string keyOf(std::string_view path) { return toLower(rooted(path)); }

// Cuts at the last '/': "/data/press" gives "/data", and "/data", whose only '/' is at 0, gives
// the root.
std::string parentOf(const std::string& key) {
  const std::size_t slash = key.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string(kRoot) : key.substr(0, slash);
}

// The text after the last '/'; empty for the root "/".
std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// True only for keys strictly inside `folderKey`: "/data/press/job.csv" is below "/data/press",
// but "/data/press.txt" is not, because the character after the prefix must be '/'. The size check
// rules out the folder itself.
bool isBelow(const std::string& key, const std::string& folderKey) {
  return key.size() > folderKey.size() + 1 && key.compare(0, folderKey.size(), folderKey) == 0 &&
         key[folderKey.size()] == '/';
}

}  // namespace

// The root is implicit, so an empty map is a file system holding only the root.
void MemoryFileSystem::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

// Takes no lock itself: makeDirectory locks for each step, and holding mutex_ here would deadlock
// on it. Worked: "/data/press" tries "/data", then "/data/press", skipping steps for which
// directoryExists is true; a path of just "/" returns true at once.
bool MemoryFileSystem::makeDirectories(std::string_view path) {
  const std::string full = rooted(path);
  for (std::size_t slash = full.find('/', 1);; slash = full.find('/', slash + 1)) {
    const std::string step = slash == std::string::npos ? full : full.substr(0, slash);
    if (step != kRoot && !directoryExists(step) && !makeDirectory(step)) return false;
    if (slash == std::string::npos) return true;
  }
}

// Needs mutex_ held; the pointer stays valid until that entry is erased, since std::map insertions
// do not move elements.
MemoryFileSystem::Entry* MemoryFileSystem::find(const std::string& key) {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

// Checks only the immediate parent; because each stored entry's parent folder exists, the levels
// above it exist too.
int MemoryFileSystem::parentError(const std::string& key) {
  const std::string parent = parentOf(key);
  if (parent == kRoot) return 0;
  const Entry* folder = find(parent);
  if (folder == nullptr) return kErrorNotFound;
  return folder->isDirectory ? 0 : kErrorNotAFolder;
}

// Rebuilds the path from the folder part, trailing '/' included, and the name; for the root, whose
// name is empty, pathInFolder returns an empty path, which fileInfo replaces.
FileInfo MemoryFileSystem::infoOf(const Entry& entry) const {
  FileInfo info;
  info.name = nameOf(entry.path);
  info.path = pathInFolder(detail::asVerbatim(entry.path.substr(0, entry.path.rfind('/') + 1)),
                           info.name);
  info.isDirectory = entry.isDirectory;
  info.permissions = entry.permissions;
  info.size = entry.bytes.size();
  info.writeTime = entry.writeTime;
  info.creationTime = entry.creationTime;
  return info;
}

std::vector<FileInfo> MemoryFileSystem::findFiles(std::string_view pattern) {
  std::lock_guard lock(mutex_);
  const std::string full = rooted(pattern);
  const std::size_t slash = full.rfind('/');
  const std::string folderKey = toLower(slash == 0 ? std::string(kRoot) : full.substr(0, slash));
  const std::string namePattern = full.substr(slash + 1);
  std::vector<FileInfo> found;
  // A missing folder, or a file in its place, gives an empty list and records no error.
  if (folderKey != kRoot) {
    const Entry* folder = find(folderKey);
    if (folder == nullptr || !folder->isDirectory) return found;
  }
  // Scans every entry and keeps those whose parent key is the folder, so deeper entries are left
  // out.
  for (const auto& [key, entry] : entries_) {
    if (parentOf(key) == folderKey && wildcardMatch(namePattern, nameOf(entry.path))) {
      found.push_back(infoOf(entry));
    }
  }
  // Names in one folder differ even ignoring case, since such names would share a key, so this
  // order is total.
  std::sort(found.begin(), found.end(), [](const FileInfo& a, const FileInfo& b) {
    return toLower(a.name) < toLower(b.name);
  });
  return found;
}

std::optional<FileInfo> MemoryFileSystem::fileInfo(std::string_view path) {
  std::lock_guard lock(mutex_);
  const std::string key = keyOf(path);
  // The root has no Entry, so one is made here; infoOf gives it an empty path because its name is
  // empty, so the path is set to "/" afterwards.
  if (key == kRoot) {
    Entry root;
    root.path = std::string(kRoot);
    root.isDirectory = true;
    FileInfo info = infoOf(root);
    info.path = root.path;
    return info;
  }
  const Entry* entry = find(key);
  if (entry == nullptr) {
    detail::fail(kErrorNotFound);
    return std::nullopt;
  }
  return infoOf(*entry);
}

std::optional<File> MemoryFileSystem::openFile(std::string_view, OpenMode) {
  detail::fail(kErrorNotSupported);
  return std::nullopt;
}

std::optional<std::string> MemoryFileSystem::readFile(std::string_view path,
                                                      std::size_t maxBytes,
                                                      std::uint64_t sizeLimit) {
  std::lock_guard lock(mutex_);
  const std::string key = keyOf(path);
  const Entry* entry = find(key);
  // For the root find returns null, so the error there is kErrorIsFolder rather than
  // kErrorNotFound.
  if (entry == nullptr || entry->isDirectory || key == kRoot) {
    detail::fail(entry == nullptr && key != kRoot ? kErrorNotFound : kErrorIsFolder);
    return std::nullopt;
  }
  // sizeLimit refuses the whole file while maxBytes only shortens it: a 6-byte file with sizeLimit
  // 5 fails, and with maxBytes 3 returns its first 3 bytes.
  if (entry->bytes.size() > sizeLimit) {
    detail::fail(kFileTooLarge);
    return std::nullopt;
  }
  return entry->bytes.substr(0, std::min(maxBytes, entry->bytes.size()));
}

// Caller holds mutex_. Checks run root, then parent, then a folder in place, so writing under a
// missing folder reports kErrorNotFound first.
bool MemoryFileSystem::store(std::string_view path, std::string bytes,
                             std::optional<unsigned> permissions) {
  const std::string key = keyOf(path);
  if (key == kRoot) return detail::fail(kErrorIsFolder);
  if (const int error = parentError(key)) return detail::fail(error);
  const FileTime now = std::chrono::system_clock::now();
  Entry* entry = find(key);
  if (entry == nullptr) {
    Entry made;
    // Only a new entry takes the spelling of `path`; an existing one keeps its name and creation
    // time, so writing "job.csv" over "Job.CSV" still lists as "Job.CSV".
    made.path = rooted(path);
    made.creationTime = now;
    entry = &entries_.emplace(key, std::move(made)).first->second;
  } else if (entry->isDirectory) {
    return detail::fail(kErrorIsFolder);
  }
  entry->bytes = std::move(bytes);
  // Without new permissions an existing file keeps its own and a new one keeps Entry's default
  // 0644.
  if (permissions) entry->permissions = *permissions;
  entry->writeTime = now;
  return true;
}

bool MemoryFileSystem::writeFile(std::string_view path, std::string_view data,
                                 FileAccess access) {
  std::lock_guard lock(mutex_);
  // kOwnerOnly sets 0600; any other access leaves permissions as store finds them.
  return store(path, std::string(data),
               access == FileAccess::kOwnerOnly ? std::optional<unsigned>(0600) : std::nullopt);
}

// Reads and stores under one lock, so no other call writes between the two. A missing file starts
// empty; a folder also yields empty bytes here, and store then fails with kErrorIsFolder.
bool MemoryFileSystem::appendFile(std::string_view path, std::string_view data) {
  std::lock_guard lock(mutex_);
  const Entry* entry = find(keyOf(path));
  std::string bytes = entry != nullptr && !entry->isDirectory ? entry->bytes : std::string();
  bytes.append(data);
  return store(path, std::move(bytes), std::nullopt);
}

// `source` points into the map while store runs; std::map insertions do not move elements, and
// store receives its bytes as a copy made before it changes anything.
bool MemoryFileSystem::copyFile(std::string_view from, std::string_view to, bool overwrite) {
  std::lock_guard lock(mutex_);
  const Entry* source = find(keyOf(from));
  if (source == nullptr) return detail::fail(kErrorNotFound);
  if (source->isDirectory) return detail::fail(kErrorIsFolder);
  // The target is found ignoring case, so "OLD.txt" counts as taken when "Old.txt" exists.
  if (!overwrite && find(keyOf(to)) != nullptr) return detail::fail(kErrorExists);
  return store(to, source->bytes, source->permissions);
}

// Moves a file, or a folder with everything below it. A target key that exists fails, which
// includes a new name differing only in case, since both spellings share one key.
bool MemoryFileSystem::moveFile(std::string_view from, std::string_view to) {
  std::lock_guard lock(mutex_);
  const std::string fromKey = keyOf(from);
  const std::string toKey = keyOf(to);
  if (find(fromKey) == nullptr) return detail::fail(kErrorNotFound);
  if (fromKey == toKey || find(toKey) != nullptr) return detail::fail(kErrorExists);
  // Refuses moving a folder below itself, such as "/data" to "/data/x".
  if (isBelow(toKey, fromKey)) return detail::fail(kErrorInvalid);
  if (const int error = parentError(toKey)) return detail::fail(error);
  const std::string toPath = rooted(to);
  // Moved entries are collected and inserted only after the scan, so the loop never meets an entry
  // it has just added.
  std::vector<std::pair<std::string, Entry>> moved;
  for (auto at = entries_.begin(); at != entries_.end();) {
    if (at->first == fromKey || isBelow(at->first, fromKey)) {
      Entry entry = std::move(at->second);
      // The tail past the old folder's length keeps its spelling behind the new folder spelling:
      // from "/data/press" to "/data/Moved", "/data/press/job.csv" becomes "/data/Moved/job.csv"
      // under the key "/data/moved/job.csv".
      entry.path = toPath + entry.path.substr(std::min(entry.path.size(), fromKey.size()));
      moved.emplace_back(toKey + at->first.substr(fromKey.size()), std::move(entry));
      at = entries_.erase(at);
    } else {
      ++at;
    }
  }
  for (auto& [key, entry] : moved) entries_.emplace(std::move(key), std::move(entry));
  return true;
}

// Unlike moveFile, an existing target file is overwritten; a target with the same key does nothing
// and succeeds, so the spelling is not changed.
bool MemoryFileSystem::replaceFile(std::string_view from, std::string_view to) {
  std::lock_guard lock(mutex_);
  const std::string fromKey = keyOf(from);
  const Entry* source = find(fromKey);
  if (source == nullptr) return detail::fail(kErrorNotFound);
  if (source->isDirectory) return detail::fail(kErrorIsFolder);
  const std::string toKey = keyOf(to);
  if (fromKey == toKey) return true;
  const Entry* target = find(toKey);
  if (target != nullptr && target->isDirectory) return detail::fail(kErrorIsFolder);
  if (const int error = parentError(toKey)) return detail::fail(error);
  // A copy, taken before the erase below removes the entry `source` points to.
  Entry entry = *source;
  // A file replaced keeps the name it had.
  entry.path = target != nullptr ? target->path : rooted(to);
  entries_.erase(fromKey);
  entries_[toKey] = std::move(entry);
  return true;
}

bool MemoryFileSystem::deleteFile(std::string_view path) {
  std::lock_guard lock(mutex_);
  const std::string key = keyOf(path);
  const Entry* entry = find(key);
  // The root has no entry, so it is told apart here and reported as a folder.
  if (entry == nullptr) return detail::fail(key == kRoot ? kErrorIsFolder : kErrorNotFound);
  // Folders go only through removeDirectory, which requires them empty.
  if (entry->isDirectory) return detail::fail(kErrorIsFolder);
  entries_.erase(key);
  return true;
}

bool MemoryFileSystem::makeDirectory(std::string_view path) {
  std::lock_guard lock(mutex_);
  const std::string key = keyOf(path);
  // The root and any existing entry, file or folder, count as existing.
  if (key == kRoot || find(key) != nullptr) return detail::fail(kErrorExists);
  if (const int error = parentError(key)) return detail::fail(error);
  Entry folder;
  folder.path = rooted(path);
  folder.isDirectory = true;
  folder.permissions = 0755;
  folder.writeTime = folder.creationTime = std::chrono::system_clock::now();
  entries_.emplace(key, std::move(folder));
  return true;
}

bool MemoryFileSystem::removeDirectory(std::string_view path) {
  std::lock_guard lock(mutex_);
  const std::string key = keyOf(path);
  if (key == kRoot) return detail::fail(kErrorBusy);
  const Entry* entry = find(key);
  if (entry == nullptr) return detail::fail(kErrorNotFound);
  if (!entry->isDirectory) return detail::fail(kErrorNotAFolder);
  // Keys with the prefix "key/" sort together, and any key between "key/" and one of them has that
  // prefix too, so the first key at or after "key/" decides. Starting at `key` would not do:
  // "/data/press.txt" sorts between "/data/press" and "/data/press/job.csv", since '.' is below
  // '/'.
  const auto firstBelow = entries_.lower_bound(key + "/");
  if (firstBelow != entries_.end() && isBelow(firstBelow->first, key)) {
    return detail::fail(kErrorNotEmpty);
  }
  entries_.erase(key);
  return true;
}

// Works on files and folders alike; the root, having no entry, fails with kErrorNotFound.
bool MemoryFileSystem::restrictToOwner(std::string_view path) {
  std::lock_guard lock(mutex_);
  Entry* entry = find(keyOf(path));
  if (entry == nullptr) return detail::fail(kErrorNotFound);
  entry->permissions = 0600;
  return true;
}

// Forwards to platform::lastError; this object keeps no error of its own.
int MemoryFileSystem::lastError() { return platform::lastError(); }

}  // namespace kestavo::platform
