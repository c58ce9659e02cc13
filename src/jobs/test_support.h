// Helpers shared by the tests of this folder.
#ifndef KESTAVO_JOBS_TEST_SUPPORT_H_
#define KESTAVO_JOBS_TEST_SUPPORT_H_

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"

namespace kestavo::jobs::testing {

// A manual clock that lets a test act while the code under test waits, the way
// another program would change files in the meantime.
class ActingClock : public platform::ManualClock {
 public:
  void sleep(std::chrono::milliseconds duration) override {
    platform::ManualClock::sleep(duration);
    if (onSleep) onSleep();
  }

  std::chrono::milliseconds waitedSince(std::chrono::steady_clock::time_point start) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(monotonic() - start);
  }

  std::function<void()> onSleep;
};

// The texts of the log lines of a log file, without their time stamps.
inline std::vector<std::string> logTexts(const std::string& logFile) {
  std::vector<std::string> texts;
  const std::string content = platform::readFile(logFile).value_or("");
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find("\r\n", start);
    if (end == std::string::npos) end = content.size();
    const std::string line = content.substr(start, end - start);
    const std::size_t stampEnd = line.find(") ");
    texts.push_back(stampEnd == std::string::npos ? line : line.substr(stampEnd + 2));
    start = end + 2;
  }
  return texts;
}

}  // namespace kestavo::jobs::testing

#endif  // KESTAVO_JOBS_TEST_SUPPORT_H_
