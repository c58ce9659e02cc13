// Whether the loop to the press works, at a glance: a state per link in use (connected,
// not connected, failing) with the link's last line, the time since the last successful
// transfer, and one word for the whole that the page's title carries into the browser tab.
#ifndef KESTAVO_WEB_LINK_HEALTH_H_
#define KESTAVO_WEB_LINK_HEALTH_H_

#include <cstdint>
#include <string>
#include <vector>

#include "web/operator_run.h"

namespace kestavo::web {

inline constexpr char kConnected[] = "connected";
inline constexpr char kNotConnected[] = "not connected";
inline constexpr char kFailing[] = "failing";

struct LinkHealth {
  std::string id;
  std::string name;
  std::string state;  // kConnected, kNotConnected or kFailing
  std::string line;   // the link's last line, or what the last transfer said
  std::string warning = {};  // the link's warning; empty for none
};

// The links the press format uses; a format that writes console files has its console
// folder as its link. A link is failing while the newest transfer failed.
std::vector<LinkHealth> linkHealth(const RunView& run);

// The worst state of `links`: failing before not connected before connected.
std::string overallHealth(const std::vector<LinkHealth>& links);

// "45 s", "3 min 12 s", "2 h 5 min", "3 days 4 h".
std::string durationText(std::int64_t seconds);

// The state of every link and the time since the last successful transfer.
std::string linkHealthHtml(const RunView& run);

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_LINK_HEALTH_H_
