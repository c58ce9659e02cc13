#include "links/link_state.h"

#include <mutex>
#include <utility>

namespace kestavo::links {
namespace {

bool isTransferResult(const std::vector<std::pair<std::string, std::string>>& entries) {
  for (const auto& [name, value] : entries) {
    if (name == "Transfer") return value == "successful transfered" || value == "not transfered";
  }
  return false;
}

}  // namespace

std::string_view statusTextOf(LinkCondition condition) {
  return condition == LinkCondition::kConnected ? "connected" : "not connected";
}

LinkState::LinkState(log::ActivityLog& log, Show show) : log_(log), show_(std::move(show)) {}

void LinkState::report(LinkCondition condition, std::string_view text) {
  change(condition, text, false, false);
}

void LinkState::reportRoutine(LinkCondition condition, std::string_view text) {
  change(condition, text, true, false);
}

void LinkState::closed() { change(LinkCondition::kNotConnected, "Not connected", false, true); }

void LinkState::change(LinkCondition condition, std::string_view text, bool keepTransferResult,
                       bool forceStatus) {
  // The log's lock keeps the state, the status file and the order of the texts together
  // when two threads report at once.
  std::lock_guard lock(log_.logLock());
  const bool newEntry =
      !condition_ || statusTextOf(*condition_) != statusTextOf(condition) || forceStatus;
  const bool newText = !condition_ || text_ != text;
  condition_ = condition;
  text_ = text;
  if (newEntry && !(keepTransferResult && isTransferResult(log_.statusEntries()))) {
    log_.setStatus(statusTextOf(condition));
  }
  if (newText && show_) show_(text);
}

std::optional<LinkCondition> LinkState::condition() const {
  std::lock_guard lock(log_.logLock());
  return condition_;
}

std::string LinkState::text() const {
  std::lock_guard lock(log_.logLock());
  return text_;
}

}  // namespace kestavo::links
