#include "platform/event_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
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

// A loop held by one long handler: others learn what it does without waiting, and a
// hand-over with a limit is withdrawn, never run later, when the loop does not take it.
TEST(EventLoop, ABusyLoopSaysWhatItDoesAndWithdrawsWhatItDidNotTakeInTime) {
  EventLoop loop;
  std::thread runner([&] { loop.run(); });
  while (!loop.running()) std::this_thread::yield();
  EXPECT_FALSE(loop.activity());

  std::promise<void> holding;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  loop.post([&] {
    {
      LoopWork outer("reading the card's readback");
      {
        LoopWork inner("waiting for the card's acknowledge");
      }
      holding.set_value();
      // Bounded, so that a failing test ends.
      released.wait_for(10s);
    }
  }, "card poll");
  holding.get_future().wait();

  const std::optional<EventLoop::Activity> busy = loop.activity();
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->handler, "card poll");
  EXPECT_EQ(busy->work, "reading the card's readback");
  EXPECT_LE(busy->since, busy->workSince);

  bool late = false;
  EXPECT_EQ(loop.sendWithin([&] { late = true; }, 20ms), EventLoop::SendResult::kBusy);
  release.set_value();
  EXPECT_TRUE(loop.send([] {}));
  EXPECT_FALSE(late);
  EXPECT_EQ(loop.sendWithin([&] { late = true; }, 5s), EventLoop::SendResult::kRan);
  EXPECT_TRUE(late);
  EXPECT_FALSE(loop.activity());
  loop.quit();
  runner.join();
  EXPECT_EQ(loop.sendWithin([] {}, 5s), EventLoop::SendResult::kNotRun);
}

// The hook after each handler runs on the loop before a sender hears that its handler ran,
// so a copy it refreshes already holds what the handler did.
TEST(EventLoop, TheHookAfterEachHandlerRunsBeforeTheSenderGoesOn) {
  EventLoop loop;
  int value = 0;
  std::atomic<int> copied{-1};
  std::atomic<int> hooks{0};
  loop.setAfterEachHandler([&] {
    copied = value;
    ++hooks;
  });
  std::thread runner([&] { loop.run(); });
  while (!loop.running()) std::this_thread::yield();
  ASSERT_TRUE(loop.send([&] { value = 7; }));
  EXPECT_EQ(copied, 7);
  loop.setAfterEachHandler({});
  const int before = hooks;
  ASSERT_TRUE(loop.send([&] { value = 8; }));
  EXPECT_EQ(hooks, before);
  EXPECT_EQ(copied, 7);
  loop.quit();
  runner.join();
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
