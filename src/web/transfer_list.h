// The status page's list of recent transfers, newest first. A failed one is marked by a
// word as well as by its colour, so it stands out on any screen and to anyone.
#ifndef KESTAVO_WEB_TRANSFER_LIST_H_
#define KESTAVO_WEB_TRANSFER_LIST_H_

#include <string>
#include <vector>

#include "log/transfer_history.h"

namespace kestavo::web {

// The word that marks a failed transfer in the list.
inline constexpr char kFailedMark[] = "FAILED";

// `events` oldest first, as the history keeps them.
std::string transferListHtml(const std::vector<log::TransferEvent>& events);

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_TRANSFER_LIST_H_
