// What card-sim keeps and answers: the frames it takes from Kestavo, the console values
// of the last job, and the frames of a readback. Written apart from Kestavo's own frame
// code, so that the two check each other.
#ifndef KESTAVO_TOOLS_CARD_SIM_CARD_CONSOLE_H_
#define KESTAVO_TOOLS_CARD_SIM_CARD_CONSOLE_H_

#include <cstdint>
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

// One package of a readback: its frame, and the frame as first sent when the card sends
// it with a wrong sum first.
struct Package {
  std::string frame;
  std::string firstFrame;
};

class Console {
 public:
  // Takes a job frame (header, name, unit, clear, end). A job replaces the console's
  // values.
  void take(const Frame& frame);
  // Console values of its own, from a console file (see the usage text of card-sim):
  // false with `error` naming the line when the text is not one.
  bool load(std::string_view text, std::string& error);
  // The packages of a readback: the start package, one unit frame per unit, the name,
  // STOP. `printerAdds` percent is added to every zone of a job's units, as a printer
  // would correct them; values of a console file go back as they stand. With
  // `wrongSums` every unit and name package is first sent with a wrong sum.
  std::vector<Package> readback(int printerAdds, bool wrongSums) const;
  std::size_t unitCount() const { return units_.size(); }

 private:
  // In the order the readback sends them; a job's units by unit number.
  std::vector<ConsoleUnit> units_;
  std::string name_;
  bool printerCorrects_ = true;
};

}  // namespace card_sim

#endif  // KESTAVO_TOOLS_CARD_SIM_CARD_CONSOLE_H_
