// Waiting for what the running program does, in end-to-end tests.
#ifndef KESTAVO_TESTS_WAIT_FOR_H_
#define KESTAVO_TESTS_WAIT_FOR_H_

#include <chrono>
#include <functional>
#include <thread>

namespace kestavo::tests {

// Each call names the time the program needs on a quiet machine. ctest runs these tests
// side by side, often on a machine that is building at the same time, so the wait allows
// several times that bound; a condition that holds ends the wait at once, so the slack
// costs nothing while the program behaves.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  constexpr int kSlack = 4;
  const auto end = std::chrono::steady_clock::now() + kSlack * limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

}  // namespace kestavo::tests

#endif  // KESTAVO_TESTS_WAIT_FOR_H_
