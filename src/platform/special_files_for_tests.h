// Things of the file system that only some systems have, made for tests that check how
// the program meets them. Each answers false where the system has no such thing, and the
// test skips with the reason.
#ifndef KESTAVO_PLATFORM_SPECIAL_FILES_FOR_TESTS_H_
#define KESTAVO_PLATFORM_SPECIAL_FILES_FOR_TESTS_H_

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#endif

#include <string>
#include <utility>

namespace kestavo::platform::testing {

// A named pipe (FIFO) at `path`. Windows folders cannot hold one.
inline bool makeNamedPipe(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  return ::mkfifo(path.c_str(), 0644) == 0;
#endif
}

// A folder made read-only for everyone, root included, by a read-only bind mount of
// itself; undone when it goes. Needs the right to mount (root on Linux); Windows has no
// such mount, and a read-only attribute on a folder does not stop writes into it.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string folder) : folder_(std::move(folder)) {
#ifndef _WIN32
    if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    mounted_ = true;
    readOnly_ = ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                        nullptr) == 0;
#endif
  }
  ~ReadOnlyFolder() {
#ifndef _WIN32
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
#endif
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  bool readOnly() const { return readOnly_; }

 private:
  std::string folder_;
  bool mounted_ = false;
  bool readOnly_ = false;
};

}  // namespace kestavo::platform::testing

#endif  // KESTAVO_PLATFORM_SPECIAL_FILES_FOR_TESTS_H_
