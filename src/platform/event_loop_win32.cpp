// Ctrl+C, Ctrl+Break, closing the console, logging off and shutting down end the loop's
// program through its Quit, as SIGTERM and SIGINT do on Linux. The console control handler
// runs on a thread of the system's: it only sets an event, and a thread of ours, waiting
// for that event, posts the Quit to the loop.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/event_loop.h"
#include "platform/quit_event_name.h"
#include "platform/utf16_win32.h"

namespace kestavo::platform {

namespace {

HANDLE quitRequested = nullptr;
std::atomic<EventLoop*> quitLoop{nullptr};

// How long the handler holds off the end that the system brings after a console close,
// log-off or shut-down: within the 5 s the system gives before it ends the program anyway.
constexpr std::chrono::milliseconds kEndWait{4500};

BOOL WINAPI onConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      SetEvent(quitRequested);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      SetEvent(quitRequested);
      // The system ends the program as soon as this returns: give Quit its time to write
      // the status file and close the links.
      const auto giveUp = std::chrono::steady_clock::now() + kEndWait;
      EventLoop* loop = quitLoop.load();
      while (loop != nullptr && !loop->ended() && std::chrono::steady_clock::now() < giveUp) {
        Sleep(50);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

void blockQuitSignals() {}

void handleQuitSignals(EventLoop& loop, EventLoop::Handler onSignal) {
  if (quitRequested == nullptr) {
    // Named, so that a program of the same user can ask for Quit without a console; the
    // default security of the user's own session keeps other users out.
    const std::wstring name = win32::toUtf16(quitEventName(GetCurrentProcessId()));
    quitRequested = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    if (quitRequested == nullptr) quitRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  quitLoop = &loop;
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
  std::thread([&loop, onSignal = std::move(onSignal)] {
    // The event stays set: a second request while the first is handled is ignored.
    if (WaitForSingleObject(quitRequested, INFINITE) == WAIT_OBJECT_0) loop.post(onSignal);
  }).detach();
}

}  // namespace kestavo::platform
