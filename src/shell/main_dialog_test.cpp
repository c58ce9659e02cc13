/*
 * Exercises MainDialog through its public handlers and accessors. Each test builds a started
 * dialog with dialogFor, which uses the fixture's temporary folder tree, ManualClock and
 * RecordingObserver. FakeLink stands in for any press link and counts how often the dialog opens
 * and closes it. The tests then check timers, the ticker, link opens and closes, the status file,
 * the connection texts, which folders start() clears, the per-day log files, saveSettings and the
 * event loop's handling of a throwing handler. The dialog holds a reference to the fixture's
 * `configuration`, so a change on either side is seen by both.
 */
#include "shell/main_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/tcp_socket.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::shell {
namespace {

// Keeps every text in arrival order, so a test can check the last one, the whole sequence, or how
// many came.
class RecordingObserver : public StateObserver {
 public:
  void statusText(std::string_view text) override { states.emplace_back(text); }
  void connectionText(std::string_view text) override { connections.emplace_back(text); }
  std::vector<std::string> states;
  std::vector<std::string> connections;
};

// A press link whose open() succeeds only when it was built with `connects` true. It counts calls
// so a test can tell whether the dialog touched it at all.
class FakeLink : public links::PressLink {
 public:
  explicit FakeLink(bool connects) : connects_(connects) {}
  // Every attempt is counted, including one that fails; afterwards the link is open only if it
  // connects.
  bool open() override {
    ++opens;
    open_ = connects_;
    return open_;
  }
  // Each call is counted, even on a link that never opened. StopClosesACardLinkThatIsNotConnected
  // relies on this.
  void close() override {
    ++closes;
    open_ = false;
  }
  bool isOpen() const override { return open_; }
  int opens = 0;
  int closes = 0;

 private:
  bool connects_;
  bool open_ = false;
};

class MainDialogTest : public ::testing::Test {
 protected:
  // appDataPath is given with backslashes, while the folders are made with slashes. The log-file
  // test later reads its files under the slash form, so the dialog must treat both separators as
  // the same folder.
  void SetUp() override {
    folders.documentsPath = temp.path();
    folders.appPath = temp.path() + "/Press7/Kestavo";
    folders.appDataPath = temp.path() + "\\Olvar\\press7\\Kestavo";
    platform::makeDirectory(temp.path() + "/Olvar");
    platform::makeDirectory(temp.path() + "/Olvar/press7");
    platform::makeDirectory(temp.path() + "/Olvar/press7/Kestavo");
    platform::makeDirectory(temp.path() + "/commands");
  }

  // Returns a started dialog. Anything a test sets on `configuration` before this call is what
  // start() sees, because the dialog keeps a reference to that same object.
  std::unique_ptr<MainDialog> dialogFor(const std::string& format) {
    configuration.PRESS_FORMAT = format;
    auto dialog = std::make_unique<MainDialog>(folders, configuration, clock, observer);
    dialog->start();
    // The settings files of the installation set the press format again; the tests
    // choose it themselves.
    dialog->configuration().PRESS_FORMAT = format;
    return dialog;
  }

  // Reads statusKestavo.xml from the commands folder that the shared configuration names, or ""
  // when it cannot be read. OtherFormatsOnlySwitchTheTimerAndTheTexts uses "" to mean no status
  // file was written.
  std::string statusFile() {
    return platform::readFile(configuration.PATH_COMMANDSDIR + "\\statusKestavo.xml")
        .value_or("");
  }

  platform::TempFolderForTests temp;
  WorkingFolders folders;
  config::Configuration configuration;
  platform::ManualClock clock;
  RecordingObserver observer;
};

// Without AUTOSTART, start() reports "Stopped" exactly once and sets no cycle timer.
TEST_F(MainDialogTest, StartsStoppedWithoutAutostart) {
  auto dialog = dialogFor("Hamada");
  EXPECT_FALSE(dialog->running());
  EXPECT_EQ(observer.states, std::vector<std::string>{"Stopped"});
  EXPECT_FALSE(dialog->loop().hasTimer(MainDialog::kCycleTimer));
}

// "Diskora v2" runs the ticker as well as the cycle timer. A second Start must not add a second
// timer or ticker. A second Stop, with neither left, must still end with the "Stopped" text.
TEST_F(MainDialogTest, StartTwiceKeepsOneTimerAndOneTicker) {
  auto dialog = dialogFor("Diskora v2");
  dialog->onStart();
  dialog->onStart();
  EXPECT_TRUE(dialog->running());
  EXPECT_TRUE(dialog->loop().hasTimer(MainDialog::kCycleTimer));
  EXPECT_TRUE(dialog->tickerRunning());
  dialog->onStop();
  EXPECT_FALSE(dialog->tickerRunning());
  EXPECT_FALSE(dialog->loop().hasTimer(MainDialog::kCycleTimer));
  dialog->onStop();  // no ticker any more: nothing to fail
  EXPECT_EQ(observer.states.back(), "Stopped");
}

// A format that opens no press link sends no connection text and leaves no status file behind.
TEST_F(MainDialogTest, OtherFormatsOnlySwitchTheTimerAndTheTexts) {
  auto dialog = dialogFor("Komori (pq4)");
  dialog->onStart();
  dialog->onStop();
  EXPECT_TRUE(observer.connections.empty());
  EXPECT_EQ(statusFile(), "");
}

// Each case uses a fresh dialog, but the observer is shared by the fixture, so its connection
// texts are cleared first. Stop always writes "not connected". The link is closed only when it had
// opened, hence 1 or 0 closes.
TEST_F(MainDialogTest, FtpLinkStateReachesTheStatusFileAndTheConnectionText) {
  struct Case {
    bool connects;
    const char* status;
    const char* text;
  };
  for (const Case& c : {Case{true, "Transfer=\"connected\"", "connected"},
                        Case{false, "Transfer=\"not connected\"", "Not connected"}}) {
    observer.connections.clear();
    auto dialog = dialogFor("TarnMix");
    FakeLink ftp(c.connects);
    // Only the ftp member is set; the serial board and both cards stay null.
    dialog->setPressLinks(PressLinks{nullptr, nullptr, nullptr, &ftp});
    dialog->onStart();
    EXPECT_NE(statusFile().find(c.status), std::string::npos) << statusFile();
    EXPECT_EQ(observer.connections.back(), c.text);
    dialog->onStop();
    EXPECT_NE(statusFile().find("Transfer=\"not connected\""), std::string::npos);
    EXPECT_EQ(ftp.closes, c.connects ? 1 : 0);
  }
}

// With USE_2_CARDS "OFF", only the front card opens. After switching to "ON", a second Start opens
// the back card. Quit then closes each card exactly once, although Start ran twice, and leaves the
// status file saying "not connected".
TEST_F(MainDialogTest, CardLinksFollowTheSecondCardSetting) {
  auto dialog = dialogFor("TarnCard,TarnStrip, Diskora");
  FakeLink front(true), back(true);
  dialog->setPressLinks(PressLinks{nullptr, &front, &back, nullptr});
  dialog->configuration().USE_2_CARDS = "OFF";
  dialog->onStart();
  EXPECT_EQ(front.opens, 1);
  EXPECT_EQ(back.opens, 0);
  dialog->configuration().USE_2_CARDS = "ON";
  dialog->onStart();
  EXPECT_EQ(back.opens, 1);
  dialog->onQuit();
  EXPECT_EQ(front.closes, 1);
  EXPECT_EQ(back.closes, 1);
  EXPECT_NE(statusFile().find("Transfer=\"not connected\""), std::string::npos);
}

// A card that is not connected may still be retried by its link: Stop closes it all the
// same, so that nothing reconnects behind the operator's back.
TEST_F(MainDialogTest, StopClosesACardLinkThatIsNotConnected) {
  // The front card never connects, yet Stop closes it once.
  auto dialog = dialogFor("TarnCard,TarnStrip, Diskora");
  FakeLink front(false);
  dialog->setPressLinks(PressLinks{nullptr, &front, nullptr, nullptr});
  dialog->onStart();
  dialog->onStop();
  EXPECT_EQ(front.closes, 1);
}

// The connect message is answered only for the card format, and only while the cards
// are not connected.
TEST_F(MainDialogTest, ConnectMessageConnectsTheCards) {
  // Binding to port 0 gives a free port. Closing the listener right away leaves that port with
  // nothing listening, so a connect to it fails.
  platform::TcpListener closed;
  ASSERT_TRUE(closed.listen("127.0.0.1", 0));
  const int port = closed.port();
  closed.close();

  // A format other than the card format ignores the message and sends no connection text.
  auto other = dialogFor("Hamada");
  other->onConnectCards();
  EXPECT_TRUE(observer.connections.empty());

  auto dialog = dialogFor("TarnCard,TarnStrip, Diskora");
  dialog->configuration().IP_ADDRESS = "127.0.0.1";
  dialog->configuration().IP_PORT = port;
  // Nothing listens on `port`, so the only text is "Connection failed".
  dialog->onConnectCards();
  EXPECT_EQ(observer.connections, std::vector<std::string>{"Connection failed"});

  platform::TcpListener card;
  ASSERT_TRUE(card.listen("127.0.0.1", 0));
  dialog->configuration().IP_PORT = card.port();
  // With a listener on the port, the card connects. The next message, sent while the card is
  // connected, adds no text, which is why the count stays at 2.
  dialog->onConnectCards();
  EXPECT_EQ(observer.connections.back(), "Connection OK");
  dialog->onConnectCards();
  EXPECT_EQ(observer.connections.size(), 2u);
  // Quit closes the card: the connection text says what the status file says.
  dialog->onQuit();
  EXPECT_NE(statusFile().find("Transfer=\"not connected\""), std::string::npos);
  EXPECT_EQ(observer.connections.back(), "Not connected");
  EXPECT_EQ(dialog->linkState().condition(), links::LinkCondition::kNotConnected);
}

TEST_F(MainDialogTest, SerialBoardConnectionText) {
  auto dialog = dialogFor("SerBoard Strip");
  FakeLink board(false);
  dialog->setPressLinks(PressLinks{&board, nullptr, nullptr, nullptr});
  dialog->onStart();
  EXPECT_EQ(observer.connections.back(), "Not connected");
  // An empty PressLinks replaces the board, so the second Start finds only null links.
  dialog->setPressLinks(PressLinks{});
  dialog->onStart();  // no board at all counts as one that does not connect
  EXPECT_EQ(observer.connections.back(), "Not connected");
}

// No press folders are configured, so start() fills in the DATA_PRESS_CONSOLE default in both the
// settings and the main window's copies, and creates the folders. With DELETE_INPUT_PRESS_FOLDER
// set, only that folder's file is removed; the file beside it in the parent folder stays.
TEST_F(MainDialogTest, WithoutConfiguredPressFoldersTheDefaultFoldersAreUsedAndCleared) {
  configuration.DELETE_INPUT_PRESS_FOLDER = true;
  const std::string beside = temp.path() + "/Olvar/press7/beside.txt";
  ASSERT_TRUE(platform::writeFile(beside, "x"));
  const std::string old = temp.path() + "/Olvar/press7/DATA_PRESS_CONSOLE/old.CSV";
  platform::makeDirectory(temp.path() + "/Olvar/press7/DATA_PRESS_CONSOLE");
  ASSERT_TRUE(platform::writeFile(old, "x"));

  auto dialog = dialogFor("Hamada");
  // `used` is the fixture's own configuration object, seen through the dialog.
  const config::Configuration& used = dialog->configuration();
  EXPECT_EQ(used.PATH_INPUTPRESSDIR, dialog->mainWindow().PATH_INPUTPRESSDIR);
  EXPECT_EQ(used.PATH_INPUTPRESSPRESETDIR, dialog->mainWindow().PATH_INPUTPRESSPRESETDIR);
  EXPECT_TRUE(platform::directoryExists(used.PATH_INPUTPRESSDIR));
  EXPECT_TRUE(platform::directoryExists(used.PATH_INPUTPRESSPRESETDIR));
  // The same folder, whatever letter case the system shows it in.
  std::error_code error;
  // std::filesystem::equivalent compares the folders on disk, so slash direction and letter case
  // in the stored path make no difference. The error text explains a missing path.
  EXPECT_TRUE(std::filesystem::equivalent(platform::resolvePath(used.PATH_INPUTPRESSDIR),
                                          temp.path() + "/Olvar/press7/DATA_PRESS_CONSOLE", error))
      << used.PATH_INPUTPRESSDIR << ": " << error.message();
  EXPECT_FALSE(platform::fileExists(old));
  EXPECT_TRUE(platform::fileExists(beside));
}

// Kestavo.cfg naming a folder proves nothing: at start only a folder in the installation's
// tree or one that Solvane's settings name is emptied; any other is logged and left.
TEST_F(MainDialogTest, AtStartOnlyFoldersKestavoMayEmptyAreCleared) {
  // Solvane's config.cfg names its input folder. The dialog then counts temp/solvane/in as a
  // folder Solvane's settings name, so it is one that Kestavo may empty.
  ASSERT_TRUE(platform::writeFile(temp.path() + "/Olvar/press7/config.cfg",
                                  "KSV INPUT PATH=\\solvane\\in$;"));
  const std::string home = temp.path() + "/home";
  ASSERT_TRUE(platform::makeDirectory(home));
  ASSERT_TRUE(platform::writeFile(home + "/.bashrc", "keep"));
  const std::string solvaneIn = temp.path() + "/solvane/in";
  ASSERT_TRUE(platform::makeDirectory(temp.path() + "/solvane"));
  ASSERT_TRUE(platform::makeDirectory(solvaneIn));
  ASSERT_TRUE(platform::writeFile(solvaneIn + "/old.CSV", "x"));
  configuration.LOG_ENABLED = "ON";
  configuration.DELETE_INPUT_PRESS_FOLDER = true;
  configuration.PATH_INPUTPRESSDIR = solvaneIn;
  // The preset folder is the home folder written as `home + "/."`. It lies outside the
  // installation's tree and is not named by Solvane's settings. The log line must quote it exactly
  // as configured.
  configuration.PATH_INPUTPRESSPRESETDIR = home + "/.";

  auto dialog = dialogFor("Hamada");

  EXPECT_FALSE(platform::fileExists(solvaneIn + "/old.CSV"));
  EXPECT_EQ(platform::readFile(home + "/.bashrc"), "keep");
  EXPECT_NE(platform::readFile(dialog->activityLog().logFile()).value_or("").find(
                "folder not cleared, not one Kestavo may empty:" + home + "/."),
            std::string::npos);
}

// A run of months must not grow one file: each local day gets its own, named by the
// time it was opened, and a line goes to the file of the day it was written on.
TEST_F(MainDialogTest, EachLocalDayOfARunWritesItsOwnLogFile) {
  configuration.LOG_ENABLED = "ON";
  // The first log file is opened at 23:59:30 on 2026-12-14. Its expected name,
  // 20261214_235930.log, repeats that moment.
  clock.set(platform::utcTimePoint(2026, 12, 14, 23, 59, 30));
  auto dialog = dialogFor("Hamada");
  struct Step {
    std::chrono::system_clock::time_point when;
    const char* line;
    const char* file;
  };
  // 23:59:59 is still the same day, so its line goes to the first file. 00:00:02 starts a new day
  // and a file named by that moment. 13:00 reuses that file. 00:00:00 on the 16th opens a third
  // file.
  const Step steps[] = {
      {platform::utcTimePoint(2026, 12, 14, 23, 59, 59), "last of the day", "20261214_235930.log"},
      {platform::utcTimePoint(2026, 12, 15, 0, 0, 2), "first of the day", "20261215_000002.log"},
      {platform::utcTimePoint(2026, 12, 15, 13, 0, 0), "afternoon", "20261215_000002.log"},
      {platform::utcTimePoint(2026, 12, 16, 0, 0, 0), "next day", "20261216_000000.log"},
  };
  for (const Step& step : steps) {
    clock.set(step.when);
    dialog->activityLog().writeLine(step.line);
    const std::string file = temp.path() + "/Olvar/press7/Kestavo/Log/" + step.file;
    EXPECT_NE(platform::readFile(file).value_or("").find(step.line), std::string::npos)
        << step.line << " not in " << step.file;
  }
  // Cross-check: each line appears in no other step's file. Steps that share a file are skipped,
  // since their lines are meant to be together.
  for (const Step& step : steps) {
    for (const Step& other : steps) {
      if (std::string(other.file) == step.file) continue;
      const std::string file = temp.path() + "/Olvar/press7/Kestavo/Log/" + other.file;
      EXPECT_EQ(platform::readFile(file).value_or("").find(step.line), std::string::npos)
          << step.line << " also in " << other.file;
    }
  }
}

// A folder that holds the settings of Kestavo or Solvane, or lies above them, is never
// emptied at start, however Kestavo.cfg names it and whichever root it lies in.
TEST_F(MainDialogTest, AtStartAFolderHoldingSettingsIsNeverCleared) {
  // Solvane's input folder is the whole documents folder: a root above everything.
  ASSERT_TRUE(platform::writeFile(temp.path() + "/Olvar/press7/config.cfg",
                                  "KSV INPUT PATH=\\$;"));
  // The data folder in slash form. The files written here and below are settings files that must
  // survive every case.
  const std::string data = temp.path() + "/Olvar/press7/Kestavo";
  ASSERT_TRUE(platform::writeFile(data + "/Kestavo.cfg", "<table>\r\n</table>"));
  ASSERT_TRUE(platform::writeFile(data + "/AppVersion_10.txt", "10"));
  ASSERT_TRUE(platform::writeFile(temp.path() + "/Olvar/press7/pressconnection.xml", "<Press/>"));
  ASSERT_TRUE(platform::makeDirectory(temp.path() + "/other"));
  ASSERT_TRUE(platform::writeFile(temp.path() + "/other/machines.cfg", "MACHINE NUMBER =1$;"));
  ASSERT_TRUE(platform::makeDirectory(temp.path() + "/console"));
  ASSERT_TRUE(platform::writeFile(temp.path() + "/console/old.CSV", "x"));
  struct Case {
    std::string folder;
    std::string kept;  // a file in it that must stay
  };
  // The same settings folders spelt in different ways: exact, with a trailing slash, with
  // backslashes and another letter case, as the parent, as a ".." path to the parent, and as the
  // grandparent. The last case is a separate folder that holds a machines.cfg.
  const Case cases[] = {
      {data, data + "/Kestavo.cfg"},
      {data + "/", data + "/AppVersion_10.txt"},
      {temp.path() + "\\OLVAR\\press7\\kestavo", data + "/Kestavo.cfg"},
      {temp.path() + "/Olvar/press7", temp.path() + "/Olvar/press7/config.cfg"},
      {temp.path() + "/Olvar/press7/Kestavo/..", temp.path() + "/Olvar/press7/pressconnection.xml"},
      {temp.path() + "/Olvar", temp.path() + "/Olvar/press7/config.cfg"},
      {temp.path() + "/other", temp.path() + "/other/machines.cfg"},
  };
  for (const Case& c : cases) {
    // The configuration is reset for each case, because the dialog keeps a reference to this one
    // object and the previous case's start() changed it.
    configuration = {};
    configuration.LOG_ENABLED = "ON";
    configuration.DELETE_INPUT_PRESS_FOLDER = true;
    configuration.PATH_INPUTPRESSDIR = c.folder;
    // The preset folder is an ordinary folder. Each case also proves that refusing one folder does
    // not stop the other folder from being cleared in the same start.
    configuration.PATH_INPUTPRESSPRESETDIR = temp.path() + "/console";
    // Written again each case, because the previous case's start() deleted it.
    ASSERT_TRUE(platform::writeFile(temp.path() + "/console/old.CSV", "x"));

    auto dialog = dialogFor("Hamada");

    EXPECT_TRUE(platform::fileExists(c.kept)) << c.folder;
    EXPECT_FALSE(platform::fileExists(temp.path() + "/console/old.CSV")) << c.folder;
    EXPECT_NE(platform::readFile(dialog->activityLog().logFile()).value_or("").find(
                  "folder not cleared, it holds the settings of Kestavo or Solvane:" + c.folder),
              std::string::npos)
        << c.folder;
  }
}

TEST_F(MainDialogTest, SaveSettingsWritesTheFileReadsSolvanesSettingsAgainAndStartsANewLog) {
  configuration.LOG_ENABLED = "ON";
  // Points the settings file into the data folder, so saveSettings has a writable place for it.
  configuration.configPath = temp.path() + "/Olvar/press7/Kestavo/Kestavo.cfg";
  auto dialog = dialogFor("Hamada");
  const std::string firstLog = dialog->activityLog().logFile();
  ASSERT_FALSE(firstLog.empty());

  // config.cfg is changed after start(). The new preset path can only reach PATH_PRESETDIR if
  // saveSettings reads it again.
  ASSERT_TRUE(platform::writeFile(temp.path() + "/Olvar/press7/config.cfg",
                                  "KSV PRESET PATH=\\elsewhere\\preset$;"));
  // Log files are named by local time to the second. Advancing two seconds makes the new log
  // file's name differ from the first.
  clock.advance(std::chrono::seconds(2));
  config::Configuration values = dialog->configuration();
  values.SYNC_DELAY = 42;
  // An empty HOST_ADDRESS ends up as kDefaultFtpServer in the main window's copy, and AUTOSTART
  // true ends up as autostart 1.
  values.HOST_ADDRESS = "";
  values.AUTOSTART = true;
  EXPECT_EQ(dialog->saveSettings(values), "Configuration saved");

  const config::Configuration& saved = dialog->configuration();
  EXPECT_EQ(saved.SYNC_DELAY, 42);
  EXPECT_EQ(saved.PATH_PRESETDIR, temp.path() + "\\elsewhere\\preset");
  EXPECT_EQ(platform::readFile(saved.configPath), saved.fileText());
  EXPECT_EQ(dialog->mainWindow().HOST_ADDRESS, config::kDefaultFtpServer);
  EXPECT_EQ(dialog->mainWindow().autostart, 1);
  EXPECT_NE(dialog->activityLog().logFile(), firstLog);

  // A file that cannot be written says so; the values are in use all the same.
  values.SYNC_DELAY = 43;
  // A folder that does not exist makes the write of Kestavo.cfg fail, while the values are still
  // taken over.
  dialog->configuration().configPath = temp.path() + "/no such folder/Kestavo.cfg";
  EXPECT_EQ(dialog->saveSettings(values),
            "Configuration not saved: Kestavo.cfg could not be written");
  EXPECT_EQ(dialog->configuration().SYNC_DELAY, 43);
  EXPECT_NE(platform::readFile(dialog->activityLog().logFile()).value_or("").find(
                "INVALID_HANDLE_VALUE"),
            std::string::npos);
}

// What a handler threw reaches the log with the handler's name, together with the lines
// it had held back, and the loop runs the next handler.
TEST_F(MainDialogTest, AHandlerThatThrowsIsLoggedAsAnInternalErrorAndTheLoopGoesOn) {
  configuration.LOG_ENABLED = "ON";
  auto dialog = dialogFor("Hamada");
  std::FILE* alerts = std::tmpfile();
  ASSERT_NE(alerts, nullptr);
  // Alerts go to a temporary file rather than to the console.
  dialog->activityLog().setAlertStream(alerts);
  platform::EventLoop& loop = dialog->loop();
  // The handler holds log lines, writes one, then throws. The name passed to post() must appear in
  // the logged internal error.
  loop.post([&] {
    dialog->activityLog().holdLines();
    dialog->activityLog().writeLine("job read");
    throw std::runtime_error("std::bad_alloc");
  }, "command cycle");
  bool nextRan = false;
  // The second handler quits the loop, so run() returns only if the loop went on after the throw.
  loop.post([&] {
    nextRan = true;
    loop.quit();
  });
  loop.run();
  std::fclose(alerts);
  EXPECT_TRUE(nextRan);
  const std::string log = platform::readFile(dialog->activityLog().logFile()).value_or("");
  const std::size_t held = log.find(") job read");
  const std::size_t error = log.find(") internal error: std::bad_alloc (command cycle)");
  EXPECT_NE(held, std::string::npos) << log;
  EXPECT_NE(error, std::string::npos) << log;
  // The held line must come before the error line, showing the held lines are flushed first.
  EXPECT_LT(held, error) << log;
}

// While running, changing the press format refuses the whole save, so SYNC_DELAY keeps its old
// value too. After Stop, the same values are saved.
TEST_F(MainDialogTest, SaveSettingsRefusesANewPressFormatWhileRunning) {
  configuration.configPath = temp.path() + "/Olvar/press7/Kestavo/Kestavo.cfg";
  auto dialog = dialogFor("Hamada");
  dialog->onStart();
  ASSERT_TRUE(dialog->running());
  config::Configuration values = dialog->configuration();
  values.PRESS_FORMAT = "Perretta";
  values.SYNC_DELAY = 42;
  // rfind with position 0 checks that the text starts with the refusal message.
  EXPECT_EQ(dialog->saveSettings(values).rfind("Configuration not saved: stop the connector", 0),
            0u);
  EXPECT_EQ(dialog->configuration().PRESS_FORMAT, "Hamada");
  EXPECT_NE(dialog->configuration().SYNC_DELAY, 42);

  dialog->onStop();
  EXPECT_EQ(dialog->saveSettings(values), "Configuration saved");
  EXPECT_EQ(dialog->configuration().PRESS_FORMAT, "Perretta");
}

// The second card is what USE_2_CARDS means, not how it is spelt: "off" for "OFF" opens
// no other link, "ON" would.
TEST_F(MainDialogTest, SaveSettingsRefusesASecondCardWhileRunning) {
  configuration.configPath = temp.path() + "/Olvar/press7/Kestavo/Kestavo.cfg";
  auto dialog = dialogFor("TarnCard,TarnStrip, Diskora");
  dialog->configuration().USE_2_CARDS = "OFF";
  dialog->onStart();
  ASSERT_TRUE(dialog->running());
  config::Configuration values = dialog->configuration();
  // "off" means the same as the running "OFF", so the save goes through and the new spelling is
  // kept.
  values.USE_2_CARDS = "off";
  EXPECT_EQ(dialog->saveSettings(values), "Configuration saved");
  values.USE_2_CARDS = "ON";
  EXPECT_EQ(dialog->saveSettings(values).rfind("Configuration not saved: stop the connector", 0),
            0u);
  EXPECT_EQ(dialog->configuration().USE_2_CARDS, "off");
}

// pressUnits comes only from the Units entry of pressconnection.xml. A missing file, no Units
// entry, or an empty one all give 4, whatever NO_UNITS says.
TEST_F(MainDialogTest, PressUnitsComeFromThePressDescriptionOnly) {
  struct Case {
    const char* pressConnection;  // nullptr: no file
    int noUnits;                  // NO_UNITS of Kestavo.cfg
    int pressUnits;
  };
  const Case cases[] = {
      {nullptr, 8, 4},
      {"<Press><Keys>20</Keys></Press>", 8, 4},
      {"<Press><Units></Units></Press>", 3, 4},
      {"<Press><Units>6</Units></Press>", 8, 6},
  };
  const std::string file = temp.path() + "/Olvar/press7/pressconnection.xml";
  for (const Case& c : cases) {
    // Deleted for each case, so the previous case's file never carries over.
    platform::deleteFile(file);
    if (c.pressConnection) {
      ASSERT_TRUE(platform::writeFile(file, c.pressConnection));
    }
    configuration.NO_UNITS = c.noUnits;
    auto dialog = dialogFor("Hamada");
    EXPECT_EQ(dialog->jobState().pressUnits, c.pressUnits)
        << (c.pressConnection ? c.pressConnection : "no file");
  }
}

}  // namespace
}  // namespace kestavo::shell
