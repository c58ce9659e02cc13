// The operator pages as HTML, built from a copy of the run state.
#ifndef KESTAVO_WEB_PAGES_H_
#define KESTAVO_WEB_PAGES_H_

#include <string>
#include <string_view>
#include <vector>

#include "web/operator_run.h"

namespace kestavo::web {

// How often the log page asks for the tail again, in milliseconds.
inline constexpr int kLogRefreshMs = 2000;

std::string statusPage(const RunView& run, std::string_view pageToken);

// The settings form; `message` (escaped) above it when not empty, as an error when
// `refused` lists values that were not taken.
std::string settingsPage(const config::Configuration& settings, std::string_view pageToken,
                         std::string_view message, const std::vector<std::string>& refused);

// The log page; its refresh script runs only under the policy that names `scriptNonce`.
std::string logPage(const RunView& run, std::string_view scriptNonce);
// The text of the tail, one line each, for the page's refresh.
std::string logTailText(const RunView& run);

std::string linksPage(const RunView& run);

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_PAGES_H_
