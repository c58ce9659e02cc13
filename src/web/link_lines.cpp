/*
 * Sorts activity log lines by press link through substring marks. A traffic line goes only to the
 * link given as trafficLink; any other line goes to each link whose marks it holds, so one line
 * may show under several links. lastLinesOf walks the log from its end and stops once it has
 * enough.
 */
#include "web/link_lines.h"

#include <algorithm>
#include <initializer_list>

namespace kestavo::web {
namespace {

bool holdsAny(std::string_view line, std::initializer_list<std::string_view> marks) {
  return std::any_of(marks.begin(), marks.end(),
                     [&](std::string_view mark) { return line.find(mark) != std::string_view::npos; });
}

// "(<time>) S => C" and "(<time>) S <= C": bytes on the wire.
bool isTrafficLine(std::string_view line) {
  // The time stamp is taken to end at the first ") ", and the direction mark must start right
  // after it.
  const std::size_t close = line.find(") ");
  if (close == std::string_view::npos) return false;
  const std::string_view rest = line.substr(close + 2);
  return rest.rfind("S => C", 0) == 0 || rest.rfind("S <= C", 0) == 0;
}

}  // namespace

bool lineBelongsTo(PageLink link, std::string_view line, PageLink trafficLink) {
  // Traffic lines are decided before the marks, so a byte dump that happens to hold a mark counts
  // for no other link.
  if (isTrafficLine(line)) return link == trafficLink;
  switch (link) {
    // Marks are case-sensitive, which is why "Card" and "card" are listed separately.
    case PageLink::kCard:
      return holdsAny(line, {"Card", "card", "udtools", "Message  ", "save inkkeys2",
                             "receive timeout"});
    case PageLink::kSerialBoard:
      return holdsAny(line, {"serial", "port ", "Count", "jobtotallen", "Receive ",
                             "ToBoard", "FromSerBoard"});
    case PageLink::kFtp:
      return holdsAny(line, {"ftp"});
    case PageLink::kSwitchBox:
      return holdsAny(line, {"pos f", "sb_if", "switch box", "swbox"});
  }
  return false;
}

std::vector<std::string> lastLinesOf(PageLink link, const std::vector<std::string>& lines,
                                     PageLink trafficLink, std::size_t count) {
  std::vector<std::string> found;
  for (auto line = lines.rbegin(); line != lines.rend() && found.size() < count; ++line) {
    if (lineBelongsTo(link, *line, trafficLink)) found.push_back(*line);
  }
  // Reversed so the result is oldest first, as the log is.
  std::reverse(found.begin(), found.end());
  return found;
}

}  // namespace kestavo::web
