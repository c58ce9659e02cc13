/*
 * Tests OperatorRunOfDialog and OperatorPage against a real MainDialog whose loop runs on a thread
 * of its own, with its folders in a temporary folder and a manual clock. The fixture holds the
 * dialog's parts for each test: runLoop starts the loop, quitAndWait ends it through Quit and
 * joins it, and TearDown joins a loop thread a test left. The tests cover views, actions and saves
 * on the loop, the once-only log line of an odd zone record, a held loop that must not hold the
 * page, the three ways start() can go, and ending the page on the loop thread.
 */
#include "shell/operator_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <future>
#include <optional>
#include <thread>

#include "platform/environment_for_tests.h"
#include "platform/files.h"
#include "platform/files_for_tests.h"
#include "platform/journal_stream.h"
#include "platform/tcp_socket.h"
#include "platform/temp_folder_for_tests.h"
#include "web/access.h"
#include "web/page_client_for_tests.h"

namespace kestavo::shell {
namespace {

// Drops all texts; the tests read what was shown only through RememberingObserver.
class QuietObserver : public StateObserver {
 public:
  void statusText(std::string_view) override {}
  void connectionText(std::string_view) override {}
};

std::string wholeStream(std::FILE* stream) {
  // Flushes and rewinds first, so everything written to the tmpfile is read from its start.
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, stream) != nullptr) text += buffer;
  return text;
}

class OperatorPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data folder is made with its parents, since the token file and the configuration file go
    // there; configPath itself exists only after a save.
    folders.documentsPath = temp.path();
    folders.appPath = temp.path() + "/Press7/Kestavo";
    folders.appDataPath = temp.path() + "/Olvar/press7/Kestavo";
    platform::makeDirectory(temp.path() + "/Olvar");
    platform::makeDirectory(temp.path() + "/Olvar/press7");
    platform::makeDirectory(folders.appDataPath);
    configuration.configPath = folders.appDataPath + "/Kestavo.cfg";
  }

  // Runs the dialog's loop on a thread of its own, as the program's main thread does.
  void runLoop(MainDialog& dialog) {
    // Captures dialog by reference, so the dialog must outlive the thread; the thread is joined in
    // quitAndWait or TearDown.
    loopThread = std::thread([&dialog] { dialog.loop().run(); });
  }

  // Points the page at a loopback port that nothing listens on right now.
  bool pageOnAFreePort() {
    platform::TcpListener probe;
    // Port 0 lets the system pick a free port; the probe closes on return, leaving that port for
    // the page to bind.
    if (!probe.listen("127.0.0.1", 0)) return false;
    configuration.OPERATOR_PAGE_PORT = probe.port();
    return true;
  }

  // Quits as the window's Quit does, on the loop, and waits for the loop to end.
  void quitAndWait(MainDialog& dialog) {
    // Posted rather than sent, because Quit ends the loop; the join then waits for the loop to
    // finish.
    dialog.loop().post([&dialog] { dialog.onQuit(); });
    loopThread.join();
  }

  void TearDown() override {
    // Joins a loop thread that a test did not join itself.
    if (loopThread.joinable()) loopThread.join();
  }

  platform::TempFolderForTests temp;
  WorkingFolders folders;
  config::Configuration configuration;
  platform::ManualClock clock;
  QuietObserver quiet;
  RememberingObserver shown{quiet};
  std::thread loopThread;
};

TEST_F(OperatorPageTest, ViewsAndActionsRunOnTheLoopAndEndWithIt) {
  MainDialog dialog(folders, configuration, clock, shown);
  dialog.start();
  runLoop(dialog);
  // Made after the loop runs, so its first copy is taken on the loop thread.
  OperatorRunOfDialog run(dialog, shown);

  std::optional<web::RunView> view = run.view();
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->running);
  EXPECT_FALSE(view->timerOn);
  EXPECT_EQ(view->format, "Hamada");
  ASSERT_EQ(view->links.size(), 4u);
  // Link 0 is the card, and the default format does not start on it.
  EXPECT_EQ(view->links[0].state, "not used by the press format");

  ASSERT_EQ(run.act(web::Action::kStart), web::ActionAnswer::kDone);
  view = run.view();
  EXPECT_TRUE(view->running);
  EXPECT_TRUE(view->timerOn);

  // A refused change is not saved: there is no message and no configuration file, and the view
  // keeps the default SYNC_DELAY of 15.
  const std::optional<web::SaveOutcome> refused = run.saveSettings(
      [](config::Configuration& values, const platform::ClearingRoots&) {
        values.SYNC_DELAY = 99;
        return std::vector<std::string>{"SYNC_DELAY: refused"};
      });
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->message.empty());
  EXPECT_FALSE(platform::fileExists(configuration.configPath));
  EXPECT_EQ(run.view()->settings.SYNC_DELAY, 15);

  const std::optional<web::SaveOutcome> saved = run.saveSettings(
      [](config::Configuration& values, const platform::ClearingRoots&) {
        values.SYNC_DELAY = 42;
        return std::vector<std::string>{};
      });
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->message, "Configuration saved");
  EXPECT_EQ(saved->settings.SYNC_DELAY, 42);
  // The saved file holds the new value as a tab-indented element ending in CR LF.
  EXPECT_NE(platform::readFile(configuration.configPath).value_or("").find(
                "\t<SYNC_DELAY>42</SYNC_DELAY>\r\n"),
            std::string::npos);

  // Quit ran on the loop and ended it; after the join the view is empty and any action answers
  // kEnding.
  ASSERT_EQ(run.act(web::Action::kQuit), web::ActionAnswer::kDone);
  loopThread.join();
  EXPECT_FALSE(run.view());
  EXPECT_EQ(run.act(web::Action::kStart), web::ActionAnswer::kEnding);
}

TEST_F(OperatorPageTest, TheViewDrawsTheLoopsRecordsAndTellsTheLogOfAnOddOneOnce) {
  MainDialog dialog(folders, configuration, clock, shown);
  dialog.start();
  dialog.activityLog().setEnabled(true);
  dialog.activityLog().setLogFile(temp.path() + "/run.log");
  // The two units have different zone counts (two values and one), which zonesOfSentJob notes as
  // odd.
  jobs::InkKeyJob& sent = dialog.cycleState.lastDeliveredJob;
  sent.name = "Odd job";
  sent.appendUnit("front", "Cyan", "0.25 0.5", 30, "", "", 0, true);
  sent.appendUnit("front", "Black", "0.1", 40, "", "", 0, true);
  // A delivery time that is not empty is what makes the view draw the sent job.
  dialog.cycleState.lastDeliveredAt = "2026-03-04 05:06:07";
  runLoop(dialog);
  OperatorRunOfDialog run(dialog, shown);
  // The constructor and each handler of Start all refresh, so without the check in logOddRecords
  // the note would be logged more than once.
  ASSERT_EQ(run.act(web::Action::kStart), web::ActionAnswer::kDone);

  const std::optional<web::RunView> view = run.view();
  ASSERT_TRUE(view && view->sentZones);
  EXPECT_EQ(view->sentZones->jobName, "Odd job");
  EXPECT_EQ(view->sentZones->at, "2026-03-04 05:06:07");
  ASSERT_EQ(view->sentZones->units.size(), 2u);
  // Fractions are drawn as percents: "0.25 0.5" becomes 25 and 50.
  EXPECT_EQ(view->sentZones->units[0].zones, (std::vector<double>{25, 50}));
  // No readback was saved, so there are no readback zones.
  EXPECT_FALSE(view->readbackZones);
  int told = 0;
  for (const std::string& line : dialog.activityLog().recentLines()) {
    if (line.find("ink zones of the job sent Odd job: unit 2 has 1 zones, the widest unit 2") !=
        std::string::npos) {
      ++told;
    }
  }
  // Exactly once, however many refreshes have run.
  EXPECT_EQ(told, 1);
  quitAndWait(dialog);
}

// A loop held by one long handler (a card readback, the switch box's wait, a stalled FTP
// server): the page answers at once from its copy and says what holds the loop; an
// action and a save are withdrawn with "busy" and do not run when the loop is free again.
TEST_F(OperatorPageTest, ABusyLoopDoesNotHoldThePageAndWithdrawsActions) {
  MainDialog dialog(folders, configuration, clock, shown);
  dialog.start();
  runLoop(dialog);
  // A 50 ms wait keeps the withdrawn action and save short.
  OperatorRunOfDialog run(dialog, shown, std::chrono::milliseconds(50));
  ASSERT_EQ(run.act(web::Action::kStart), web::ActionAnswer::kDone);

  std::promise<void> holding;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Holds the loop with named work until it is released, so loopActivity should show that work's
  // words rather than the handler's name.
  dialog.loop().post([&] {
    platform::LoopWork work("reading the card's readback");
    holding.set_value();
    released.wait_for(std::chrono::seconds(20));  // bounded, so that a failing test ends
  }, "card poll");
  // Waits until the handler is inside its work, so that everything below meets a held loop.
  holding.get_future().wait();

  // Asked on a thread of its own: a page that waits for the loop fails here, not hangs.
  std::future<std::optional<web::RunView>> asked =
      std::async(std::launch::async, [&run] { return run.view(); });
  const bool answered = asked.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  EXPECT_TRUE(answered) << "the page waits for the busy loop";
  if (answered) {
    const std::optional<web::RunView> view = asked.get();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->running);
    EXPECT_EQ(view->format, "Hamada");
    EXPECT_TRUE(view->loopActivity.starts_with("reading the card's readback for "))
        << view->loopActivity;
  }
  // The Stop and the save each get 50 ms, and both are withdrawn.
  EXPECT_EQ(run.act(web::Action::kStop), web::ActionAnswer::kBusy);
  const std::optional<web::SaveOutcome> save = run.saveSettings(
      [](config::Configuration& values, const platform::ClearingRoots&) {
        values.SYNC_DELAY = 42;
        return std::vector<std::string>{};
      });
  ASSERT_TRUE(save);
  EXPECT_TRUE(save->busy);

  release.set_value();
  if (!answered) asked.wait();
  // The empty send goes through the loop once it is free, before the state is checked.
  ASSERT_TRUE(dialog.loop().send([] {}));
  const std::optional<web::RunView> after = run.view();
  ASSERT_TRUE(after);
  // Still running, still 15 and no file: neither the withdrawn Stop nor the withdrawn save ran
  // once the loop was free.
  EXPECT_TRUE(after->running) << "the withdrawn Stop ran later";
  EXPECT_EQ(after->settings.SYNC_DELAY, 15);
  EXPECT_FALSE(platform::fileExists(configuration.configPath));
  quitAndWait(dialog);
}

TEST(LoopActivityText, SaysWhatHoldsTheLoopAndForHowLong) {
  using std::chrono::seconds;
  // Now is 12.4 s after start. A plain handler counts from its own start and reads 12 s; one whose
  // work was given 2 s in counts from the work and reads 10 s.
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  struct Case {
    std::optional<platform::EventLoop::Activity> activity;
    std::string text;
  };
  const Case cases[] = {
      {std::nullopt, ""},
      {platform::EventLoop::Activity{"command cycle", start, "", start}, "command cycle for 12 s"},
      {platform::EventLoop::Activity{"card poll", start, "reading the card's readback",
                                     start + seconds(2)},
       "reading the card's readback for 10 s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(loopActivityText(c.activity, start + std::chrono::milliseconds(12400)), c.text);
  }
}

TEST_F(OperatorPageTest, PortZeroSwitchesThePageOffAndRemovesAnOldToken) {
  // Port 0 with an old token file in place: the answer is null, nothing is printed on out (which
  // is also messages), and the file is gone.
  configuration.OPERATOR_PAGE_PORT = 0;
  ASSERT_TRUE(platform::writeFile(folders.appDataPath + "/operator-page.token",
                                  "0123456789abcdef0123456789abcdef"));
  MainDialog dialog(folders, configuration, clock, shown);
  dialog.start();
  OperatorRunOfDialog run(dialog, shown);
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(OperatorPage::start(dialog, run, out, out), nullptr);
  EXPECT_EQ(wholeStream(out), "");
  EXPECT_FALSE(platform::fileExists(folders.appDataPath + "/operator-page.token"));
  std::fclose(out);
}

TEST_F(OperatorPageTest, TheJournalGetsTheTokenFileNotTheToken) {
  ASSERT_TRUE(pageOnAFreePort());
  MainDialog dialog(folders, configuration, clock, shown);
  dialog.start();
  OperatorRunOfDialog run(dialog, shown);
  std::FILE* out = std::tmpfile();
  // The value that makes JOURNAL_STREAM name this tmpfile; none on a system without a journal.
  const std::optional<std::string> stream = platform::journalStreamNameForTests(out);
  if (!stream) {
    std::fclose(out);
    GTEST_SKIP() << "no systemd journal on this system";
  }
  std::unique_ptr<OperatorPage> page;
  {
    // Set only around start, where the check for a journal stream is made.
    platform::EnvironmentVariableForTests journal("JOURNAL_STREAM", stream->c_str());
    page = OperatorPage::start(dialog, run, out, out);
  }
  ASSERT_NE(page, nullptr);
  runLoop(dialog);
  const std::string printed = wholeStream(out);
  std::fclose(out);
  const std::string tokenFile = folders.appDataPath + "/operator-page.token";
  // Only the port and the token file's path go to the journal; the address with its token stays in
  // the file.
  EXPECT_EQ(printed, "operator page: 127.0.0.1:" +
                         std::to_string(configuration.OPERATOR_PAGE_PORT) +
                         ", its address (with the access token) in " + tokenFile + "\n");
  // The file holds the full address, with a token of 32 lowercase hex digits.
  EXPECT_TRUE(std::regex_match(platform::readFile(tokenFile).value_or(""),
                               std::regex("http://127\\.0\\.0\\.1:" +
                                          std::to_string(configuration.OPERATOR_PAGE_PORT) +
                                          "/t/[0-9a-f]{32}/")));
  // The loop is quit first and the page ended after it.
  quitAndWait(dialog);
  page.reset();
}

TEST_F(OperatorPageTest, StartPrintsTheAddressOnceAndKeepsTheTokenPrivate) {
  ASSERT_TRUE(pageOnAFreePort());
  MainDialog dialog(folders, configuration, clock, shown);
  dialog.start();
  OperatorRunOfDialog run(dialog, shown);
  std::FILE* out = std::tmpfile();
  std::unique_ptr<OperatorPage> page = OperatorPage::start(dialog, run, out, out);
  ASSERT_NE(page, nullptr);
  runLoop(dialog);

  const std::string printed = wholeStream(out);
  std::fclose(out);
  std::smatch match;
  // The address is printed exactly once, with a 32-digit hex token.
  ASSERT_TRUE(std::regex_match(printed, match,
                               std::regex("operator page: http://127\\.0\\.0\\.1:" +
                                          std::to_string(configuration.OPERATOR_PAGE_PORT) +
                                          "/t/([0-9a-f]{32})/\n")))
      << printed;
  const std::string token = match[1];
  const std::string tokenFile = folders.appDataPath + "/operator-page.token";
  EXPECT_EQ(platform::readFile(tokenFile), page->address());
  EXPECT_EQ(printed, "operator page: " + page->address() + "\n");
  // Owner read and write only, checked where the file system enforces permissions.
  if (platform::filePermissionsAreEnforced()) {
    EXPECT_EQ(platform::permissionBitsForTests(tokenFile), 0600u);
  }

  const int port = configuration.OPERATOR_PAGE_PORT;
  // A request without the token path is refused with 403.
  const auto refused = web::testing::exchangeWithPage(port, web::testing::pageRequest("GET", "/", port));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  const auto status = web::testing::exchangeWithPage(
      port, web::testing::pageRequest("GET", web::tokenPathPrefix(token) + "/", port));
  ASSERT_TRUE(status);
  // With the token, the status page answers and shows the run as stopped.
  EXPECT_NE(status->body.find("<td id=\"state\">Stopped</td>"), std::string::npos);

  quitAndWait(dialog);
  page.reset();
}

// A request that waits for the loop while the loop ends the page (as Quit does when the
// program ends on the loop thread) must not keep the page, and with it the loop, waiting.
TEST_F(OperatorPageTest, EndingThePageOnTheLoopDoesNotWaitForARequestThatWaitsForTheLoop) {
  ASSERT_TRUE(pageOnAFreePort());
  MainDialog dialog(folders, configuration, clock, shown);
  dialog.start();
  OperatorRunOfDialog run(dialog, shown);
  std::FILE* out = std::tmpfile();
  std::unique_ptr<OperatorPage> page = OperatorPage::start(dialog, run, out, out);
  ASSERT_NE(page, nullptr);
  const std::string printed = wholeStream(out);
  std::fclose(out);
  // The token is the 32 characters after "/t/" in what start printed.
  const std::string token = printed.substr(printed.find("/t/") + 3, 32);
  const int port = configuration.OPERATOR_PAGE_PORT;
  runLoop(dialog);

  std::promise<void> ended;
  std::future<void> endedSoon = ended.get_future();
  std::thread browser;
  // The page is ended from inside a loop handler, as Quit does when the program ends on the loop
  // thread.
  dialog.loop().post([&] {
    // The loop is busy here, so the request below waits for it inside the page.
    browser = std::thread([&] {
      web::testing::exchangeWithPage(
          port, web::testing::pageRequest("GET", web::tokenPathPrefix(token) + "/", port));
    });
    // Gives the request time to reach the page before the page ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    page.reset();
    ended.set_value();
  });
  // Aborts rather than hangs: if the end waits, neither the loop thread nor the browser thread
  // could be joined.
  if (endedSoon.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the page's end waits for a request that waits for the loop";
    std::abort();
  }
  // The request has returned by now, because the page it waited on is gone.
  browser.join();
  quitAndWait(dialog);
}

}  // namespace
}  // namespace kestavo::shell
