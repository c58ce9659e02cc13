#include <windows.h>

#include <gtest/gtest.h>

#include "platform/event_loop.h"

namespace kestavo::platform {
namespace {

using namespace std::chrono_literals;

// Ctrl+C reaches the loop as Quit does through SIGINT on Linux: on the loop thread, once.
TEST(QuitSignals, CtrlCPostsTheQuitToTheLoop) {
  EventLoop loop;
  int quits = 0;
  bool onLoopThread = false;
  const auto loopThread = std::this_thread::get_id();
  handleQuitSignals(loop, [&] {
    ++quits;
    onLoopThread = std::this_thread::get_id() == loopThread;
    loop.quit();
  });
  // The process group 0 is every process of this console, this one among them. A test
  // program started without a console gets one of its own for this.
  if (GetConsoleWindow() == nullptr) AllocConsole();
  SetConsoleCtrlHandler(nullptr, FALSE);  // Ctrl+C not ignored, whatever the starter set
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
    GTEST_SKIP() << "no console to send Ctrl+C in (error " << GetLastError() << ")";
  }
  // A second Ctrl+C while the first is handled changes nothing.
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  loop.setTimer(1, 20s, [&] { loop.quit(); }, "safety stop");
  loop.run();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(onLoopThread);
}

}  // namespace
}  // namespace kestavo::platform
