// Where the board simulator of the end-to-end tests meets the program. On Linux the
// simulator opens a pseudo-terminal of its own and prints its name, and the program opens
// that terminal. Windows programs cannot make a pseudo-terminal: there the simulator
// serves one end of a null-modem pair, COM44, and the program opens the other, COM43
// (under wine, scripts/wine-serial-pair makes the pair).
#ifndef KESTAVO_PLATFORM_SERIAL_PAIR_FOR_TESTS_H_
#define KESTAVO_PLATFORM_SERIAL_PAIR_FOR_TESTS_H_

#include <string>
#include <vector>

namespace kestavo::platform::testing {

// What board-sim is given besides its misbehaviour.
inline std::vector<std::string> boardSimPlacement() {
#ifdef _WIN32
  return {"--port", "COM44"};
#else
  return {};
#endif
}

// The port the program opens, from the first line that board-sim printed; empty when
// the simulator did not come up.
inline std::string programPortFor(const std::string& boardFirstLine) {
#ifdef _WIN32
  return boardFirstLine.rfind("serving COM44", 0) == 0 ? "COM43" : std::string();
#else
  return boardFirstLine;
#endif
}

// Whether a configured port name can be pointed at another device while the program runs
// (a link, as udev makes for an adapter plugged in again). Windows ports have fixed names.
inline bool portNamesCanBeRepointed() {
#ifdef _WIN32
  return false;
#else
  return true;
#endif
}

}  // namespace kestavo::platform::testing

#endif  // KESTAVO_PLATFORM_SERIAL_PAIR_FOR_TESTS_H_
