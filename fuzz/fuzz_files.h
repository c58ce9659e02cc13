// The files a fuzzed reader takes by path, held in memory (platform::MemoryFileSystem):
// an input costs no disk traffic, and nothing an input wrote outlives it once the next
// one clears the folder. Paths are below a lower-case folder, since readers that derive
// folders from a path may lower-case it.
#ifndef KESTAVO_FUZZ_FUZZ_FILES_H_
#define KESTAVO_FUZZ_FUZZ_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/memory_file_system.h"

namespace kestavo::fuzz {

class FuzzFiles {
 public:
  // The process's files, emptied: no input sees what an earlier one left behind.
  static FuzzFiles& fresh() {
    static FuzzFiles files;
    files.files_.clear();
    files.files_.makeDirectories(files.folder_);
    return files;
  }

  platform::FileSystem& system() { return files_; }
  const std::string& path() const { return folder_; }
  std::string operator/(std::string_view relative) const {
    return folder_ + "/" + std::string(relative);
  }
  // Makes the folder `relative` (and the ones above it) below the fuzz folder.
  std::string folder(std::string_view relative) {
    const std::string made = *this / relative;
    files_.makeDirectories(made);
    return made;
  }
  // Writes `bytes` to `relative` below the folder, replacing what was there.
  std::string write(std::string_view relative, std::string_view bytes) {
    const std::string file = *this / relative;
    files_.writeFile(file, bytes);
    return file;
  }

 private:
  FuzzFiles() = default;

  platform::MemoryFileSystem files_;
  std::string folder_ = "/fuzz";
};

// The input's leading bytes that pick options; taking one past the end answers 0.
class InputBytes {
 public:
  InputBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t take() { return used_ < size_ ? data_[used_++] : 0; }
  // What is left once the option bytes are taken.
  std::string_view rest() const {
    return used_ < size_ ? std::string_view(reinterpret_cast<const char*>(data_) + used_,
                                            size_ - used_)
                         : std::string_view();
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

}  // namespace kestavo::fuzz

#endif  // KESTAVO_FUZZ_FUZZ_FILES_H_
