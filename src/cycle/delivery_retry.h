// How soon a job that the press did not take is tried again.
//
// A link that is down stays down for a while: trying it on every tick would hold the
// cycle (and, on switch-box presses, the console's line) on the same job again and again,
// and the commands behind it (a synchronize, another job) would never get their turn.
// So after a failed delivery the next attempt waits: the next tick after the first
// failure, one minute after the second, five minutes after the third and every later
// one. A delivery that goes out starts the count anew. Between attempts the cycle goes
// on with its other work.
#ifndef KESTAVO_CYCLE_DELIVERY_RETRY_H_
#define KESTAVO_CYCLE_DELIVERY_RETRY_H_

#include <array>
#include <chrono>

#include "platform/clock.h"

namespace kestavo::cycle {

class DeliveryRetry {
 public:
  // The pause after the first, the second and every later failure in a row; no pause
  // means the next tick.
  static constexpr std::array<std::chrono::seconds, 3> kPauses{
      std::chrono::seconds(0), std::chrono::minutes(1), std::chrono::minutes(5)};

  explicit DeliveryRetry(const platform::Clock& clock) : clock_(&clock) {}

  // A delivery failed: the next attempt waits the next pause, measured from now.
  void failed();
  // A delivery went out: the next failure starts with the shortest pause again.
  void succeeded();
  // Whether the next attempt may be made now.
  bool due() const;
  // The way to the press is back: the next attempt may be made now, and a failure after
  // it goes on from the pauses reached.
  void dueNow() { notBefore_ = {}; }
  // The failures in a row so far.
  int failures() const { return failures_; }
  // The pause that the last failure set; zero before any.
  std::chrono::seconds pause() const;

 private:
  const platform::Clock* clock_;
  int failures_ = 0;
  std::chrono::steady_clock::time_point notBefore_{};
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_DELIVERY_RETRY_H_
