// A folder of this fuzzing process for the files a reader takes by path. Created on first
// use below the system's temporary folder with a lower-case name (readers that derive
// folders from it lower-case paths), and removed with everything in it when the process
// ends normally.
#ifndef KESTAVO_FUZZ_FUZZ_FOLDER_H_
#define KESTAVO_FUZZ_FUZZ_FOLDER_H_

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace kestavo::fuzz {

class FuzzFolder {
 public:
  static const FuzzFolder& instance() {
    static const FuzzFolder folder;
    return folder;
  }

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
  }

  // Writes `bytes` to `relative` below the folder, replacing what was there.
  std::string write(std::string_view relative, std::string_view bytes) const {
    std::string file = *this / relative;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

  // Empties the folder, so that no input sees files an earlier one left behind.
  void clear() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

 private:
  FuzzFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string root = base && *base ? base : "/tmp";
    path_ = root + "/kestavo-fuzz-" + std::to_string(::getpid());
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_, ignored);
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  std::string path_;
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

#endif  // KESTAVO_FUZZ_FUZZ_FOLDER_H_
