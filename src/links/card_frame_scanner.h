// Turns the bytes that arrive from a console card into frames and package texts.
//
// TCP is a byte stream: a frame may arrive over several reads, and one read may hold
// many frames. The scanner keeps an incomplete frame at the end of a block and
// completes it with the next block, instead of dropping it and waiting for the card to
// repeat it. Frames are taken whole by their length field; a length that no card frame
// can have (above kMaxAcceptedData) is not waited for: the preamble is skipped and the
// scan looks for the next one. Nothing is ever read outside the bytes received.
//
// Package texts, one per decoded frame:
//   unit data (0x03):  "<unit>;front|back;<BLK|CYN|MAG|YEL|SPOTn|DUMMYCOLOR>;<ductor %.1f>;
//                       <zone %.2f> <zone> ...;" or "NoUnit"
//   job name (0x04):   "Name$<name>"
//   stop (0x05, 0x07): "STOP"
// A scan's text joins them with "***NewPackage" in front of every frame after the first
// (acknowledges do not count), so the frames that carry no text still leave their mark.
#ifndef KESTAVO_LINKS_CARD_FRAME_SCANNER_H_
#define KESTAVO_LINKS_CARD_FRAME_SCANNER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestavo::links {

// What shapes the text of unit frames during one readback.
struct PackageDecoding {
  // The coater unit (colour 0x1F) carries the coater value instead of a unit.
  bool coaterHandling = false;
  // Unit numbers outside 1..12 are taken as they are (consoles that number their back
  // units from 13 on); otherwise they are "NoUnit".
  bool unitOffset = false;
  int unitNumberOffset = 0;
};

struct CardScan {
  bool startPackageSeen = false;
  bool ackSeen = false;
  // Frames other than acknowledges, and how many of them were decoded into a text.
  int packageCount = 0;
  int decodedCount = 0;
  bool sumOk = true;
  // Every decoded frame's text, in order; empty when the scan was not accepted.
  std::vector<std::string> packages;
  // The joined text (see the file comment); empty when nothing valid arrived.
  std::string text;
  // The last message frame's text; a single blank for an empty message.
  std::optional<std::string> message;
  // The coater value a coater unit carried (ductor / 100).
  std::optional<int> coaterValue;
  // Whether the scan is taken: every decoded frame's sum was right, or it is a bare
  // "STOP".
  bool accepted() const { return sumOk || text == "STOP"; }
};

class CardFrameScanner {
 public:
  static constexpr std::size_t kMaxAcceptedData = 4096;

  // Scans `block` after the bytes kept from the last call.
  CardScan scan(std::string_view block);
  // Forgets kept bytes and the readback's running unit counter (a new connection or a
  // new readback).
  void reset();
  void startReadback();

  std::size_t keptBytes() const { return pending_.size(); }
  PackageDecoding decoding;
  // Seen since the readback started: a unit byte 0xFF (running counter), a colour 0xFF.
  bool sawRunningUnit = false;
  bool sawNoColour = false;

 private:
  std::string unitText(std::string_view data, CardScan& scan);

  std::string pending_;
  int runningUnit_ = 0;
};

// The text of a name frame's data.
std::string nameText(std::string_view data);
// The text of a message frame's data.
std::string messageText(std::string_view data);

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_CARD_FRAME_SCANNER_H_
