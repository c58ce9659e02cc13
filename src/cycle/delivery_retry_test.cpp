#include "cycle/delivery_retry.h"

#include <gtest/gtest.h>

namespace kestavo::cycle {
namespace {

using namespace std::chrono_literals;

// Each row: what happens, then how long after it the next attempt is still not due and
// from when it is.
TEST(DeliveryRetryTest, PausesGrowFromTheNextTickToOneMinuteToFiveAndStartOverOnSuccess) {
  enum class Event { kFailed, kSucceeded };
  struct Step {
    Event event;
    std::chrono::seconds pause;  // due again this long after the event, not a second before
  };
  const Step steps[] = {
      {Event::kFailed, 0s},       // the next tick
      {Event::kFailed, 60s},      //
      {Event::kFailed, 300s},     //
      {Event::kFailed, 300s},     // capped
      {Event::kFailed, 300s},     //
      {Event::kSucceeded, 0s},    // a delivery that goes out
      {Event::kFailed, 0s},       // starts over
      {Event::kFailed, 60s},      //
  };
  platform::ManualClock clock;
  DeliveryRetry retry(clock);
  EXPECT_TRUE(retry.due());
  int row = 0;
  for (const Step& step : steps) {
    ++row;
    step.event == Event::kFailed ? retry.failed() : retry.succeeded();
    EXPECT_EQ(retry.pause(), step.pause) << "row " << row;
    if (step.pause > 0s) {
      clock.advance(step.pause - 1s);
      EXPECT_FALSE(retry.due()) << "row " << row;
      clock.advance(1s);
    }
    EXPECT_TRUE(retry.due()) << "row " << row;
  }
  EXPECT_EQ(retry.failures(), 2);
}

}  // namespace
}  // namespace kestavo::cycle
