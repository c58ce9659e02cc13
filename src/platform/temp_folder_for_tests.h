// A fresh folder under the system's temporary folder, removed with everything in it
// when the test ends. For tests of any unit that touches files. Its path uses '/' as
// separator on every system ("C:/Users/.../Temp/kestavo-test-1a2b3c" on Windows).
#ifndef KESTAVO_PLATFORM_TEMP_FOLDER_FOR_TESTS_H_
#define KESTAVO_PLATFORM_TEMP_FOLDER_FOR_TESTS_H_

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace kestavo::platform {

class TempFolderForTests {
 public:
  TempFolderForTests() : TempFolderForTests(defaultBase()) {}
  // Below another folder, for tests that need a second file system.
  explicit TempFolderForTests(const std::string& base) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      std::string name = "kestavo-test-";
      for (int i = 0; i < 6; ++i) name.push_back(kDigits[random() % 36]);
      std::error_code error;
      const std::filesystem::path candidate = fromUtf8(base + "/" + name);
      // Made here, not found: a folder that exists already belongs to someone else.
      if (std::filesystem::create_directory(candidate, error) && !error) {
        path_ = toUtf8(candidate);
      }
    }
  }
  ~TempFolderForTests() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(fromUtf8(path_), ignored);
  }
  TempFolderForTests(const TempFolderForTests&) = delete;
  TempFolderForTests& operator=(const TempFolderForTests&) = delete;

  const std::string& path() const { return path_; }
  // `relative` below the folder, joined with '/'.
  std::string operator/(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
  }

 private:
  // Paths are UTF-8 text in the program; std::filesystem takes them as such only when
  // told (on Windows a narrow string means the ANSI code page).
  static std::filesystem::path fromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
  }
  static std::string toUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
  }
  // TMPDIR on Linux, the user's temporary folder (GetTempPathW) on Windows.
  static std::string defaultBase() {
    std::error_code error;
    std::string system = toUtf8(std::filesystem::temp_directory_path(error));
    if (error || system.empty()) return "/tmp";
    while (system.size() > 1 && system.back() == '/') system.pop_back();
    return system;
  }
  std::string path_;
};

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_TEMP_FOLDER_FOR_TESTS_H_
