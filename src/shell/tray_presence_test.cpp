/*
 * Tests the tray picture as a function of the run view, and the presence's balloons and menu,
 * using a recording icon and the web fake run whose shown view, busy flag and action list the
 * tests set and read.
 */
#include "shell/tray_presence.h"

#include <gtest/gtest.h>

#include <vector>

#include "web/fake_run_for_tests.h"

namespace kestavo::shell {
namespace {

using platform::TrayCommand;
using platform::TrayState;

// Keeps the last shown state and tooltip and every balloon's text, ignoring balloon titles.
class RecordingIcon : public platform::TrayIcon {
 public:
  void show(TrayState state, const std::string& tooltip) override {
    shownState = state;
    shownTooltip = tooltip;
  }
  void notify(const std::string&, const std::string& text) override { balloons.push_back(text); }

  TrayState shownState = TrayState::kStopped;
  std::string shownTooltip;
  std::vector<std::string> balloons;
};

// Builds a view whose status entries hold only the given Transfer and Error, each left out when
// empty, so entryOf reports them as empty.
web::RunView runView(bool running, std::string transfer, std::string connection = {},
                     std::string error = {}) {
  web::RunView view;
  view.running = running;
  view.connection = std::move(connection);
  if (!transfer.empty()) view.statusEntries.emplace_back("Transfer", std::move(transfer));
  if (!error.empty()) view.statusEntries.emplace_back("Error", std::move(error));
  return view;
}

TEST(TrayPictureTest, StateAndTooltipFollowTheRun) {
  struct Case {
    const char* what;
    web::RunView view;
    TrayState state;
    const char* tooltip;
    bool problem;
  };
  // The tooltip carries only the Transfer entry: the Error text reaches the problem sentence,
  // checked below, not the tooltip. In the link-lost case the connection line is added because its
  // text differs from the transfer entry.
  const Case cases[] = {
      {"stopped before any transfer", runView(false, ""), TrayState::kStopped,
       "Kestavo press1: Stopped", false},
      {"running after a good send", runView(true, "successful transfered"), TrayState::kRunning,
       "Kestavo press1: Running\nlast transfer: successful transfered", false},
      {"a failed send, with the emulator's words", runView(true, "not transfered", "", "disk full"),
       TrayState::kFault, "Kestavo press1: Running\nlast transfer: not transfered", true},
      {"a link lost while running", runView(true, "not connected", "Connection failed"),
       TrayState::kFault, "Kestavo press1: Running\nlast transfer: not connected\nConnection failed",
       true},
      // Stop closes the links: that is the printer's doing, not news. The same words in
      // the status file and the link text are said once.
      {"stopped with the link closed", runView(false, "not connected", "Not connected"),
       TrayState::kStopped, "Kestavo press1: Stopped\nlast transfer: not connected", false},
  };
  for (const Case& c : cases) {
    const TrayPicture picture = trayPictureOf(c.view, "press1");
    EXPECT_EQ(picture.state, c.state) << c.what;
    EXPECT_EQ(picture.tooltip, c.tooltip) << c.what;
    EXPECT_EQ(!picture.problem.empty(), c.problem) << c.what;
  }
  // With an Error entry the problem sentence ends in ": disk full" inside the brackets; without
  // one it is just "(not transfered).".
  EXPECT_EQ(trayPictureOf(runView(true, "not transfered", "", "disk full"), "p").problem,
            "The last job did not reach the press (not transfered: disk full).");
}

TEST(TrayPresenceTest, ABalloonTellsEachNewProblemOnce) {
  web::FakeRun run;
  RecordingIcon icon;
  TrayPresence presence(run, "press1", "", [](const std::string&) { return true; });
  run.shown = runView(true, "successful transfered");
  // showOn refreshes at once, so the icon shows the running state with no refresh call.
  presence.showOn(&icon);
  EXPECT_EQ(icon.shownState, TrayState::kRunning);

  run.shown = runView(true, "not transfered");
  presence.refresh();
  // The second refresh sees the same problem text, so the balloon count stays at one.
  presence.refresh();
  EXPECT_EQ(icon.shownState, TrayState::kFault);
  ASSERT_EQ(icon.balloons.size(), 1u);

  run.shown = runView(true, "not transfered", "Connection failed");
  presence.refresh();  // still the failed transfer: no news
  // A good transfer clears the remembered problem, so the failed transfer that follows is news
  // again and makes the second balloon.
  run.shown = runView(true, "successful transfered");
  presence.refresh();
  run.shown = runView(true, "not transfered");
  presence.refresh();
  EXPECT_EQ(icon.balloons.size(), 2u);
}

TEST(TrayPresenceTest, MenuEntriesActAsThePageButtonsDo) {
  web::FakeRun run;
  RecordingIcon icon;
  std::vector<std::string> opened;
  TrayPresence presence(run, "press1", "http://127.0.0.1:8087/t/abc/",
                        [&](const std::string& address) {
                          opened.push_back(address);
                          return true;
                        });
  presence.showOn(&icon);
  presence.command(TrayCommand::kStart);
  presence.command(TrayCommand::kStop);
  // Open calls the browser callback and never reaches run.act, which is why the action list holds
  // three entries.
  presence.command(TrayCommand::kOpenPage);
  presence.command(TrayCommand::kQuit);
  EXPECT_EQ(run.actions, (std::vector<web::Action>{web::Action::kStart, web::Action::kStop,
                                                   web::Action::kQuit}));
  EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1:8087/t/abc/"});

  // With the fake run answering busy, Start gives the busy text as a balloon instead of a refresh.
  run.busy = true;
  presence.command(TrayCommand::kStart);
  ASSERT_FALSE(icon.balloons.empty());
  EXPECT_EQ(icon.balloons.back(), web::kBusyText);
}

TEST(TrayPresenceTest, OpenWithThePageOffSaysHowToTurnItOn) {
  web::FakeRun run;
  RecordingIcon icon;
  bool opened = false;
  // The callback records whether it was ever called; an empty page address must stop Open before
  // it.
  TrayPresence presence(run, "press1", "", [&](const std::string&) { return opened = true; });
  presence.showOn(&icon);
  presence.command(TrayCommand::kOpenPage);
  EXPECT_FALSE(opened);
  ASSERT_EQ(icon.balloons.size(), 1u);
  EXPECT_NE(icon.balloons[0].find("OPERATOR_PAGE_PORT"), std::string::npos);
}

}  // namespace
}  // namespace kestavo::shell
