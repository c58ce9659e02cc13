// Whether an output stream is the systemd journal: systemd names the stream it gave a
// service in JOURNAL_STREAM ("device:inode"). Windows has no such journal.
#ifndef KESTAVO_PLATFORM_JOURNAL_STREAM_H_
#define KESTAVO_PLATFORM_JOURNAL_STREAM_H_

#include <cstdio>
#include <optional>
#include <string>

namespace kestavo::platform {

bool isJournalStream(std::FILE* out);

// What JOURNAL_STREAM would say for `out` were it the journal; nullopt where there is
// no journal. For tests.
std::optional<std::string> journalStreamNameForTests(std::FILE* out);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_JOURNAL_STREAM_H_
