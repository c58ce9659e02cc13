// The board's end of the serial line: a pseudo-terminal pair (Linux) or a serial device.
#ifndef KESTAVO_TOOLS_BOARD_SIM_BOARD_LINE_H_
#define KESTAVO_TOOLS_BOARD_SIM_BOARD_LINE_H_

#include <memory>
#include <string>

namespace board_sim {

class Line {
 public:
  virtual ~Line() = default;
  // Waits up to `waitMs` for bytes and reads what came, at most `size`: the count read,
  // 0 when none came, negative when the line failed.
  virtual int read(unsigned char* buffer, int size, int waitMs) = 0;
  virtual bool write(const std::string& bytes) = 0;
  // The line settings that Kestavo set on its end, for the report; empty when the board
  // cannot see them (a real device).
  virtual std::string settings() = 0;
};

// A pseudo-terminal pair; `terminalPath` receives the end that Kestavo should use. Null,
// with the reason in `problem`, where the system has none.
std::unique_ptr<Line> openPseudoTerminal(std::string& terminalPath, std::string& problem);

// A serial device ("COMn" on Windows, a device path on Linux) at `baud`, 8N1, raw.
std::unique_ptr<Line> openDevice(const std::string& device, int baud, std::string& problem);

bool baudSupported(int baud);

}  // namespace board_sim

#endif  // KESTAVO_TOOLS_BOARD_SIM_BOARD_LINE_H_
