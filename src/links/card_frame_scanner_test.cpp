/*
 * Feeds built frames to CardFrameScanner and checks the text, counts and flags of each scan. It
 * also checks that frames split over reads are joined, and that impossible lengths and endless
 * preambles keep the buffer bounded.
 */
#include "links/card_frame_scanner.h"

#include <gtest/gtest.h>

#include "links/card_frame.h"

namespace kestavo::links {
namespace {

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += static_cast<char>(static_cast<unsigned char>(value));
  return text;
}

// A readback unit frame: colour, unit, ductor and zone values.
std::string unitFrame(int colour, int unit, int ductor, std::initializer_list<int> zones) {
  // This is the data layout the scanner reads: colour, unit, ductor low and high byte, then one
  // 16-bit little-endian value per zone.
  std::string data = bytes({colour, unit, ductor & 0xFF, ductor >> 8});
  for (int zone : zones) data += bytes({zone & 0xFF, zone >> 8});
  return cardFrame(card_command::kUnit, data);
}

std::string withWrongSum(std::string frame) {
  // The last byte is the high byte of the sum, so the sum ends up off by 256.
  frame.back() = static_cast<char>(frame.back() + 1);
  return frame;
}

std::string message(const std::string& text) {
  // The leading NUL fills byte 0, which messageText skips, and the trailing NUL ends the text.
  return cardFrame(card_command::kMessage, std::string(1, '\0') + text + std::string(1, '\0'));
}

// Colour 0x41 is back cyan; a ductor of 1500 reads "1500.0" and a zone of 5000 reads "50.00".
const std::string kUnit3 = unitFrame(0x41, 3, 1500, {5000, 0});
const std::string kUnit3Text = "3;back;CYN;1500.0;50.00 0.00;";
const std::string kStop = cardFrame(card_command::kStop, "");
const std::string kStart = cardFrame(card_command::kHeader, "");

TEST(CardFrameScanner, ScansOfSingleBlocks) {
  struct Case {
    const char* what;
    std::string block;
    std::string text;
    bool ack = false;
    int packages = 0;
    bool start = false;
    std::string message;
  };
  // The second unit's zone of 65535 would be 655.35, which is above 652.00, so it reads "0.00".
  const std::string twoUnits = kUnit3 + unitFrame(0x00, 1, 20, {100, 65535});
  // A header or message frame counts as a package yet adds no text, and a wrong sum clears the
  // text but not the count. In the noise case, the lone 0xFE is too short a run to start a frame.
  const Case cases[] = {
      {"a readback unit frame", kUnit3, kUnit3Text, false, 1, false, ""},
      {"three-byte preamble", kUnit3.substr(3), kUnit3Text, false, 1, false, ""},
      {"acknowledge is not a package", acknowledgeFrame(), "", true, 0, false, ""},
      {"acknowledge and unit", acknowledgeFrame() + kUnit3, kUnit3Text, true, 1, false, ""},
      {"two units", twoUnits, kUnit3Text + "***NewPackage1;front;BLK;20.0;1.00 0.00;", false, 2, false, ""},
      {"wrong sum in the first unit drops the block",
       withWrongSum(kUnit3) + unitFrame(0, 1, 20, {0, 0}), "", false, 2, false, ""},
      {"wrong sum in the second unit drops the block",
       kUnit3 + withWrongSum(unitFrame(0, 1, 20, {0, 0})), "", false, 2, false, ""},
      {"a bare STOP with a wrong sum is taken", withWrongSum(kStop), "STOP", false, 1, false, ""},
      {"end of job counts as STOP", endOfJobFrame(), "STOP", false, 1, false, ""},
      {"job name", cardFrame(card_command::kName, bytes({3, 0, 'A', 'B', 0})), "Name$AB", false, 1, false, ""},
      {"start package", kStart, "", false, 1, true, ""},
      {"start package then units", kStart + kUnit3 + kStop,
       "***NewPackage" + kUnit3Text + "***NewPackageSTOP", false, 3, true, ""},
      {"empty message is one blank", message(""), "", false, 1, false, " "},
      {"message text", message("CPC send ok"), "", false, 1, false, "CPC send ok"},
      {"spot colour with nothing is a dummy", unitFrame(5, 2, 0, {0, 0}),
       "2;front;DUMMYCOLOR;0.0;0.00 0.00;", false, 1, false, ""},
      {"spot colour", unitFrame(0x45, 2, 10, {0, 0}), "2;back;SPOT2;10.0;0.00 0.00;", false, 1, false, ""},
      {"unit 0 is no unit", unitFrame(1, 0, 10, {0}), "NoUnit", false, 1, false, ""},
      {"unit 13 is no unit", unitFrame(1, 13, 10, {0}), "NoUnit", false, 1, false, ""},
      {"a unit frame too short for its fields", cardFrame(card_command::kUnit, bytes({1, 2})),
       "NoUnit", false, 1, false, ""},
      {"noise before a frame", bytes({0x12, 0xFE, 0x00}) + kUnit3, kUnit3Text, false, 1, false, ""},
  };
  for (const Case& c : cases) {
    CardFrameScanner scanner;
    const CardScan scan = scanner.scan(c.block);
    EXPECT_EQ(scan.text, c.text) << c.what;
    EXPECT_EQ(scan.ackSeen, c.ack) << c.what;
    EXPECT_EQ(scan.packageCount, c.packages) << c.what;
    EXPECT_EQ(scan.startPackageSeen, c.start) << c.what;
    EXPECT_EQ(scan.message.value_or(""), c.message) << c.what;
    // Every block ends on a whole frame, so nothing may stay kept.
    EXPECT_EQ(scanner.keptBytes(), 0u) << c.what;
  }
}

TEST(CardFrameScanner, RunningUnitCounterNumbersUnitsWithoutTheirOwn) {
  CardFrameScanner scanner;
  // Colours 0x01, 0x42 and 0xFF give front cyan, back magenta and front; 0xFF is never taken as
  // back.
  const CardScan scan = scanner.scan(unitFrame(0x01, 0xFF, 1, {0}) + unitFrame(0x42, 0xFF, 2, {0}) +
                                     unitFrame(0xFF, 0xFF, 3, {0}));
  ASSERT_EQ(scan.packages.size(), 3u);
  EXPECT_EQ(scan.packages[0].substr(0, 8), "1;front;");
  EXPECT_EQ(scan.packages[1].substr(0, 11), "2;back;MAG;");
  EXPECT_EQ(scan.packages[2].substr(0, 8), "3;front;");
  EXPECT_TRUE(scanner.sawRunningUnit);
}

// A frame split over reads is completed by the next read instead of being lost; every
// split point of a readback gives the same packages.
TEST(CardFrameScanner, FramesSplitOverReadsAreKeptForTheNextRead) {
  const std::string stream = acknowledgeFrame() + kStart + kUnit3 +
                             cardFrame(card_command::kName, bytes({3, 0, 'A', 'B', 0})) + kStop;
  // Every cut from 0 to the full size inclusive is tried, so the first or second block may be
  // empty.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    CardFrameScanner scanner;
    CardScan first = scanner.scan(stream.substr(0, cut));
    CardScan second = scanner.scan(stream.substr(cut));
    std::vector<std::string> packages = first.packages;
    packages.insert(packages.end(), second.packages.begin(), second.packages.end());
    EXPECT_EQ(packages, (std::vector<std::string>{kUnit3Text, "Name$AB", "STOP"})) << cut;
    // Depending on the cut, the header and the acknowledge arrive in either scan.
    EXPECT_TRUE(first.startPackageSeen || second.startPackageSeen) << cut;
    EXPECT_TRUE(first.ackSeen || second.ackSeen) << cut;
    EXPECT_EQ(scanner.keptBytes(), 0u) << cut;
  }
}

// Twelve units of 64 keys are about 1,700 bytes: more than one Ethernet frame.
TEST(CardFrameScanner, LongReadbacksAreScannedWhole) {
  std::string block = kStart;
  for (int unit = 1; unit <= 12; ++unit) {
    // Each unit frame carries 4 + 128 data bytes and is 143 bytes long, so with the header and
    // stop the block is 1738 bytes.
    std::string data = bytes({1, unit, 0, 0});
    data.append(128, '\x01');
    block += cardFrame(card_command::kUnit, data);
  }
  block += kStop;
  ASSERT_GT(block.size(), 1500u);
  CardFrameScanner scanner;
  const CardScan scan = scanner.scan(block);
  // The header gives no text, so the 13 packages are the 12 units and STOP.
  ASSERT_EQ(scan.packages.size(), 13u);
  EXPECT_EQ(scan.packages[11].substr(0, 3), "12;");
  EXPECT_EQ(scan.packages[12], "STOP");
}

// A length field that no frame can have is not believed: nothing waits for 64 kB that
// never come, and the frames after it are found.
TEST(CardFrameScanner, ImpossibleLengthIsSkippedAndNothingIsReadOutsideTheBlock) {
  CardFrameScanner scanner;
  // A length of 0xFFFF is above kMaxAcceptedData, so the scan moves past it and finds kStop; the
  // bogus frame is never counted.
  const CardScan scan = scanner.scan(bytes({0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0x03, 0xFF, 0xFF, 1}) + kStop);
  EXPECT_EQ(scan.text, "STOP");
  EXPECT_EQ(scan.packageCount, 1);
  EXPECT_EQ(scanner.keptBytes(), 0u);

  // A plausible length waits for its bytes.
  CardFrameScanner waiting;
  // These 12 bytes are the preamble, the command, length 8 and three data bytes: a plausible
  // frame, so all of it is kept.
  EXPECT_EQ(waiting.scan(kUnit3.substr(0, 12)).text, "");
  EXPECT_EQ(waiting.keptBytes(), 12u);
}

// A card stuck sending preamble bytes must not make the scanner keep all of them: what
// is kept is bounded by one frame, and it still starts the frame that finally comes.
TEST(CardFrameScanner, AnEndlessPreambleIsNotKeptWhole) {
  const std::string run(10000, static_cast<char>(kPreambleByte));
  // The run alone, and the run followed by the command and length of a unit frame.
  for (const std::string& after : {std::string(), kUnit3.substr(kPreambleLength, 3)}) {
    CardFrameScanner scanner;
    // With no tail, each scan keeps only the last 6 preamble bytes. With the command and length
    // after the run, the last scan keeps 9.
    for (int block = 0; block < 5; ++block) {
      EXPECT_EQ(scanner.scan(block < 4 ? run : run + after).packageCount, 0);
      EXPECT_LE(scanner.keptBytes(), kFrameOverhead + CardFrameScanner::kMaxAcceptedData);
    }
    // The rest of kUnit3 completes the frame whose start was kept.
    EXPECT_EQ(scanner.scan(kUnit3.substr(kPreambleLength + after.size())).text, kUnit3Text)
        << after.size();
  }
}

TEST(CardFrameScanner, CoaterUnitCarriesTheCoaterValue) {
  CardFrameScanner scanner;
  scanner.decoding.coaterHandling = true;
  // A ductor of 1200 divided by 100 gives the coater value 12, while the coater unit itself reads
  // "NoUnit".
  const CardScan scan = scanner.scan(unitFrame(0x1F, 5, 1200, {257, 257}));
  EXPECT_EQ(scan.text, "NoUnit");
  EXPECT_EQ(scan.coaterValue, 12);
}

}  // namespace
}  // namespace kestavo::links
