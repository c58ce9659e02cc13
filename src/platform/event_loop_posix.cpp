// SIGTERM and SIGINT end the loop's program through its Quit: a thread waits for them
// with sigwait, so no signal handler ever runs program code.
#include <pthread.h>

#include <csignal>
#include <thread>

#include "platform/event_loop.h"

namespace kestavo::platform {

void blockQuitSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void handleQuitSignals(EventLoop& loop, EventLoop::Handler onSignal) {
  blockQuitSignals();
  std::thread([&loop, onSignal = std::move(onSignal)] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    bool handled = false;
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0) continue;
      if (!handled) {
        handled = true;
        loop.post(onSignal);
      }
    }
  }).detach();
}

}  // namespace kestavo::platform
