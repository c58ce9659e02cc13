// The FTP transfer with the installed program and a real FTP server on loopback: a job
// command puts its folder on the server and the console's "inkkeys.xml" comes back from
// it; a server that is down at Start is used once it is back; a wrong password leaves the
// job waiting and shows nowhere.
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "ftp_server_for_tests.h"
#include "running_installation.h"
#include "wait_for.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FtpTransfer : public RunningInstallation {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FtpServerForTests::available())
        << "python3-pyftpdlib is missing: scripts/install-deps installs it";
    RunningInstallation::SetUp();
    ASSERT_TRUE(server.start()) << server.errors();
    fs::create_directories(server.home() + "/in");
    fs::create_directories(server.home() + "/out");
  }

  void startOnServer(const std::string& password = FtpServerForTests::kPassword) {
    startProgram({{"PRESS_FORMAT", "TarnMix"},
                  {"HOST_ADDRESS", server.address()},
                  // Not the server's port: the address names the port that counts.
                  {"HOST_PORT", "2121"},
                  {"HOST_USER_NAME", FtpServerForTests::kUser},
                  {"HOST_USER_PASSWORD", password},
                  {"PATH_TOFTP", "\\in"},
                  {"PATH_FROMFTP", "out"}});
  }

  bool onServer(const std::string& path) { return fs::exists(server.home() + "/" + path); }

  FtpServerForTests server;
};

TEST_F(FtpTransfer, JobGoesToTheServerAndTheConsolesInkKeysComeBack) {
  startOnServer();
  ASSERT_TRUE(program->waitForOutput("connection: connected")) << program->output() << logText();

  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return status().find("successful transfered") != std::string::npos; },
                      10s))
      << logText();
  EXPECT_EQ(Installation::readText(server.home() + "/in/job.xml"), kDemoJob);

  Installation::writeText(server.home() + "/out/INKKEYS.XML", "<JDF/>");
  ASSERT_TRUE(waitFor([&] { return !onServer("out/INKKEYS.XML"); }, 10s)) << logText();
  EXPECT_EQ(Installation::readText(readback + "/inkkeys.xml"), "<JDF/>");
  EXPECT_EQ(logText().find(FtpServerForTests::kPassword), std::string::npos);
  EXPECT_EQ(program->output().find(FtpServerForTests::kPassword), std::string::npos);
}

TEST_F(FtpTransfer, AServerThatWasDownAtStartIsUsedOnceItIsBack) {
  server.stop();
  startOnServer();
  ASSERT_TRUE(program->waitForOutput("connection: Not connected")) << program->output();
  EXPECT_TRUE(program->waitForOutput("ERROR!  ")) << program->output();

  ASSERT_TRUE(server.start()) << server.errors();
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return onServer("in/job.xml"); }, 10s)) << logText();
  EXPECT_TRUE(waitFor([&] { return status().find("successful transfered") != std::string::npos; },
                      10s))
      << logText();
}

// An unattended connector heals by itself: the server dies while it takes the job and
// comes back; the job that stayed in the preset folder goes up without anyone pressing
// Start, and the program never left the Running state.
TEST_F(FtpTransfer, AServerKilledMidTransferGetsTheKeptJobOnceItIsBack) {
  startOnServer();
  ASSERT_TRUE(program->waitForOutput("connection: connected")) << program->output() << logText();
  server.stallTransfers(true);
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return server.transferHung(); }, 20s)) << logText();

  server.stop();
  server.stallTransfers(false);
  ASSERT_TRUE(server.start()) << server.errors();

  // The server makes the file before the bytes arrive: the whole job is the sign.
  ASSERT_TRUE(waitFor([&] { return Installation::readText(server.home() + "/in/job.xml") == kDemoJob; },
                      100s))
      << logText();
  EXPECT_TRUE(waitFor([&] { return status().find("successful transfered") != std::string::npos; },
                      10s))
      << logText();
  EXPECT_TRUE(waitFor([&] { return !fs::exists(preset + "/job.xml"); }, 10s));
  EXPECT_EQ(program->output().find("state: Stopped"), std::string::npos) << program->output();
}

TEST_F(FtpTransfer, AWrongPasswordKeepsTheJobAndIsShownNowhere) {
  startOnServer("Not-The-Password-77");
  ASSERT_TRUE(program->waitForOutput("connection: Not connected")) << program->output();

  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return status().find("not transfered") != std::string::npos; }, 30s))
      << logText();
  EXPECT_TRUE(fs::exists(preset + "/job.xml"));
  EXPECT_FALSE(onServer("in/job.xml"));
  EXPECT_TRUE(waitFor(
      [&] { return logText().find("ftp upload failed:job.xml: ") != std::string::npos; }, 30s))
      << logText();
  for (const std::string& text : {logText(), program->output(), program->errors()}) {
    EXPECT_EQ(text.find("Not-The-Password-77"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace kestavo::tests
