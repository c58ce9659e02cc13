// The recent-transfers file as the next run finds it: arbitrary bytes parsed into events.
// Whatever it holds, no more than the bound is kept, every field is within its size, and
// the events kept are written back and read again unchanged. Any crash, leak or undefined
// behaviour is a finding.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "log/transfer_history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kestavo::log::TransferEvent;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t dropped = 0;
  const std::deque<TransferEvent> events = kestavo::log::parseTransferHistory(text, dropped);
  if (events.size() > kestavo::log::kMaxTransferEvents) __builtin_trap();
  for (const TransferEvent& event : events) {
    for (const std::string* field : {&event.at, &event.jobName, &event.side, &event.route,
                                     &event.result, &event.reason, &event.file}) {
      if (field->size() > kestavo::log::kMaxTransferFieldBytes) __builtin_trap();
    }
  }
  std::size_t droppedAgain = 0;
  const std::deque<TransferEvent> again = kestavo::log::parseTransferHistory(
      kestavo::log::transferHistoryText(events), droppedAgain);
  if (droppedAgain != 0 || again != events) __builtin_trap();
  return 0;
}
