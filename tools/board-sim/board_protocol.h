// The interface board's side of the serial protocol, without any I/O: bytes from the
// line go in, the answer (if any) comes out. The board acknowledges (0x05) the enquiry
// with its 4-digit header, each unit block whose check byte is right, and the end of
// transmission (0x04), which makes the blocks received the console's values. It answers
// the request 0x02, K, u with the K + 2 bytes of unit u, or 0xFF when it has none.
#ifndef BOARD_SIM_BOARD_PROTOCOL_H_
#define BOARD_SIM_BOARD_PROTOCOL_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace board_sim {

// How the board misbehaves, on request.
struct Misbehaviour {
  bool neverAcknowledge = false;
  int refuseBlocks = 0;        // the first n blocks are refused as if their check failed
  bool garbage = false;        // every answer is replaced by bytes that mean nothing
  int silentAfterBytes = -1;   // a readback answer stops after this many bytes
  int shortUnit = -1;          // the readback answer of this unit lacks its last byte
  int printerAdds = 0;         // percent added to every key when a job is stored
};

class BoardProtocol {
 public:
  using Report = std::function<void(const std::string&)>;

  BoardProtocol(Misbehaviour misbehaviour, Report report)
      : misbehaviour_(misbehaviour), report_(std::move(report)) {}

  // Takes one byte from the line; answers what the board sends back (often nothing).
  std::string receive(std::uint8_t byte);
  // A message that stopped arriving midway is forgotten.
  void resetPartialMessage();
  bool inMessage() const { return state_ != State::kIdle; }

  // Unit -> K + 2 bytes: the console's current values.
  const std::map<int, std::string>& consoleValues() const { return console_; }

 private:
  enum class State { kIdle, kHeader, kBlockLength, kBlock, kRequestKeys, kRequestUnit };

  std::string answer(std::string bytes);
  std::string acknowledge();
  std::string finishBlock();
  std::string answerRequest(int keys, int unit);

  Misbehaviour misbehaviour_;
  Report report_;
  State state_ = State::kIdle;
  std::string message_;
  std::size_t blockLength_ = 0;
  int requestKeys_ = 0;
  int blocksSeen_ = 0;
  std::map<int, std::string> pending_;
  std::map<int, std::string> console_;
};

}  // namespace board_sim

#endif  // BOARD_SIM_BOARD_PROTOCOL_H_
