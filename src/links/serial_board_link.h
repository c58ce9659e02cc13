// The serial interface board: opens the configured port, sends a job as the header and
// one handshaked block per unit, and asks the board for the console's values.
//
// Every exchange is traced into files of the data folder, rewritten each time:
// "ToBoard.out" (the bytes of a job transfer, both ways), "ToBoardData.out" (the job data
// prepared for the board), "FromSerBoard.out" (the bytes of a readback, both ways) and
// "FromSerBoardData.out" (the collected values). A readback that brings values leaves
// them in "Temp/temp.BIN", which the next job reads for the further values.
//
// Runs on the main loop's thread only; waits are short and bounded, so a board that is
// silent or talks nonsense costs a few seconds per exchange and never stops the program.
//
// A port whose device goes away during an exchange (the board's USB adapter unplugged,
// its end of the line closed) ends the exchange at once and is closed, with the status
// "not connected"; the next transfer opens the configured name again, so a device that
// comes back under that name is used without Stop and Start.
#ifndef KESTAVO_LINKS_SERIAL_BOARD_LINK_H_
#define KESTAVO_LINKS_SERIAL_BOARD_LINK_H_

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "jobs/inkkey_job.h"
#include "links/link_state.h"
#include "links/press_link.h"
#include "links/serial_board_data.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

namespace kestavo::links {

// Opens the line of a port name with the given settings; null on failure with the
// reason in `problem`.
using SerialLineOpener = std::function<std::unique_ptr<platform::SerialLine>(
    const std::string& portName, const platform::SerialSettings& settings,
    std::string* problem)>;

// Opens real serial ports.
SerialLineOpener serialPortOpener();

struct SerialBoardContext {
  log::ActivityLog& log;
  platform::Clock& clock;
  // SERIAL_* and MACHINE_NO, read at each use.
  const config::Configuration& configuration;
  std::string appDataPath;
  SerialLineOpener openLine;
  // Where the link reports its state; none in tests that do not look.
  LinkState* linkState = nullptr;
};

class SerialBoardLink : public PressLink {
 public:
  // How long one reply cycle waits for the board's first byte. A board answers within a
  // few byte times; the bound keeps a silent board from holding the main loop.
  static constexpr std::chrono::milliseconds kReplyWait{50};
  static constexpr int kAcknowledgeCycles = 10;
  static constexpr int kBlockAttempts = 3;
  static constexpr int kReadbackCycles = 100;

  enum class Received { kData, kNoData, kNotConnected };

  explicit SerialBoardLink(SerialBoardContext context);
  ~SerialBoardLink() override;

  // Opens the configured port unless it is open. Sets the status "connected" or, with a
  // log line saying why, "not connected".
  bool open() override;
  // Closes the port (when open) and sets the status "not connected".
  void close() override;
  bool isOpen() const override { return line_ != nullptr; }

  // Sends `job` for `units` units of `keys` keys, with the further values of the last
  // readback; sets the status "successful transfered" or "not transfered" and the
  // connection text. True when the board acknowledged every step.
  bool sendJob(const jobs::InkKeyJob& job, int units, int keys);

  // The handshake alone: enquiry and header, then each block of K + 5 bytes, then end of
  // transmission. Opens the port when it is closed.
  bool sendToBoard(int keys, int blockCount, std::string_view header, std::string_view blocks);

  struct Readback {
    Received received = Received::kNoData;
    // The units, counted from 0, whose answer did not arrive whole: the board went
    // silent within it, or it ran past the unit's K + 2 bytes. Their values are not
    // known; the other units' are. In order.
    std::vector<int> missingUnits;
  };

  // Asks for the values of `units` units of `keys` keys, unit by unit. A unit whose
  // answer is damaged is logged by its number ("unit N readback incomplete") and passed
  // over, and the readback goes on with the next unit; the board's "no data" ends it.
  // kNotConnected when the port cannot be opened, or when its device went away before
  // any unit arrived. When at least one unit arrived whole, the units are left in "Temp/temp.BIN", each
  // at its own place, and the result is kData. A missing unit's place there keeps the
  // previous readback's record when it had one (so the next job carries that unit's
  // further value on), else holds zeros and the default further value; past the last
  // unit that arrived the file ends.
  Readback readFromBoard(int units, int keys);

  // Appends to `readbackJob` the units that "Temp/temp.bin" holds, at most `units`,
  // passing over `missingUnits`.
  int readBoardReadback(int units, int keys, const jobs::InkKeyJob& previewJob,
                        jobs::InkKeyJob& readbackJob,
                        const std::vector<int>& missingUnits = {}) const;

 private:
  struct Reply {
    std::string bytes;
    bool acknowledged = false;
  };

  std::string portName() const;
  std::string dataFile(std::string_view name) const;
  bool ensureOpen();
  bool lineGone() const;
  // Closes a line whose device has gone, so that the next transfer opens its name again.
  void closeIfGone();
  void writeByte(std::uint8_t byte, std::string& trace);
  void writeBytes(std::string_view bytes, std::string& trace, bool paced);
  Reply replyCycle(std::size_t maxBytes, std::string& trace);
  bool waitForAcknowledge(std::string& trace);
  void report(LinkCondition condition, std::string_view text) const;

  SerialBoardContext context_;
  std::unique_ptr<platform::SerialLine> line_;
  std::string openPortName_;
  int failedWrites_ = 0;
};

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_SERIAL_BOARD_LINK_H_
