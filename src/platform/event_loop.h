// The main thread's event loop: timers by id, work handed over by other threads, and
// an end. Everything that touches the run state runs on the thread that calls run(),
// one handler at a time, so handlers never overlap.
//
// No exception leaves the loop: a handler that throws ends there, the failure report is
// told its name and what it said, and the loop goes on with the next handler. A fault
// in one pass of the cycle must not end an unattended program, nor bring it down again
// at every restart while the file that caused it stays.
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
#include <optional>
#include <string>
#include <thread>

namespace kestavo::platform {

class EventLoop {
 public:
  using Handler = std::function<void()>;
  // Told, on the loop thread, of a handler that threw: the handler's name and the
  // exception's text ("unknown exception" for one that is not a std::exception).
  using FailureReport = std::function<void(const std::string& handler, const std::string& what)>;

  // Without a report a failed handler is dropped silently.
  void setFailureReport(FailureReport report);

  // Sets timer `id` to call `handler` every `period`. Setting an id that exists replaces
  // that timer, so it never runs twice per period. A tick that falls due while a handler
  // runs is not made up: the next one comes at the next period boundary. `name` names it
  // in failure reports ("timer <id>" when empty).
  void setTimer(int id, std::chrono::milliseconds period, Handler handler, std::string name = {});
  void killTimer(int id);
  bool hasTimer(int id) const;

  // Runs `handler` on the loop thread and waits until it has run. From the loop thread it
  // runs at once. Answers false, without running it, when the loop has ended or when
  // `cancel` becomes true before the loop got to it; false too when it threw.
  bool send(Handler handler, const std::atomic<bool>* cancel = nullptr,
            std::string name = "sent task");
  // As send, but waits at most `wait` for the loop to take `handler`. A handler still
  // queued then is withdrawn and never runs (kBusy); one the loop has taken is waited
  // for to its end. For a person's request, who should hear "busy" rather than wait.
  enum class SendResult { kRan, kBusy, kNotRun };
  SendResult sendWithin(Handler handler, std::chrono::milliseconds wait,
                        const std::atomic<bool>* cancel = nullptr, std::string name = "sent task");
  // Queues `handler` and returns at once.
  void post(Handler handler, std::string name = "posted task");
  // Wakes threads waiting in send() so they can look at their cancel flag.
  void wakeSenders();

  // What the loop is doing: the handler it runs and since when, and what that handler said
  // it is doing (see LoopWork) and since when. None while the loop waits for work.
  struct Activity {
    std::string handler;
    std::chrono::steady_clock::time_point since;
    std::string work;  // empty when the handler said nothing
    std::chrono::steady_clock::time_point workSince;
  };
  std::optional<Activity> activity() const;

  // Called on the loop thread after every handler it ran (not after a withdrawn one), so
  // that a copy of the run state others read without waiting can be brought up to date.
  // Empty removes it. Not to be changed from inside the hook itself; once this returns,
  // an earlier hook is not running and will not run again.
  void setAfterEachHandler(Handler hook);

  // Runs handlers and timers until quit().
  void run();
  void quit();
  bool running() const { return running_; }
  // run() has returned; nothing sent from now on runs.
  bool ended() const;

 private:
  // What became of a send()'s handler.
  struct SendOutcome {
    bool settled = false;  // it has run, thrown or been dropped
    bool ran = false;      // it ran to its end
    bool taken = false;    // the loop has taken it from the queue
  };
  struct Message {
    Handler handler;
    const std::atomic<bool>* cancel = nullptr;
    std::shared_ptr<SendOutcome> done;  // only for send()
    std::string name;
  };
  struct Timer {
    std::chrono::milliseconds period;
    std::chrono::steady_clock::time_point due;
    std::shared_ptr<Handler> handler;
    std::string name;
  };

  bool onLoopThread() const;
  // Runs `handler`; answers false when it threw, after telling the failure report.
  bool runGuarded(const Handler& handler, const std::string& name);
  // Runs a handler of the queue or of a timer as the loop's current activity, then the
  // after-each hook. Called without mutex_ held.
  bool runAsActivity(const Handler& handler, const std::string& name);
  SendResult sendUntil(Handler handler, const std::atomic<bool>* cancel, std::string name,
                       std::optional<std::chrono::steady_clock::time_point> takenBy);

  friend class LoopWork;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable sendDone_;
  std::deque<Message> queue_;
  std::map<int, Timer> timers_;
  std::atomic<bool> running_{false};
  bool quitRequested_ = false;
  bool ended_ = false;
  std::thread::id loopThread_;
  FailureReport failureReport_;  // set before run(), read on the loop thread
  std::optional<Activity> activity_;  // under mutex_
  std::mutex hookMutex_;  // held while the hook runs and while it is replaced
  Handler afterEachHandler_;
};

// Says, for as long as it lives, what the handler that the calling thread's loop runs is
// doing, in words a person understands ("reading the card's readback"); the operator page
// shows it with the time since. Off a loop thread it does nothing. Ending, it gives back
// the description that was there before.
class LoopWork {
 public:
  explicit LoopWork(std::string work);
  ~LoopWork();
  LoopWork(const LoopWork&) = delete;
  LoopWork& operator=(const LoopWork&) = delete;

 private:
  EventLoop* loop_;
  std::string previous_;
  std::chrono::steady_clock::time_point previousSince_;
};

// A worker thread that hands `handler` to the loop every `interval` (synchronously,
// through send) until stopped. Stopping is cooperative and safe from the loop thread:
// a hand-over that is still waiting is dropped.
class PumpThread {
 public:
  PumpThread(EventLoop& loop, std::chrono::milliseconds interval, EventLoop::Handler handler,
             std::string name = "pump thread");
  ~PumpThread();
  PumpThread(const PumpThread&) = delete;
  PumpThread& operator=(const PumpThread&) = delete;

  void stop();

 private:
  void body();

  EventLoop& loop_;
  std::chrono::milliseconds interval_;
  EventLoop::Handler handler_;
  std::string name_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable stopSignal_;
  std::thread thread_;
};

// Blocks SIGTERM and SIGINT in the calling thread (call it in main before any thread
// starts, so every thread inherits the mask) and starts a thread that waits for them and
// posts `onSignal` to the loop. A second signal while the first is handled is ignored.
// On Windows Ctrl+C, Ctrl+Break, closing the console window, logging off and shutting
// down post `onSignal` the same way (blockQuitSignals does nothing there); for the last
// three, after which the system ends the program, the handler waits for the loop to end
// first, within the seconds the system gives. Windows has no signal that another program
// can send to a program without a console (a hidden program, or one started by an
// installer or a test): there setting the event named by quit_event_name.h asks
// for Quit the same way.
void handleQuitSignals(EventLoop& loop, EventLoop::Handler onSignal);
void blockQuitSignals();

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_EVENT_LOOP_H_
