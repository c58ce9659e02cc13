// A fresh folder under the system's temporary folder, removed with everything in it
// when the test ends. For tests of any unit that touches files.
#ifndef KESTAVO_PLATFORM_TEMP_FOLDER_FOR_TESTS_H_
#define KESTAVO_PLATFORM_TEMP_FOLDER_FOR_TESTS_H_

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace kestavo::platform {

class TempFolderForTests {
 public:
  TempFolderForTests() : TempFolderForTests(defaultBase()) {}
  // Below another folder, for tests that need a second file system.
  explicit TempFolderForTests(const std::string& base) {
    std::string templ = base + "/kestavo-test-XXXXXX";
    if (char* made = ::mkdtemp(templ.data())) path_ = made;
  }
  ~TempFolderForTests() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolderForTests(const TempFolderForTests&) = delete;
  TempFolderForTests& operator=(const TempFolderForTests&) = delete;

  const std::string& path() const { return path_; }
  // `relative` below the folder, joined with '/'.
  std::string operator/(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
  }

 private:
  static std::string defaultBase() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
  }
  std::string path_;
};

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_TEMP_FOLDER_FOR_TESTS_H_
