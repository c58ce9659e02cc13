// The main thread's event loop: timers by id, work handed over by other threads, and
// an end. Everything that touches the run state runs on the thread that calls run(),
// one handler at a time, so handlers never overlap.
#ifndef KESTAVO_PLATFORM_EVENT_LOOP_H_
#define KESTAVO_PLATFORM_EVENT_LOOP_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace kestavo::platform {

class EventLoop {
 public:
  using Handler = std::function<void()>;

  // Sets timer `id` to call `handler` every `period`. Setting an id that exists replaces
  // that timer, so it never runs twice per period. A tick that falls due while a handler
  // runs is not made up: the next one comes at the next period boundary.
  void setTimer(int id, std::chrono::milliseconds period, Handler handler);
  void killTimer(int id);
  bool hasTimer(int id) const;

  // Runs `handler` on the loop thread and waits until it has run. From the loop thread it
  // runs at once. Answers false, without running it, when the loop has ended or when
  // `cancel` becomes true before the loop got to it.
  bool send(Handler handler, const std::atomic<bool>* cancel = nullptr);
  // Queues `handler` and returns at once.
  void post(Handler handler);
  // Wakes threads waiting in send() so they can look at their cancel flag.
  void wakeSenders();

  // Runs handlers and timers until quit().
  void run();
  void quit();
  bool running() const { return running_; }

 private:
  struct Message {
    Handler handler;
    const std::atomic<bool>* cancel = nullptr;
    std::shared_ptr<bool> done;  // set when a send()'s handler has run or was dropped
  };
  struct Timer {
    std::chrono::milliseconds period;
    std::chrono::steady_clock::time_point due;
    std::shared_ptr<Handler> handler;
  };

  bool onLoopThread() const;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable sendDone_;
  std::deque<Message> queue_;
  std::map<int, Timer> timers_;
  std::atomic<bool> running_{false};
  bool quitRequested_ = false;
  bool ended_ = false;
  std::thread::id loopThread_;
};

// A worker thread that hands `handler` to the loop every `interval` (synchronously,
// through send) until stopped. Stopping is cooperative and safe from the loop thread:
// a hand-over that is still waiting is dropped.
class PumpThread {
 public:
  PumpThread(EventLoop& loop, std::chrono::milliseconds interval, EventLoop::Handler handler);
  ~PumpThread();
  PumpThread(const PumpThread&) = delete;
  PumpThread& operator=(const PumpThread&) = delete;

  void stop();

 private:
  void body();

  EventLoop& loop_;
  std::chrono::milliseconds interval_;
  EventLoop::Handler handler_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable stopSignal_;
  std::thread thread_;
};

// Blocks SIGTERM and SIGINT in the calling thread (call it in main before any thread
// starts, so every thread inherits the mask) and starts a thread that waits for them and
// posts `onSignal` to the loop. A second signal while the first is handled is ignored.
void handleQuitSignals(EventLoop& loop, EventLoop::Handler onSignal);
void blockQuitSignals();

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_EVENT_LOOP_H_
