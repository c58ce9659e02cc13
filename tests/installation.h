// A temporary installation of the built program (a copy of `cmake --install`'s layout)
// with a documents folder beside it, for end-to-end tests.
#ifndef KESTAVO_TESTS_INSTALLATION_H_
#define KESTAVO_TESTS_INSTALLATION_H_

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/temporary_folder.h"
#include "program_runner.h"

namespace kestavo::tests {

class Installation {
 public:
  // Installs into <temp>/<name> and makes <temp>/docs/Olvar/<lower-case name>/Kestavo.
  explicit Installation(const std::string& name = "Press7") {
    root_ = platform::makeTemporaryFolder("kestavo-e2e-").value_or("");
    prefix_ = root_ + "/" + name;
    // The build's installation, laid out once per test run by ctest (see CMakeLists.txt).
    std::error_code error;
    std::filesystem::copy(std::string(KESTAVO_BINARY_DIR) + "/e2e-installed", prefix_,
                          std::filesystem::copy_options::recursive, error);
    installed_ = !root_.empty() && !error;
    if (root_.empty()) return;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    documents_ = root_ + "/docs";
    installData_ = documents_ + "/Olvar/" + lower;
    appData_ = installData_ + "/Kestavo";
    std::filesystem::create_directories(appData_);
  }
  ~Installation() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  bool installed() const { return installed_; }
  std::string program() const { return executableName(prefix_ + "/Kestavo/kestavo"); }
  // What the tests start the program with: the console run, which prints the lines they
  // read (on Windows the program otherwise shows its notification-area icon instead).
  static std::vector<std::string> runArguments() { return {"--console"}; }
  std::string programFolder() const { return prefix_ + "/Kestavo"; }
  const std::string& root() const { return root_; }
  const std::string& documents() const { return documents_; }
  // <docs>/Olvar/<name>: Solvane's settings files.
  const std::string& installData() const { return installData_; }
  // <docs>/Olvar/<name>/Kestavo: Kestavo.cfg, Log, Temp.
  const std::string& appData() const { return appData_; }

  // Writes Kestavo.cfg with the given keys (in the file's own layout). The operator page
  // is off unless a test names a port: installations tested side by side would share one.
  void writeConfiguration(std::map<std::string, std::string> settings) const {
    settings.emplace("OPERATOR_PAGE_PORT", "0");
    std::string text = "<table>";
    for (const auto& [key, value] : settings) {
      text += "\r\n\t<" + key + ">" + value + "</" + key + ">";
    }
    text += "\r\n</table>";
    writeText(appData_ + "/Kestavo.cfg", text);
  }

  static void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  std::map<std::string, std::string> environment() const {
    return {{"KESTAVO_DOCUMENTS_DIR", documents_}, {"XDG_RUNTIME_DIR", root_}};
  }

 private:
  std::string root_;
  std::string prefix_;
  std::string documents_;
  std::string installData_;
  std::string appData_;
  bool installed_ = false;
};

}  // namespace kestavo::tests

#endif  // KESTAVO_TESTS_INSTALLATION_H_
