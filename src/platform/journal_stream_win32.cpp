/*
 * Answers for systems without a journal: never the journal, and no name for tests.
 */
#include "platform/journal_stream.h"

namespace kestavo::platform {

bool isJournalStream(std::FILE*) { return false; }

std::optional<std::string> journalStreamNameForTests(std::FILE*) { return std::nullopt; }

}  // namespace kestavo::platform
