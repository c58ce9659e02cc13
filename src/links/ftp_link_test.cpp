/*
 * Tests the FTP link and its address and folder helpers against a local test FTP server that SetUp
 * starts for each link test, with an "in" folder for uploads and an "out" folder for the readback.
 * Each link test builds an FtpLink whose settings callback returns the fixture's current settings,
 * so a test changes the settings (TLS mode, password) before open(). Results are checked in the
 * server's home folder, the activity log file and the captured console output.
 */
#include "links/ftp_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ftp_server_for_tests.h"
#include "platform/clock.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::links {
namespace {

namespace fs = std::filesystem;
using tests::FtpServerForTests;

// Binary mode, so the CR LF pairs and the zero byte of kBinary come back unchanged and compare
// equal.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Parent folders are made first, so a test can write straight into the server's "out" folder or a
// nested "sub" folder of a job.
void writeText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Line ends, a zero byte and high bytes: an ASCII-mode transfer would change them.
constexpr char kBinaryBytes[] = "line\r\nnext\n\0\xff\xfe end";
// The length comes from sizeof, not from a C-string search, because the literal holds a zero byte:
// 19 bytes minus the terminator gives 18, the zero at index 11 included.
const std::string kBinary(kBinaryBytes, sizeof kBinaryBytes - 1);

// Each case pairs an address with the host and port expected, or with a null host when the address
// must be refused.
TEST(FtpAddressTest, TakesThePortFromTheAddressAndDefaultsTo21) {
  struct Case {
    const char* address;
    const char* host;  // null: refused
    int port;
  };
  // A bare "fd00::5" is taken whole as an IPv6 host and bracketed with port 21, not split at a
  // colon. A user part, a path, an empty port and ports 0 or 65536 are all refused.
  const Case cases[] = {
      {"ftp.example", "ftp.example", 21},
      {" ftp.example:2121 ", "ftp.example", 2121},
      {"10.0.0.5:21", "10.0.0.5", 21},
      {"[fd00::5]:2121", "[fd00::5]", 2121},
      {"fd00::5", "[fd00::5]", 21},
      {"", nullptr, 0},
      {"ftp.example:", nullptr, 0},
      {"ftp.example:0", nullptr, 0},
      {"ftp.example:65536", nullptr, 0},
      {"ftp.example:21x", nullptr, 0},
      {"user@ftp.example", nullptr, 0},
      {"ftp.example/in", nullptr, 0},
  };
  for (const Case& c : cases) {
    const std::optional<FtpAddress> address = parseFtpAddress(c.address);
    if (c.host == nullptr) {
      EXPECT_FALSE(address) << c.address;
      continue;
    }
    // ASSERT rather than EXPECT, so that a refused address ends the test before address-> is read.
    ASSERT_TRUE(address) << c.address;
    EXPECT_EQ(address->host, c.host) << c.address;
    EXPECT_EQ(address->port, c.port) << c.address;
  }
}

// Leading, trailing and doubled separators yield no empty components; a lone separator yields
// none, which means the login folder.
TEST(FtpAddressTest, ServerFoldersTakeEitherSeparator) {
  EXPECT_EQ(remoteFolderComponents("\\in\\press 1\\"),
            (std::vector<std::string>{"in", "press 1"}));
  EXPECT_EQ(remoteFolderComponents("out//x"), (std::vector<std::string>{"out", "x"}));
  EXPECT_TRUE(remoteFolderComponents("\\").empty());
}

class FtpLinkTest : public ::testing::Test {
 protected:
  // The server must be running before its home folders can be made. The log goes to a file in the
  // temp folder so that logText() can read it.
  void SetUp() override {
    ASSERT_TRUE(FtpServerForTests::available())
        << "python3-pyftpdlib is missing: scripts/install-deps installs it";
    ASSERT_TRUE(server.start()) << server.errors();
    fs::create_directories(server.home() + "/in");
    fs::create_directories(server.home() + "/out");
    activityLog.setEnabled(true);
    activityLog.setLogFile(temp / "kestavo.log");
    // The send folder is written with a backslash and the readback folder without one, so both
    // separators are exercised. TLS stays at its default, kTry.
    settings = {server.address(), FtpServerForTests::kUser, FtpServerForTests::kPassword,
                "\\in", "out"};
  }

  std::unique_ptr<FtpLink> link(platform::FileSystem& files = platform::realFileSystem()) {
    FtpLinkContext context{activityLog, clock, files, [this] { return settings; },
                           [this](std::string_view text) { consoleOutput += text; }};
    // Short, so that the stalling server costs the test a second.
    context.stallTimeout = std::chrono::milliseconds(1000);
    return std::make_unique<FtpLink>(std::move(context));
  }

  std::string logText() { return readText(temp / "kestavo.log"); }

  FtpServerForTests server;
  platform::TempFolderForTests temp;
  platform::RealClock clock;
  log::ActivityLog activityLog{clock};
  FtpSettings settings;
  std::string consoleOutput;
};

// plates.bin carries kBinary, so a transfer in ASCII mode would show here. The "sub" folder must
// reach the server neither as a folder nor as its file.
TEST_F(FtpLinkTest, AJobFolderGoesUpFileByFileWithoutItsSubFolders) {
  const std::string preset = temp / "preset";
  writeText(preset + "/job.xml", "<job/>");
  writeText(preset + "/plates.bin", kBinary);
  writeText(preset + "/sub/hidden.txt", "not mine");
  auto ftp = link();
  ASSERT_TRUE(ftp->open()) << logText();

  EXPECT_TRUE(ftp->putFolder(preset)) << logText();

  EXPECT_EQ(readText(server.home() + "/in/job.xml"), "<job/>");
  EXPECT_EQ(readText(server.home() + "/in/plates.bin"), kBinary);
  EXPECT_FALSE(fs::exists(server.home() + "/in/hidden.txt"));
  EXPECT_FALSE(fs::exists(server.home() + "/in/sub"));
}

TEST_F(FtpLinkTest, OneFileGoesUpUnderItsNameUnchanged) {
  writeText(temp / "console.ppf", kBinary);
  auto ftp = link();
  ASSERT_TRUE(ftp->open());

  EXPECT_TRUE(ftp->putFile(temp / "console.ppf", "console.ppf")) << logText();

  EXPECT_EQ(readText(server.home() + "/in/console.ppf"), kBinary);
  // The first entry of "in" must carry exactly the remote name that was given.
  EXPECT_EQ(fs::directory_iterator(server.home() + "/in")->path().filename(), "console.ppf");
}

// The test server offers no TLS: "try" and "off" use it in the clear, "require" sends it
// neither the login nor a file, and says why.
TEST_F(FtpLinkTest, ATlsRequiringLinkSendsNothingToAServerWithoutTls) {
  writeText(temp / "console.ppf", kBinary);
  // The uploaded file is removed after each mode, so the absence checked for kRequire can only
  // come from that link.
  for (const platform::FtpTls tls : {platform::FtpTls::kOff, platform::FtpTls::kTry}) {
    settings.tls = tls;
    auto ftp = link();
    EXPECT_TRUE(ftp->open()) << logText();
    EXPECT_TRUE(ftp->putFile(temp / "console.ppf", "console.ppf")) << logText();
    fs::remove(server.home() + "/in/console.ppf");
  }

  settings.tls = platform::FtpTls::kRequire;
  auto ftp = link();
  EXPECT_FALSE(ftp->open());
  EXPECT_FALSE(ftp->putFile(temp / "console.ppf", "console.ppf"));
  EXPECT_FALSE(fs::exists(server.home() + "/in/console.ppf"));
  // The reason is the system's (a server that refused TLS, or a system without FTP over
  // TLS); either way the log says that nothing went out.
  const std::string text = logText();
  // Both the failed login and the refused upload must give a line that names TLS and says that
  // nothing was sent. Each line is taken from its start up to its newline.
  for (const char* start : {"ftp not connected:", "ftp upload failed:console.ppf: "}) {
    const std::size_t at = text.find(start);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(line.find("TLS"), std::string::npos) << text;
    EXPECT_NE(line.find("nothing was sent"), std::string::npos) << text;
  }
}

// "try" keeps working with a console's server that has no TLS, but says once per Start, in
// the log and as the link's warning, that the password went in clear; "off" was chosen
// knowingly and says nothing.
TEST_F(FtpLinkTest, APasswordSentInClearWithTryIsToldOncePerStart) {
  // The warning as the log writes it, with the "ftp: " prefix.
  const std::string told = std::string("ftp: ") + kFtpPasswordInClear;
  const auto timesTold = [&] {
    const std::string text = logText();
    std::size_t count = 0;
    // Each match restarts the search one character further on, so every occurrence is counted.
    for (std::size_t at = text.find(told); at != std::string::npos; at = text.find(told, at + 1)) {
      ++count;
    }
    return count;
  };
  writeText(temp / "console.ppf", kBinary);
  for (const auto& [tls, tells] : {std::pair{platform::FtpTls::kTry, true},
                                   std::pair{platform::FtpTls::kOff, false}}) {
    settings.tls = tls;
    // The log is deleted per mode, so the count starts from zero for each.
    fs::remove(temp / "kestavo.log");
    auto ftp = link();
    EXPECT_EQ(ftp->warning(), "");
    // Two Starts on the same link. With kTry the count equals the Start number (1, then 2): once
    // per Start, and not again when the link logs in after the server comes back.
    for (std::size_t start = 1; start <= 2; ++start) {
      ASSERT_TRUE(ftp->open()) << logText();
      EXPECT_TRUE(ftp->putFile(temp / "console.ppf", "console.ppf")) << logText();
      // The server went away and came back: the link logs in again, and says nothing new.
      server.stop();
      EXPECT_FALSE(ftp->putFile(temp / "console.ppf", "console.ppf"));
      ASSERT_TRUE(server.start()) << server.errors();
      EXPECT_TRUE(ftp->putFile(temp / "console.ppf", "console.ppf")) << logText();
      EXPECT_EQ(ftp->warning(), tells ? kFtpPasswordInClear : "");
      EXPECT_EQ(timesTold(), tells ? start : 0u) << logText();
    }
  }
}

// What the console leaves for Solvane; its bytes arrive as they are.
const std::string kInkKeys =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<JDF DescriptiveName=\"Job 7\">\r\n"
    "<InkZoneProfile Separation=\"Cyan\" ZoneSettingsX=\"0.1 0.2\"/>\r\n</JDF>\r\n";

TEST_F(FtpLinkTest, TheReadbackInCapitalsIsFetchedAndThenRemovedFromTheServer) {
  writeText(server.home() + "/out/INKKEYS.XML", kInkKeys);
  writeText(server.home() + "/out/other.xml", "stays");
  auto ftp = link();
  ASSERT_TRUE(ftp->open());

  // The local path is joined with a backslash, yet the file must be found at temp / "inkkeys.xml".
  EXPECT_EQ(ftp->fetchInkKeys(temp.path() + "\\inkkeys.xml"), FtpLink::Fetch::kFetched)
      << logText();

  EXPECT_EQ(readText(temp / "inkkeys.xml"), kInkKeys);
  EXPECT_FALSE(fs::exists(server.home() + "/out/INKKEYS.XML")) << logText();
  EXPECT_TRUE(fs::exists(server.home() + "/out/other.xml"));
  // The server's copy was removed, so a second look finds nothing to fetch.
  EXPECT_EQ(ftp->fetchInkKeys(temp / "inkkeys.xml"), FtpLink::Fetch::kNone);
}

TEST_F(FtpLinkTest, AReadbackThatCannotBeStoredStaysOnTheServer) {
  writeText(server.home() + "/out/inkkeys.xml", kInkKeys);
  platform::FaultInjectingFileSystem files;
  // With the file system failing the store, the fetch must fail, leave no local file and keep the
  // server's copy.
  files.fillDisk(0);
  auto ftp = link(files);
  ASSERT_TRUE(ftp->open());

  EXPECT_EQ(ftp->fetchInkKeys(temp / "inkkeys.xml"), FtpLink::Fetch::kFailed);

  EXPECT_EQ(readText(server.home() + "/out/inkkeys.xml"), kInkKeys);
  EXPECT_FALSE(fs::exists(temp / "inkkeys.xml"));
  EXPECT_NE(logText().find("ftp download not stored"), std::string::npos);
}

// The console may still be writing it, or a transfer broke off: the server's copy stays
// until it is whole, and the cut one is told once.
TEST_F(FtpLinkTest, AReadbackCutShortIsNeitherStoredNorRemovedUntilItIsWhole) {
  activityLog.setStatusFile(temp / "statusKestavo.xml");
  // Everything before "</JDF>", so the document is not whole.
  const std::string cut = kInkKeys.substr(0, kInkKeys.find("</JDF>"));
  writeText(server.home() + "/out/inkkeys.xml", cut);
  auto ftp = link();
  ASSERT_TRUE(ftp->open());

  // Both looks fail, yet the log must hold the incomplete readback only once: its first and last
  // matches fall at the same place.
  for (int look = 0; look < 2; ++look) {
    EXPECT_EQ(ftp->fetchInkKeys(temp / "inkkeys.xml"), FtpLink::Fetch::kFailed);
  }
  EXPECT_FALSE(fs::exists(temp / "inkkeys.xml"));
  EXPECT_EQ(readText(server.home() + "/out/inkkeys.xml"), cut);
  const std::string told = "ftp readback incomplete: inkkeys.xml is not a whole document (" +
                           std::to_string(cut.size()) + " bytes), left on the server";
  const std::string log = logText();
  EXPECT_NE(log.find(told), std::string::npos) << log;
  EXPECT_EQ(log.find(told), log.rfind(told)) << "told once";
  // The incomplete readback also marks the status file's transfer result as "not transfered".
  EXPECT_NE(readText(temp / "statusKestavo.xml").find("not transfered"), std::string::npos);

  // Once the server holds the whole document, the same link fetches it.
  writeText(server.home() + "/out/inkkeys.xml", kInkKeys);
  EXPECT_EQ(ftp->fetchInkKeys(temp / "inkkeys.xml"), FtpLink::Fetch::kFetched) << logText();
  EXPECT_EQ(readText(temp / "inkkeys.xml"), kInkKeys);
}

TEST_F(FtpLinkTest, AWrongPasswordIsRefusedWithoutTheWrongPasswordShownAnywhere) {
  settings.password = "Wrong-Secret-42";
  writeText(temp / "console.ppf", "x");
  auto ftp = link();

  EXPECT_FALSE(ftp->open());
  EXPECT_FALSE(ftp->putFile(temp / "console.ppf", "console.ppf"));

  // rfind from position 0 matches only at the very start, so the console output must begin with
  // "ERROR!  ".
  EXPECT_EQ(consoleOutput.rfind("ERROR!  ", 0), 0u) << consoleOutput;
  EXPECT_NE(logText().find("ftp not connected:"), std::string::npos);
  EXPECT_NE(logText().find("ftp upload failed:console.ppf"), std::string::npos);
  // Neither the wrong password nor the server's real one may appear in the console output or in
  // the log.
  for (const std::string& text : {consoleOutput, logText()}) {
    EXPECT_EQ(text.find("Wrong-Secret-42"), std::string::npos) << text;
    EXPECT_EQ(text.find(FtpServerForTests::kPassword), std::string::npos) << text;
  }
}

TEST_F(FtpLinkTest, AServerThatWentAwayIsUsedAgainOnceItIsBack) {
  writeText(temp / "first.ppf", "1");
  auto ftp = link();
  ASSERT_TRUE(ftp->open());
  ASSERT_TRUE(ftp->putFile(temp / "first.ppf", "first.ppf"));

  server.stop();
  // With the server stopped the upload fails and is logged under its remote name.
  EXPECT_FALSE(ftp->putFile(temp / "first.ppf", "second.ppf"));
  EXPECT_NE(logText().find("ftp upload failed:second.ppf: "), std::string::npos) << logText();

  ASSERT_TRUE(server.start()) << server.errors();
  // After the restart, the same link reaches the server again with no new open().
  EXPECT_TRUE(ftp->putFile(temp / "first.ppf", "third.ppf")) << logText();
  EXPECT_TRUE(fs::exists(server.home() + "/in/third.ppf"));
}

TEST_F(FtpLinkTest, AServerThatHangsMidTransferIsGivenUpAndUsedAgainLater) {
  writeText(temp / "console.ppf", kBinary);
  writeText(server.home() + "/out/inkkeys.xml", "keys");
  auto ftp = link();
  ASSERT_TRUE(ftp->open());

  // The stalled server makes both directions fail, and the readback stays on the server.
  server.stallTransfers(true);
  EXPECT_FALSE(ftp->putFile(temp / "console.ppf", "console.ppf"));
  EXPECT_EQ(ftp->fetchInkKeys(temp / "inkkeys.xml"), FtpLink::Fetch::kFailed);
  EXPECT_TRUE(fs::exists(server.home() + "/out/inkkeys.xml"));
  // The log names the stall and its bound, not what libcurl left in its error buffer.
  const std::string text = logText();
  // The ") " before each message anchors it after the log's own prefix. "1 s" comes from the 1000
  // ms stallTimeout.
  EXPECT_NE(text.find(") ftp upload stalled: no data for 1 s (console.ppf)"), std::string::npos)
      << text;
  EXPECT_NE(text.find(") ftp download stalled: no data for 1 s (inkkeys.xml)"), std::string::npos)
      << text;
  // The text of libcurl's error buffer must not reach the log.
  EXPECT_EQ(text.find("inet_ntop"), std::string::npos) << text;
  server.stallTransfers(false);

  // Once transfers flow again, the next upload arrives whole.
  EXPECT_TRUE(ftp->putFile(temp / "console.ppf", "console.ppf")) << logText();
  EXPECT_EQ(readText(server.home() + "/in/console.ppf"), kBinary);
}

TEST_F(FtpLinkTest, AJobFolderStopsAtTheFirstUploadThatStalls) {
  const std::string preset = temp / "preset";
  for (const char* name : {"a.bin", "b.bin", "c.bin"}) writeText(preset + "/" + name, name);
  auto ftp = link();
  ASSERT_TRUE(ftp->open());

  server.stallTransfers(true);
  // Three files, but the stall of the first ends the call.
  EXPECT_FALSE(ftp->putFolder(preset));
  server.stallTransfers(false);

  // One stall, not one for each file; the next attempt takes the whole folder.
  std::size_t stalls = 0;
  const std::string text = logText();
  for (std::size_t at = text.find("ftp upload stalled: "); at != std::string::npos;
       at = text.find("ftp upload stalled: ", at + 1)) {
    ++stalls;
  }
  // Exactly one stall is logged, and no file is logged as uploaded.
  EXPECT_EQ(stalls, 1u) << text;
  EXPECT_EQ(text.find("ftp uploaded:"), std::string::npos) << text;
  // The next attempt sends all three files, each holding its own name as its content.
  EXPECT_TRUE(ftp->putFolder(preset)) << logText();
  for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
    EXPECT_EQ(readText(server.home() + "/in/" + name), name);
  }
}

}  // namespace
}  // namespace kestavo::links
