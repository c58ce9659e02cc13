#include "platform/event_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kestavo::platform {
namespace {

using namespace std::chrono_literals;

TEST(EventLoop, SendRunsOnLoopThreadAndWaits) {
  EventLoop loop;
  std::thread::id loopThread;
  std::thread runner([&] {
    loopThread = std::this_thread::get_id();
    loop.run();
  });
  std::thread::id ranOn;
  int value = 0;
  while (!loop.running()) std::this_thread::yield();
  EXPECT_TRUE(loop.send([&] {
    ranOn = std::this_thread::get_id();
    value = 42;
  }));
  EXPECT_EQ(value, 42);  // send returned only after the handler ran
  loop.quit();
  runner.join();
  EXPECT_EQ(ranOn, loopThread);
  EXPECT_FALSE(loop.send([] {}));  // ended: nothing runs, nothing hangs
}

TEST(EventLoop, SettingATimerAgainReplacesIt) {
  EventLoop loop;
  std::atomic<int> first{0}, second{0};
  loop.setTimer(302, 5ms, [&] { ++first; });
  loop.setTimer(302, 5ms, [&] {
    if (++second == 3) loop.quit();
  });
  loop.run();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 3);
}

TEST(EventLoop, KilledTimerStopsAndPostedWorkRuns) {
  EventLoop loop;
  int ticks = 0;
  loop.setTimer(1, 1ms, [&] {
    ++ticks;
    loop.killTimer(1);
    loop.post([&] { loop.quit(); });
  });
  loop.run();
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(loop.hasTimer(1));
}

// Every kind of handler throws once; the loop reports each by name and goes on, and the
// timer that threw keeps its ticks.
TEST(EventLoop, AHandlerThatThrowsIsReportedAndTheLoopGoesOn) {
  EventLoop loop;
  std::vector<std::pair<std::string, std::string>> reports;
  loop.setFailureReport([&](const std::string& handler, const std::string& what) {
    reports.emplace_back(handler, what);
  });
  int ticks = 0;
  loop.setTimer(302, 1ms, [&] {
    if (++ticks == 1) throw std::runtime_error("std::bad_alloc");
    if (ticks >= 3 && reports.size() == 4) loop.quit();
  }, "command cycle");
  loop.setTimer(7, 1ms, [&] {
    loop.killTimer(7);
    throw std::logic_error("unnamed");
  });
  loop.post([] { throw 42; }, "stopped state");
  bool sent = true;
  std::thread sender([&] {
    while (!loop.running()) std::this_thread::yield();
    sent = loop.send([] { throw std::runtime_error("page"); }, nullptr, "operator page");
  });
  loop.run();
  sender.join();

  EXPECT_GE(ticks, 3);
  EXPECT_FALSE(sent);  // the sender learns that its handler did not finish
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"command cycle", "std::bad_alloc"},
      {"timer 7", "unnamed"},
      {"stopped state", "unknown exception"},
      {"operator page", "page"},
  };
  for (const auto& report : expected) {
    EXPECT_NE(std::find(reports.begin(), reports.end(), report), reports.end())
        << report.first << ": " << report.second;
  }
  EXPECT_EQ(reports.size(), expected.size());
}

TEST(PumpThread, StopsWhileItsHandOverWaitsForABusyLoop) {
  EventLoop loop;
  std::atomic<int> pumped{0};
  std::unique_ptr<PumpThread> pump;
  loop.setTimer(1, 1ms, [&] {
    if (!pump) {
      pump = std::make_unique<PumpThread>(loop, 1ms, [&] { ++pumped; });
      return;
    }
    if (pumped >= 2) {
      // The pump may be blocked in send() right now; stopping from the loop thread
      // must not deadlock.
      pump->stop();
      loop.quit();
    }
  });
  loop.run();
  EXPECT_GE(pumped, 2);
}

TEST(PumpThread, AStoppedPumpLeavesNothingQueuedThatPointsAtIt) {
  EventLoop loop;
  std::atomic<int> pumped{0};
  // The loop is not running yet: the pump's hand-over waits in the queue.
  auto pump = std::make_unique<PumpThread>(loop, 1ms, [&] { ++pumped; });
  std::this_thread::sleep_for(20ms);
  pump.reset();
  // The loop now works through its queue; a message left from the gone pump would read
  // its flag after it was freed.
  loop.post([&] { loop.quit(); });
  loop.run();
  EXPECT_EQ(pumped, 0);
}

}  // namespace
}  // namespace kestavo::platform
