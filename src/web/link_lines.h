// Which lines of the activity log belong to which press link, for the link pages.
#ifndef KESTAVO_WEB_LINK_LINES_H_
#define KESTAVO_WEB_LINK_LINES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestavo::web {

// The press links the pages show.
enum class PageLink { kCard, kSerialBoard, kFtp, kSwitchBox };

// Whether log line `line` (with its time stamp) is about `link`. Traffic lines (bytes
// sent or received) belong to the card or the serial board, whichever of the two the
// configured format uses: `trafficLink`.
bool lineBelongsTo(PageLink link, std::string_view line, PageLink trafficLink);

// The last `count` lines of `lines` that belong to `link`, oldest first.
std::vector<std::string> lastLinesOf(PageLink link, const std::vector<std::string>& lines,
                                     PageLink trafficLink, std::size_t count);

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_LINK_LINES_H_
