/*
 * Recognizes the systemd journal by comparing the device and inode numbers named in JOURNAL_STREAM
 * with those of the stream's descriptor. The test helper formats the same two numbers in the same
 * colon-separated way.
 */
#include <sys/stat.h>

#include <cstdlib>

#include "platform/journal_stream.h"

namespace kestavo::platform {

bool isJournalStream(std::FILE* out) {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (stream == nullptr) return false;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  // A value that does not parse as two numbers around a colon, as in 8:1234, means no journal.
  if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return false;
  struct stat info {};
  if (::fstat(::fileno(out), &info) != 0) return false;
  return static_cast<unsigned long long>(info.st_dev) == device &&
         static_cast<unsigned long long>(info.st_ino) == inode;
}

std::optional<std::string> journalStreamNameForTests(std::FILE* out) {
  struct stat info {};
  if (::fstat(::fileno(out), &info) != 0) return std::nullopt;
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

}  // namespace kestavo::platform
