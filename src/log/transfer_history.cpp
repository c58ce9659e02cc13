/*
 * Keeps the recent transfer events in memory and in a text file, and converts between the two.
 * After a head line, each event is one tab-separated line of nine fields, ended by a tab and a
 * semicolon. boundedEvent cuts every text field when an event is recorded, written or read.
 * TransferHistory guards its deque with one mutex: load replaces the events from the file, record
 * stamps an event, appends it, trims the list and rewrites the file, and events copies them out.
 */
#include "log/transfer_history.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <optional>
#include <utility>

namespace kestavo::log {
namespace {

// Only the first line is compared with this; a first line that differs is parsed as an event.
constexpr std::string_view kHead = "kestavo recent transfers 1";
// Ends every whole line: a line cut short by a full disk or a crash of an older writer
// lacks it and is not taken for an event with a shortened last field.
constexpr std::string_view kLineEnd = "\t;";
constexpr std::size_t kFields = 9;
// Every field at its longest, with its separator, and the line end: the largest file a
// history can write, doubled for room. Anything larger is not ours.
constexpr std::uint64_t kLargestFile =
    2 * (kHead.size() + 1 + kMaxTransferEvents * (kFields * (kMaxTransferFieldBytes + 1) + 4));

// One line of the file's field: no separators or line breaks inside it, at most
// kMaxTransferFieldBytes, not cut inside a UTF-8 character.
std::string fieldText(std::string_view text) {
  std::string out;
  out.reserve(std::min(text.size(), kMaxTransferFieldBytes));
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A tab, CR or LF in a name becomes a blank, so it cannot split a field or a line. One byte in
    // gives one byte out.
    out += byte < 0x20 || byte == 0x7F ? ' ' : c;
  }
  if (out.size() > kMaxTransferFieldBytes) {
    // out[cut] is the first byte dropped. If it continues a UTF-8 character, the cut backs up to
    // that character's lead byte.
    std::size_t cut = kMaxTransferFieldBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return out;
}

TransferEvent boundedEvent(TransferEvent event) {
  // unixSeconds and direction are not text; the seven strings are bounded.
  for (std::string* field : {&event.at, &event.jobName, &event.side, &event.route,
                             &event.result, &event.reason, &event.file}) {
    *field = fieldText(*field);
  }
  return event;
}

std::optional<TransferDirection> directionOf(std::string_view text) {
  if (text == directionText(TransferDirection::kToPress)) return TransferDirection::kToPress;
  if (text == directionText(TransferDirection::kFromPress)) return TransferDirection::kFromPress;
  // Only the exact words directionText writes are read back, so "sideways" drops the line.
  return std::nullopt;
}

std::optional<TransferEvent> parseLine(std::string_view line) {
  // A line without the end marker was cut short and is rejected whole.
  if (line.size() < kLineEnd.size() || line.substr(line.size() - kLineEnd.size()) != kLineEnd) {
    return std::nullopt;
  }
  line.remove_suffix(kLineEnd.size());
  std::array<std::string_view, kFields> fields;
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    // Checked before storing, so a tenth field is rejected instead of written past the array. A
    // line of ten fields returns here on the pass after its ninth.
    if (count == kFields) return std::nullopt;
    fields[count++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (count != kFields) return std::nullopt;
  for (const std::string_view field : fields) {
    // Writing never makes a longer field, so a longer one is rejected.
    if (field.size() > kMaxTransferFieldBytes) return std::nullopt;
  }
  TransferEvent event;
  const std::string_view seconds = fields[0];
  const auto [end, error] =
      std::from_chars(seconds.data(), seconds.data() + seconds.size(), event.unixSeconds);
  // The whole field must be a decimal integer; "12x" or an empty field drops the line.
  if (error != std::errc() || end != seconds.data() + seconds.size()) return std::nullopt;
  const std::optional<TransferDirection> direction = directionOf(fields[4]);
  if (!direction) return std::nullopt;
  event.at = fields[1];
  event.jobName = fields[2];
  event.side = fields[3];
  event.direction = *direction;
  event.route = fields[5];
  event.result = fields[6];
  event.reason = fields[7];
  event.file = fields[8];
  return event;
}

}  // namespace

std::string_view directionText(TransferDirection direction) {
  return direction == TransferDirection::kToPress ? "to press" : "from press";
}

std::string transferHistoryText(const std::deque<TransferEvent>& events) {
  std::string text(kHead);
  text += '\n';
  for (const TransferEvent& event : events) {
    const TransferEvent bounded = boundedEvent(event);
    text += std::to_string(bounded.unixSeconds);
    for (const std::string_view field :
         {std::string_view(bounded.at), std::string_view(bounded.jobName),
          std::string_view(bounded.side), directionText(bounded.direction),
          std::string_view(bounded.route), std::string_view(bounded.result),
          std::string_view(bounded.reason), std::string_view(bounded.file)}) {
      text += '\t';
      text += field;
    }
    text += kLineEnd;
    text += '\n';
  }
  return text;
}

std::deque<TransferEvent> parseTransferHistory(std::string_view text, std::size_t& dropped) {
  std::deque<TransferEvent> events;
  dropped = 0;
  bool first = true;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    // A trailing CR is removed, so CR LF line ends read the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      first = false;
      // Only the first line may be the head. A later copy fails to parse and is counted as
      // dropped.
      if (line == kHead) continue;
    }
    if (line.empty()) continue;
    if (std::optional<TransferEvent> event = parseLine(line)) {
      // Control characters that another writer left in a field go as they would on writing,
      // so that the events read are the events written back.
      events.push_back(boundedEvent(std::move(*event)));
    } else {
      ++dropped;
    }
  }
  while (events.size() > kMaxTransferEvents) events.pop_front();
  return events;
}

TransferHistory::TransferHistory(std::string path, ActivityLog& log, platform::Clock& clock,
                                 platform::FileSystem& files)
    : path_(std::move(path)), log_(log), clock_(clock), files_(files) {}

void TransferHistory::load() {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.clear();
  // A missing file is an empty history, and nothing is logged.
  if (!files_.fileExists(path_)) return;
  // kLargestFile is the read limit. The tests' 4 MiB file is not read, and the history starts
  // empty with a log line.
  const std::optional<std::string> text = files_.readWholeFile(path_, kLargestFile);
  if (!text) {
    log_.writeLine("recent transfers not read, starting empty:" +
                   std::to_string(files_.lastError()) + " " + path_);
    return;
  }
  std::size_t dropped = 0;
  events_ = parseTransferHistory(*text, dropped);
  if (dropped > 0) {
    log_.writeLine("recent transfers: " + std::to_string(dropped) +
                   " damaged lines dropped, " + std::to_string(events_.size()) + " kept " +
                   path_);
  }
}

void TransferHistory::record(TransferEvent event) {
  // The clock is read before the lock is taken, once for unixSeconds and once for at.
  event.unixSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                          clock_.now().time_since_epoch())
                          .count();
  event.at = platform::formatTime("%Y-%m-%d %H:%M:%S", clock_.localTime());
  std::lock_guard<std::mutex> lock(mutex_);
  // Appending, trimming and writing under one lock keep the file in step with memory when records
  // come from several threads.
  events_.push_back(boundedEvent(std::move(event)));
  while (events_.size() > kMaxTransferEvents) events_.pop_front();
  writeLocked();
}

void TransferHistory::writeLocked() {
  // With an empty path the history lives in memory only.
  if (path_.empty()) return;
  // On failure the event stays in events_: this run shows it, but the next load does not.
  if (!files_.writeFile(path_, transferHistoryText(events_))) {
    log_.writeLine("recent transfers not written:" + std::to_string(files_.lastError()) + " " +
                   path_);
  }
}

std::vector<TransferEvent> TransferHistory::events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A copy is taken under the lock, so callers can read it while records go on.
  return {events_.begin(), events_.end()};
}

}  // namespace kestavo::log
