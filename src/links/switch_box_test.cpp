/*
 * Tests SwitchBoxLink against RecordingLibrary, an in-memory SwitchBoxLibrary that records every
 * address and command and answers from fields the tests set. The fixture writes the log and status
 * file into a temporary folder and sets port 1, so the relay is 3. Each box gets a 1 ms retry
 * pause and a LinkState whose texts are collected under textsMutex. Most tests start from
 * readyBox, which runs the initialisation to its end and clears the recorded commands, so only the
 * commands of the step under test remain. The initialisation thread calls the library too, so its
 * recorded vectors are guarded by its mutex.
 */
#include "links/switch_box.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::links {
namespace {

// A library that answers "status?" with `status` and every other command with `result`,
// and keeps every command it was given.
class RecordingLibrary : public SwitchBoxLibrary {
 public:
  // Tests switch these to make the box look as if the entry point is missing from the loaded
  // library.
  bool hasInit() const override { return withInit; }
  bool hasSend() const override { return withSend; }
  // Records under the lock, then runs onInit after releasing it, so a callback that blocks does
  // not hold up send or relayCommands on other threads.
  int init(const std::string& address) override {
    std::size_t call = 0;
    int answer = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      addresses.push_back(address);
      call = addresses.size();
      // With initResults {1, 1, 0}, the first two calls fail and the third succeeds. Once the list
      // is used up, every call answers 0.
      answer = initResults.empty() ? 0 : takeFirst(initResults);
    }
    if (onInit) onInit(call);
    return answer;
  }
  int send(const std::string& command, std::string* reply) override {
    std::lock_guard<std::mutex> lock(mutex);
    commands.push_back(command);
    // A status query always succeeds with the status text, so result affects only the relay
    // commands.
    if (command == "status?") {
      *reply = status;
      return 0;
    }
    return result;
  }
  // Drops the "status?" queries, leaving only the commands that change the relay.
  std::vector<std::string> relayCommands() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> relay;
    for (const std::string& command : commands) {
      if (command != "status?") relay.push_back(command);
    }
    return relay;
  }

  static int takeFirst(std::vector<int>& results) {
    const int first = results.front();
    results.erase(results.begin());
    return first;
  }

  std::mutex mutex;
  bool withInit = true;
  bool withSend = true;
  std::vector<int> initResults;
  // Called (on the initialisation thread) after each call of init is recorded.
  std::function<void(std::size_t call)> onInit;
  // All four relays in mode s at position 0.
  std::string status = "status,1,s,0,2,s,0,3,s,0,4,s,0";
  int result = 0;
  std::vector<std::string> commands;
  std::vector<std::string> addresses;
};

class SwitchBoxTest : public ::testing::Test {
 protected:
  // Port 1 makes relay() 3, which every expected command below names.
  SwitchBoxTest() {
    activityLog.setEnabled(true);
    activityLog.setLogFile(temp / "kestavo.log");
    activityLog.setStatusFile(temp / "statusKestavo.xml");
    configuration.SWITCHBOX_CONTROL = true;
    configuration.SWITCHBOX_PORT = 1;
    configuration.SWITCHBOX_IP = "10.1.2.3:7150";
  }

  // A box whose initialisation has run to its end.
  std::unique_ptr<SwitchBoxLink> readyBox() {
    auto box = makeBox();
    box->startInit(true);
    waitUntilReady(*box);
    // Removes the "status?" query and "setrelaymode,3,e" that initialisation sent.
    library->commands.clear();
    return box;
  }
  std::unique_ptr<SwitchBoxLink> makeBox(bool withLibrary = true) {
    auto owned = std::make_unique<RecordingLibrary>();
    library = owned.get();
    return std::make_unique<SwitchBoxLink>(
        SwitchBoxContext{activityLog, configuration, std::chrono::milliseconds(1), &linkState},
        withLibrary ? std::move(owned) : nullptr);
  }
  static void waitUntilReady(SwitchBoxLink& box) {
    // The thread sets the relay's mode right after it is ready; its end is what counts.
    while (!box.ready() || box.initialising()) std::this_thread::yield();
  }

  std::string logText() {
    std::ifstream in(temp / "kestavo.log", std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  platform::TempFolderForTests temp;
  platform::RealClock clock;
  log::ActivityLog activityLog{clock};
  config::Configuration configuration;
  std::mutex textsMutex;
  std::vector<std::string> texts;  // the connection texts, told on the thread
  // Collects the texts the link state reports, which arrive on the initialisation thread.
  LinkState linkState{activityLog, [this](std::string_view text) {
                        std::lock_guard<std::mutex> lock(textsMutex);
                        texts.emplace_back(text);
                      }};
  RecordingLibrary* library = nullptr;
};

// The first call sees relay 3 in mode s at 0, so it sends the mode change and then position 1. The
// second sees mode e at 1, so the mode is already right and only position 0 is sent.
TEST_F(SwitchBoxTest, Port1SwitchesRelay3OnAndOff) {
  auto box = readyBox();
  EXPECT_EQ(box->relay(), 3);

  library->status = "status,1,s,0,2,s,0,3,s,0,4,s,0";
  box->switchRelayF(true);
  library->status = "status,1,s,0,2,s,0,3,e,1,4,s,0";
  box->switchRelayF(false);

  EXPECT_EQ(library->relayCommands(),
            (std::vector<std::string>{"setrelaymode,3,e", "setrelaypos,3,1", "setrelaypos,3,0"}));
  const std::string log = logText();
  std::size_t at = 0;
  // Each line is searched for from one past the previous match, so the lines must appear in this
  // order.
  for (const char* line : {"pos f on 1", "pos f res 0", "pos f off", "pos f res 0"}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " missing or out of order in\n" << log;
    ++at;
  }
}

// The cases cover an uppercase "S", which is not mode e, and a padded " 3 " that is trimmed and
// listed first. They also cover 11 and 13 fields, which are malformed, and relay 5 in place of 3,
// which is not listed. Finally, a bare "status,", a reply without "status,", and an empty reply
// all give kStatusEmpty.
TEST_F(SwitchBoxTest, TheStatusAnswerIsReadForTheRelayOfTheSettings) {
  struct Case {
    const char* answer;
    int result;
    bool modeE;
    bool positionOff;
  };
  const Case cases[] = {
      {"status,1,s,0,2,s,0,3,e,1,4,s,0", 0, true, false},
      {"status,1,e,1,2,e,1,3,S,0,4,e,1", 0, false, true},
      {"status, 3 ,e,0,1,s,1,2,s,1,4,s,1", 0, true, true},
      {"status,1,s,0,2,s,0,3,e,1,4,s", SwitchBoxLink::kStatusMalformed, false, false},
      {"status,1,s,0,2,s,0,3,e,1,4,s,0,5", SwitchBoxLink::kStatusMalformed, false, false},
      {"status,1,s,0,2,s,0,5,e,1,4,s,0", SwitchBoxLink::kRelayNotListed, false, false},
      {"status,", SwitchBoxLink::kStatusEmpty, false, false},
      {"relays,1,s,0,2,s,0,3,e,1,4,s,0", SwitchBoxLink::kStatusEmpty, false, false},
      {"", SwitchBoxLink::kStatusEmpty, false, false},
  };
  auto box = readyBox();
  for (const Case& c : cases) {
    library->status = c.answer;
    SwitchBoxLink::RelayState state;
    EXPECT_EQ(box->queryRelayStatus(&state), c.result) << c.answer;
    if (c.result != 0) continue;
    EXPECT_EQ(state.modeE, c.modeE) << c.answer;
    EXPECT_EQ(state.positionOff, c.positionOff) << c.answer;
  }
}

// The 11-field answer makes each query return kStatusMalformed, so neither step is skipped, and
// both the mode command and position 0 are sent.
TEST_F(SwitchBoxTest, AMalformedStatusAnswerStillLetsTheCommandGo) {
  auto box = readyBox();
  library->status = "status,1,s,0,2,s,0,3,e,1,4,s";  // 11 fields

  EXPECT_EQ(box->setRelayPos(true, true), SwitchBoxLink::kDone);

  EXPECT_EQ(library->relayCommands(),
            (std::vector<std::string>{"setrelaymode,3,e", "setrelaypos,3,0"}));
}

// Relay 3 is in mode s at position 0, which is exactly what off asks for, so setRelayPos returns
// kDone without any command.
TEST_F(SwitchBoxTest, OffInModeSAtPosition0SendsNothing) {
  auto box = readyBox();
  library->status = "status,1,e,1,2,e,1,3,s,0,4,e,1";

  box->switchRelayF(false);

  EXPECT_TRUE(library->relayCommands().empty());
  EXPECT_NE(logText().find("pos f res 0"), std::string::npos);
}

// With every command answering 7, the mode change gives kCommandFailed. switchRelayF ignores its
// failed mode change, and its position command logs result 3, while ready_ stays true.
TEST_F(SwitchBoxTest, AFailingCommandGives3AndTheStepGoesOn) {
  auto box = readyBox();
  library->result = 7;

  EXPECT_EQ(box->setRelayMode(true, true), SwitchBoxLink::kCommandFailed);
  box->switchRelayF(true);

  EXPECT_NE(logText().find("pos f res 3"), std::string::npos) << logText();
  EXPECT_TRUE(box->ready());
}

// Without a library, initialise returns at once and ready_ stays false. The operations return
// kNotReady, and the status query returns kStatusEmpty.
TEST_F(SwitchBoxTest, WithoutTheLibraryEveryOperationIsNotReady) {
  auto box = makeBox(false);
  box->startInit(true);
  SwitchBoxLink::RelayState state;

  EXPECT_EQ(box->setRelayMode(true, true), SwitchBoxLink::kNotReady);
  EXPECT_EQ(box->setRelayPos(false, true), SwitchBoxLink::kNotReady);
  EXPECT_EQ(box->queryRelayStatus(&state), SwitchBoxLink::kStatusEmpty);
  box->switchRelayF(true);
  EXPECT_NE(logText().find("pos f res 1"), std::string::npos);
}

// The status query cannot be sent either, so nothing is skipped, and both operations reach the
// hasSend check and return kFunctionMissing.
TEST_F(SwitchBoxTest, WithoutTheSendFunctionTheCommandGives2) {
  auto box = readyBox();
  library->withSend = false;

  EXPECT_EQ(box->setRelayPos(false, true), SwitchBoxLink::kFunctionMissing);
  EXPECT_EQ(box->setRelayMode(false, true), SwitchBoxLink::kFunctionMissing);
}

// Two failed attempts and one success give three init calls with the same address, and one mode
// command after the success.
TEST_F(SwitchBoxTest, InitialisationRetriesUntilTheBoxAnswersAndSaysNotConnectedMeanwhile) {
  auto box = makeBox();
  library->initResults = {1, 1, 0};
  library->status = "status,1,s,0,2,s,0,3,s,0,4,s,0";

  box->startInit(true);
  waitUntilReady(*box);

  EXPECT_EQ(library->addresses, (std::vector<std::string>(3, "10.1.2.3:7150")));
  EXPECT_EQ(library->relayCommands(), (std::vector<std::string>{"setrelaymode,3,e"}));
  // Not connected while it was retried, connected once it answered.
  EXPECT_EQ(texts, (std::vector<std::string>{"Not connected", "Connection OK"}));
  std::ifstream status(temp / "statusKestavo.xml");
  std::stringstream text;
  text << status.rdbuf();
  // The link state's report is expected to reach the status file as the transfer entry.
  EXPECT_NE(text.str().find("Transfer=\"connected\""), std::string::npos) << text.str();
}

// Control is switched off after readiness, because switchRelayF reads it at each call.
TEST_F(SwitchBoxTest, WithoutSwitchBoxControlNothingIsSwitched) {
  auto box = readyBox();
  configuration.SWITCHBOX_CONTROL = false;

  box->switchRelayF(true);

  EXPECT_TRUE(library->commands.empty());
  EXPECT_EQ(logText().find("pos f"), std::string::npos);
}

// The operator saves the settings, which replaces the configuration whole, while the
// thread still retries the box: the thread never reads the configuration itself, so the
// two do not race (a ThreadSanitizer build tells), and it works with what it was given.
TEST_F(SwitchBoxTest, SettingsSavedWhileTheBoxIsRetriedDoNotRaceWithTheThread) {
  // Fifty failures are followed by a 51st attempt that succeeds once initResults runs out.
  // Meanwhile the main thread keeps replacing the configuration the thread must not read.
  auto box = makeBox();
  library->initResults = std::vector<int>(50, 1);
  box->startInit(true);
  config::Configuration saved = configuration;
  saved.SWITCHBOX_IP = "10.1.2.3:7150";
  while (box->initialising()) configuration = saved;
  EXPECT_TRUE(box->ready());
  std::lock_guard<std::mutex> lock(library->mutex);
  EXPECT_EQ(library->addresses, std::vector<std::string>(51, "10.1.2.3:7150"));
}

// A corrected address reaches a thread that is still retrying from its next attempt on.
TEST_F(SwitchBoxTest, ACorrectedAddressIsTakenUpByTheRetryingThread) {
  // The first init call blocks until the new settings are in place, so attempts two and three use
  // the new address. Port 2 makes the relay 2.
  auto box = makeBox();
  library->initResults = {1, 1, 0};
  library->status = "status,1,s,0,2,s,0,3,s,0,4,s,0";
  std::promise<void> firstTry;
  std::promise<void> corrected;
  std::shared_future<void> correctedDone = corrected.get_future().share();
  library->onInit = [&](std::size_t call) {
    if (call != 1) return;
    firstTry.set_value();
    correctedDone.wait();
  };
  box->startInit(true);
  firstTry.get_future().wait();

  config::Configuration saved = configuration;
  saved.SWITCHBOX_IP = "10.1.2.4:7150";
  saved.SWITCHBOX_PORT = 2;
  configuration = saved;
  box->settingsChanged();
  corrected.set_value();
  waitUntilReady(*box);

  EXPECT_EQ(library->addresses, (std::vector<std::string>{"10.1.2.3:7150", "10.1.2.4:7150",
                                                          "10.1.2.4:7150"}));
  EXPECT_EQ(library->relayCommands(), (std::vector<std::string>{"setrelaymode,2,e"}));
}

// An empty folder holds no library, so loading returns null with an error text.
TEST(SwitchBoxLibraryTest, AMissingLibraryIsReported) {
  platform::TempFolderForTests empty;
  std::string error;
  EXPECT_EQ(loadSwitchBoxLibrary(empty.path(), &error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kestavo::links
