/*
 * Polls a file's size through the given clock until two consecutive readings agree, and takes that
 * agreement to mean the writer has finished.
 */
#include "jobs/stable_file.h"

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/files.h"

namespace kestavo::jobs {

namespace {

constexpr int kPolls = 10;
constexpr std::chrono::milliseconds kPollInterval{2};

struct Match {
  std::string path;
  std::uint64_t size = 0;
};

std::optional<Match> firstMatchingFile(const std::string& pattern) {
  for (const platform::FileInfo& entry : platform::findFiles(pattern)) {
    if (!entry.isDirectory) return Match{entry.path, entry.size};
  }
  return std::nullopt;
}

}  // namespace

std::string waitForStableFile(platform::Clock& clock, std::string_view folder,
                              std::string_view name) {
  std::string pattern(folder);
  if (!name.empty()) {
    pattern += "/";
    pattern += name;
  }

  // Starting from 0 makes a missing or empty file agree on the first poll after 2 ms, and the zero
  // check below then rejects it.
  std::uint64_t previousSize = 0;
  std::optional<Match> match;
  bool stable = false;
  for (int poll = 0; poll < kPolls && !stable; ++poll) {
    clock.sleep(kPollInterval);
    match = firstMatchingFile(pattern);
    const std::uint64_t size = match ? match->size : 0;
    stable = size == previousSize;
    previousSize = size;
  }
  // At most 10 polls of 2 ms each, so a file still growing after 20 ms is given up.
  if (!stable || previousSize == 0 || !match) return {};
  if (name.empty()) return std::string(folder);
  return match->path;
}

}  // namespace kestavo::jobs
