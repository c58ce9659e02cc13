#include "links/link_state.h"

#include <mutex>
#include <utility>

namespace kestavo::links {
namespace {

std::string transferEntry(const std::vector<std::pair<std::string, std::string>>& entries) {
  for (const auto& [name, value] : entries) {
    if (name == "Transfer") return value;
  }
  return {};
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
  if (newEntry) {
    const std::string transfer = transferEntry(log_.statusEntries());
    const bool failure = transfer == "not transfered";
    const bool result = failure || transfer == "successful transfered";
    // A transfer's failure stays until a later job succeeds or the operator acts (Stop,
    // Quit); the switch box's routine changes leave a success too.
    log_.setLinkStatus(statusTextOf(condition),
                       forceStatus || !(keepTransferResult ? result : failure));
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
