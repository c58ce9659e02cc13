// What card-sim keeps and answers: the frames it takes from Kestavo, the console values
// of the last job, and the frames of a readback. Written apart from Kestavo's own frame
// code, so that the two check each other.
#ifndef KESTAVO_TOOLS_CARD_SIM_CARD_CONSOLE_H_
#define KESTAVO_TOOLS_CARD_SIM_CARD_CONSOLE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace card_sim {

struct Frame {
  std::uint8_t command = 0;
  std::string data;
  bool sumOk = true;
};

// Frames out of a byte stream; bytes of an incomplete frame stay for the next feed.
class FrameReader {
 public:
  void feed(std::string_view bytes) { buffer_.append(bytes); }
  std::optional<Frame> next();

 private:
  std::string buffer_;
};

std::string frame(std::uint8_t command, std::string_view data, bool wrongSum = false);

struct ConsoleUnit {
  std::uint8_t colour = 0;
  std::uint8_t unit = 0;
  std::uint16_t ductor = 0;
  std::vector<std::uint16_t> zones;
};

class Console {
 public:
  // Takes a job frame (header, name, unit, clear, end).
  void take(const Frame& frame);
  // The frames of a readback: the start package, one unit frame per unit, the name,
  // STOP. `printerAdds` percent is added to every zone, as a printer would correct it.
  std::vector<std::string> readback(int printerAdds, bool wrongSums) const;
  std::size_t unitCount() const { return units_.size(); }

 private:
  std::map<int, ConsoleUnit> units_;
  std::string name_;
};

}  // namespace card_sim

#endif  // KESTAVO_TOOLS_CARD_SIM_CARD_CONSOLE_H_
