/*
 * Counts failed deliveries in a row and uses the monotonic clock to set when the next attempt is
 * due.
 */
#include "cycle/delivery_retry.h"

#include <algorithm>

namespace kestavo::cycle {

std::chrono::seconds DeliveryRetry::pause() const {
  if (failures_ == 0) return std::chrono::seconds(0);
  // Failures 1, 2, and 3 or more pick 0 s, 60 s and 300 s.
  const auto step = std::min<std::size_t>(static_cast<std::size_t>(failures_), kPauses.size());
  return kPauses[step - 1];
}

void DeliveryRetry::failed() {
  ++failures_;
  notBefore_ = clock_->monotonic() + pause();
}

void DeliveryRetry::succeeded() {
  failures_ = 0;
  notBefore_ = {};
}

bool DeliveryRetry::due() const { return failures_ == 0 || clock_->monotonic() >= notBefore_; }

}  // namespace kestavo::cycle
