// A real FTP server for the tests: Debian's pyftpdlib run by tests/ftp_server.py on a free
// loopback port, with one user whose home is a temporary folder. It can be stopped and
// started again on the same port, and told to hang every transfer.
#ifndef KESTAVO_TESTS_FTP_SERVER_FOR_TESTS_H_
#define KESTAVO_TESTS_FTP_SERVER_FOR_TESTS_H_

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "platform/host_paths_for_tests.h"
#include "platform/temporary_folder.h"
#include "program_runner.h"

namespace kestavo::tests {

class FtpServerForTests {
 public:
  static constexpr const char* kUser = "press";
  static constexpr const char* kPassword = "s3cret-Pa55word";
  // Debian's interpreter, where the packaged server library lives.
  static constexpr const char* kPython = "/usr/bin/python3";

  FtpServerForTests() {
    root_ = platform::makeTemporaryFolder("kestavo-ftp-").value_or("");
    if (root_.empty()) return;
    home_ = root_ + "/home";
    std::filesystem::create_directories(home_);
  }
  ~FtpServerForTests() {
    stop();
    if (root_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Whether the server library is installed (scripts/install-deps installs it).
  static bool available() {
    return std::filesystem::exists(
        platform::testing::hostPath("/usr/lib/python3/dist-packages/pyftpdlib"));
  }

  // Starts the server (on the port it had before, after a stop); false when it does not
  // come up.
  bool start() {
    const std::string portFile = root_ + "/port";
    for (const std::string& file : {portFile, stopMarker(), endedMarker()}) {
      std::filesystem::remove(file);
    }
    server_ = std::make_unique<ProgramRunner>(
        platform::testing::hostPath(kPython), root_, std::map<std::string, std::string>{},
        std::vector<std::string>{machinePath(std::string(KESTAVO_SOURCE_DIR) + "/tests/ftp_server.py"),
                                 "--home", machinePath(home_), "--user", kUser,
                                 "--password", kPassword, "--port", std::to_string(port_),
                                 "--port-file", machinePath(portFile),
                                 "--stall-marker", machinePath(stallMarker()),
                                 "--stop-marker", machinePath(stopMarker()),
                                 "--ended-marker", machinePath(endedMarker())});
    if (!server_->start()) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      std::ifstream in(portFile);
      if (in >> port_ && port_ > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Ends the server as if it died: sessions cut, nothing said to them.
  void stop() {
    if (!server_) return;
    std::ofstream(stopMarker()) << "stop";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(endedMarker()) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    server_->kill();
    server_->waitForExit();
    server_.reset();
  }

  // While set, every upload and download hangs after the server has announced it.
  void stallTransfers(bool stall) {
    std::filesystem::remove(stallMarker() + ".hit");
    if (stall) {
      std::ofstream(stallMarker()) << "stall";
    } else {
      std::filesystem::remove(stallMarker());
    }
  }

  // Whether a transfer has hung since the stall was set.
  bool transferHung() const { return std::filesystem::exists(stallMarker() + ".hit"); }

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // The user's home folder on this machine: what the server shows as its root.
  const std::string& home() const { return home_; }
  std::string errors() { return server_ ? server_->errors() : std::string(); }

 private:
  std::string stallMarker() const { return root_ + "/stall"; }
  std::string stopMarker() const { return root_ + "/stop"; }
  std::string endedMarker() const { return root_ + "/ended"; }
  static std::string machinePath(const std::string& path) {
    return platform::testing::machinePathOf(path);
  }

  std::string root_;
  std::string home_;
  int port_ = 0;
  std::unique_ptr<ProgramRunner> server_;
};

}  // namespace kestavo::tests

#endif  // KESTAVO_TESTS_FTP_SERVER_FOR_TESTS_H_
