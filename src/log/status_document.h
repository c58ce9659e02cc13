// The status document that tells Solvane the state of the press link and of the last
// transfer: a JMF command whose olvar:command element carries one attribute per entry.
#ifndef KESTAVO_LOG_STATUS_DOCUMENT_H_
#define KESTAVO_LOG_STATUS_DOCUMENT_H_

#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace kestavo::log {

inline constexpr char kJdfNamespace[] = "http://www.CIP4.org/JDFSchema_1_1";
inline constexpr char kOlvarNamespace[] = "http://www.olvar.com/schema/olvar";

using StatusEntries = std::vector<std::pair<std::string, std::string>>;

// The whole file text: the XML declaration followed by the printed JMF tree, stamped
// with `utcTime` as "%d-%d-%dT%d:%d:%dGMT".
std::string statusDocument(const StatusEntries& entries, const platform::CalendarTime& utcTime);

}  // namespace kestavo::log

#endif  // KESTAVO_LOG_STATUS_DOCUMENT_H_
