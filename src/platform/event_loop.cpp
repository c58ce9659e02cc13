/*
 * Implements the loop. run() works on one thread: it empties the queue first, then runs one due
 * timer, then sleeps on wake_ until the next due time or a notify. send and sendWithin both go
 * through sendUntil, which queues a Message with a shared SendOutcome and waits on sendDone_ until
 * the loop settles it, the loop ends or the cancel flag is set. Queued and timer handlers run
 * through runAsActivity with mutex_ released. LoopWork finds the running loop through the
 * thread_local pointer and edits its activity_ under mutex_.
 */
#include "platform/event_loop.h"

#include <exception>

namespace kestavo::platform {

using std::chrono::steady_clock;

namespace {
// The loop that runs on this thread, for LoopWork.
thread_local EventLoop* runningLoop = nullptr;
}  // namespace

void EventLoop::setFailureReport(FailureReport report) {
  std::lock_guard<std::mutex> lock(mutex_);
  failureReport_ = std::move(report);
}

bool EventLoop::runGuarded(const Handler& handler, const std::string& name) {
  std::string what;
  try {
    // The report is called only after leaving the catch blocks, with the exception's text already
    // copied into `what`.
    handler();
    return true;
  } catch (const std::exception& exception) {
    what = exception.what();
  } catch (...) {
    what = "unknown exception";
  }
  if (failureReport_) {
    try {
      failureReport_(name, what);
    } catch (...) {
      // The report is the last resort; a report that fails has nobody left to tell.
    }
  }
  return false;
}

void EventLoop::setTimer(int id, std::chrono::milliseconds period, Handler handler,
                         std::string name) {
  if (name.empty()) name = "timer " + std::to_string(id);
  std::lock_guard<std::mutex> lock(mutex_);
  // The first tick comes one period from now, not at once. Replacing an id resets its phase and
  // gives it a new shared handler, which run() compares to learn whether the timer was replaced
  // while it ran.
  timers_[id] = Timer{period, steady_clock::now() + period,
                      std::make_shared<Handler>(std::move(handler)), std::move(name)};
  // Wakes run() so that it recomputes a sleep timed for the old earliest due time.
  wake_.notify_all();
}

void EventLoop::killTimer(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  // This may be called while the timer's own handler runs: run() holds its own copy of the handler
  // and looks the id up again afterwards.
  timers_.erase(id);
}

bool EventLoop::hasTimer(int id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timers_.count(id) != 0;
}

bool EventLoop::onLoopThread() const {
  return running_ && std::this_thread::get_id() == loopThread_;
}

bool EventLoop::send(Handler handler, const std::atomic<bool>* cancel, std::string name) {
  return sendUntil(std::move(handler), cancel, std::move(name), std::nullopt) == SendResult::kRan;
}

EventLoop::SendResult EventLoop::sendWithin(Handler handler, std::chrono::milliseconds wait,
                                            const std::atomic<bool>* cancel, std::string name) {
  return sendUntil(std::move(handler), cancel, std::move(name), steady_clock::now() + wait);
}

EventLoop::SendResult EventLoop::sendUntil(Handler handler, const std::atomic<bool>* cancel,
                                           std::string name,
                                           std::optional<steady_clock::time_point> takenBy) {
  // On the loop thread, waiting for the queue would deadlock. Here the limit of sendWithin and the
  // cancel flag do not apply.
  if (onLoopThread()) return runGuarded(handler, name) ? SendResult::kRan : SendResult::kNotRun;
  // Shared with the queued Message, so the waiter and the loop can each outlive the other.
  auto done = std::make_shared<SendOutcome>();
  std::unique_lock<std::mutex> lock(mutex_);
  if (ended_) return SendResult::kNotRun;
  queue_.push_back(Message{std::move(handler), cancel, done, std::move(name)});
  wake_.notify_all();
  auto over = [&] { return done->settled || ended_ || (cancel != nullptr && *cancel); };
  // The message must not outlive the flag and the caller's data it points to, which
  // their owner may destroy as soon as this returns.
  auto withdraw = [&] {
    std::erase_if(queue_, [&](const Message& message) { return message.done == done; });
  };
  // If the time runs out before the loop has taken the message, it is withdrawn and the answer is
  // kBusy. If the loop has already taken it, control falls through to wait without a limit for the
  // handler's end.
  if (takenBy && !sendDone_.wait_until(lock, *takenBy, over) && !done->taken) {
    withdraw();
    return SendResult::kBusy;
  }
  sendDone_.wait(lock, over);
  if (!done->settled) withdraw();  // cancelled before the loop took it
  return done->ran ? SendResult::kRan : SendResult::kNotRun;
}

void EventLoop::post(Handler handler, std::string name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_) return;
  // With no SendOutcome and no cancel flag, nobody waits; a post still queued at quit is simply
  // dropped.
  queue_.push_back(Message{std::move(handler), nullptr, nullptr, std::move(name)});
  wake_.notify_all();
}

void EventLoop::wakeSenders() {
  std::lock_guard<std::mutex> lock(mutex_);
  sendDone_.notify_all();
}

bool EventLoop::ended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_;
}

std::optional<EventLoop::Activity> EventLoop::activity() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return activity_;
}

void EventLoop::setAfterEachHandler(Handler hook) {
  std::lock_guard<std::mutex> lock(hookMutex_);
  afterEachHandler_ = std::move(hook);
}

bool EventLoop::runAsActivity(const Handler& handler, const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = steady_clock::now();
    // Work starts empty, with its time equal to the handler's start.
    activity_ = Activity{name, now, {}, now};
  }
  const bool ran = runGuarded(handler, name);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    activity_.reset();
  }
  // Holding hookMutex_ across the hook makes setAfterEachHandler wait for a running hook to
  // return. The hook runs before run() settles a send, so the sender already sees its effect.
  std::lock_guard<std::mutex> hookLock(hookMutex_);
  if (afterEachHandler_) runGuarded(afterEachHandler_, "after each handler");
  return ran;
}

void EventLoop::quit() {
  std::lock_guard<std::mutex> lock(mutex_);
  quitRequested_ = true;
  wake_.notify_all();
}

void EventLoop::run() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Resetting these flags lets the same loop be run again after it has ended.
    loopThread_ = std::this_thread::get_id();
    quitRequested_ = false;
    ended_ = false;
  }
  runningLoop = this;
  running_ = true;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quitRequested_) {
    if (!queue_.empty()) {
      Message message = std::move(queue_.front());
      queue_.pop_front();
      // Set under mutex_ before the handler runs, so a timed sender whose limit passes from now on
      // waits for the end instead of withdrawing the message.
      if (message.done) message.done->taken = true;
      // The cancel flag is read only once, when the message is taken; a message cancelled by then
      // is settled as not run.
      const bool cancelled = message.cancel != nullptr && *message.cancel;
      bool ran = false;
      if (!cancelled) {
        // Released so the handler can call setTimer, post or killTimer without deadlock.
        lock.unlock();
        ran = runAsActivity(message.handler, message.name);
        lock.lock();
      }
      if (message.done) {
        *message.done = SendOutcome{true, ran, true};
        sendDone_.notify_all();
      }
      continue;
    }
    // The earliest due timer, if any.
    auto now = steady_clock::now();
    auto next = steady_clock::time_point::max();
    int dueId = 0;
    bool anyDue = false;
    // timers_ is ordered by id, so among several due timers the lowest id runs first; next is the
    // earliest due time of all timers.
    for (auto& [id, timer] : timers_) {
      if (timer.due <= now && !anyDue) {
        dueId = id;
        anyDue = true;
      }
      if (timer.due < next) next = timer.due;
    }
    if (anyDue) {
      Timer& timer = timers_[dueId];
      // Copied out because the handler may replace or erase this Timer entry.
      std::shared_ptr<Handler> handler = timer.handler;
      const std::string name = timer.name;
      lock.unlock();
      runAsActivity(*handler, name);
      lock.lock();
      auto it = timers_.find(dueId);
      // A handler that replaced or killed its own timer has already decided its future.
      if (it != timers_.end() && it->second.handler == handler) {
        auto after = steady_clock::now();
        Timer& t = it->second;
        t.due += t.period;
        if (t.due <= after) {
          // For example, with a period of 10 ms, due at 100 and the handler finished at 135: due
          // becomes 110, still behind, so behind = 25/10 + 1 = 3 and due becomes 140, the first
          // boundary after now.
          auto behind = (after - t.due) / t.period + 1;
          t.due += t.period * behind;
        }
      }
      continue;
    }
    if (next == steady_clock::time_point::max()) {
      // With no timer, it sleeps until a post, send, setTimer or quit notifies.
      wake_.wait(lock);
    } else {
      wake_.wait_until(lock, next);
    }
  }
  // Still under mutex_, so no send or post can queue after this without seeing ended_.
  ended_ = true;
  // Nobody will run what is still queued: release the threads waiting in send().
  for (Message& message : queue_) {
    // Taken is set to true as well, so a waiter that wakes does not try to withdraw.
    if (message.done) *message.done = SendOutcome{true, false, true};
  }
  queue_.clear();
  sendDone_.notify_all();
  running_ = false;
  runningLoop = nullptr;
}

// Only run() sets runningLoop, on its own thread, so off a loop thread loop_ starts null.
LoopWork::LoopWork(std::string work) : loop_(runningLoop) {
  if (loop_ == nullptr) return;
  std::lock_guard<std::mutex> lock(loop_->mutex_);
  if (!loop_->activity_) {
    loop_ = nullptr;  // not inside a handler of the loop
    return;
  }
  // The outer description is saved so that nested LoopWork objects restore in reverse order: when
  // an inner one ends, the outer text shows again.
  previous_ = std::move(loop_->activity_->work);
  previousSince_ = loop_->activity_->workSince;
  loop_->activity_->work = std::move(work);
  loop_->activity_->workSince = steady_clock::now();
}

LoopWork::~LoopWork() {
  if (loop_ == nullptr) return;
  std::lock_guard<std::mutex> lock(loop_->mutex_);
  if (!loop_->activity_) return;
  loop_->activity_->work = std::move(previous_);
  loop_->activity_->workSince = previousSince_;
}

PumpThread::PumpThread(EventLoop& loop, std::chrono::milliseconds interval,
                       EventLoop::Handler handler, std::string name)
    : loop_(loop), interval_(interval), handler_(std::move(handler)), name_(std::move(name)) {
  thread_ = std::thread([this] { body(); });
}

PumpThread::~PumpThread() { stop(); }

void PumpThread::stop() {
  // Set before notifying, so that body's wait predicate and a send waiting on &stopping_ both see
  // it.
  stopping_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopSignal_.notify_all();
  }
  // Wakes a send() this pump may be blocked in; it sees its cancel flag and withdraws its message,
  // so join does not wait for a busy loop, even when stop runs on the loop thread.
  loop_.wakeSenders();
  if (thread_.joinable()) thread_.join();
}

void PumpThread::body() {
  while (!stopping_) {
    // With &stopping_ as the cancel flag, sendUntil withdraws the message before returning, so
    // nothing queued outlives this object.
    loop_.send(handler_, &stopping_, name_);
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits one interval after each hand-over; stop() cuts the wait short.
    stopSignal_.wait_for(lock, interval_, [this] { return stopping_.load(); });
  }
}

}  // namespace kestavo::platform
