#include "platform/event_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
