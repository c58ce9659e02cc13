// A console that takes its time over its file, with the installed program: it creates the
// file empty, then writes it in pieces a second and a half apart, holding it open all the
// while, and Solvane asks for a readback in between. Solvane gets the whole file's
// values once, and nothing of the pieces.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "running_installation.h"
#include "wait_for.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct SlowConsole {
  const char* format;
  const char* fileName;
  // Written one after the other into the file, which starts empty.
  std::vector<std::string> pieces;
};

// Both answer Solvane's current job (Cyan and Black on four keys) with Cyan at
// 15, 20, 0, 40 and Black at 5, 0, 0, 0.
const SlowConsole kConsoles[] = {
    {"Hamada",
     "console.CSV",
     {"0.0,1,2,3,4\r\nCYAN,15.0,2", "0.0,0.0,40.0\r\nBLACK,5.0", ",0.0,0.0,0.0\r\n"}},
    // Its reader knows a whole file by the closing marker.
    {"Eltromat(*.elt)",
     "console.ELT",
     {"[Druckwerk01]\r\nColorName : Cyan\r\nSide : Front\r\nDuctor : 35\r\nStepValue : 15 20 ",
      "00 40 \r\n[Druckwerk02]\r\nColorName : Black\r\nSide : Front\r\nDuctor : 20\r\n"
      "StepValue : 05 00 00 00 \r\n",
      "[End]\r\n"}},
};

class SlowConsoleTest : public RunningInstallation,
                        public ::testing::WithParamInterface<SlowConsole> {
 protected:
  // The copies the ink-key writer keeps of every file it gave Solvane.
  int inkKeysPublished() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(installation.appData() + "/Log")) {
      count += entry.path().filename().string().ends_with("_inkkeys.xml") ? 1 : 0;
    }
    return count;
  }
};

TEST_P(SlowConsoleTest, OnlyTheWholeFileIsPublishedAndOnce) {
  const SlowConsole& console = GetParam();
  startProgram({{"PRESS_FORMAT", console.format},
                {"SYNC_DELAY", "2"},
                {"READBACK_SETTLE_SECONDS", "2"}});
  // The first look at the (empty) press folder is behind us.
  std::this_thread::sleep_for(1200ms);

  const std::string inkKeys = readback + "/inkkeys.xml";
  {
    std::ofstream file(press + "/" + console.fileName, std::ios::binary);
    ASSERT_TRUE(file.is_open());
    for (std::size_t piece = 0; piece < console.pieces.size(); ++piece) {
      std::this_thread::sleep_for(1500ms);
      ASSERT_FALSE(fs::exists(inkKeys)) << "published after piece " << piece << "\n" << logText();
      file << console.pieces[piece] << std::flush;
      if (piece == 1) Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
    }
  }
  ASSERT_TRUE(waitFor([&] { return fs::exists(inkKeys); }, 6s)) << logText();
  const std::string text = Installation::readText(inkKeys);
  EXPECT_NE(text.find("ZoneSettingsX=\"0.150 0.200 0.000 0.400 \""), std::string::npos) << text;
  EXPECT_NE(text.find("ZoneSettingsX=\"0.050 0.000 0.000 0.000 \""), std::string::npos) << text;
  EXPECT_TRUE(waitFor([&] { return !fs::exists(commands + "/synchronize.xml"); }, 2s));

  // Nothing follows: the file stays as it is.
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(inkKeysPublished(), 1) << logText();
  EXPECT_EQ(occurrences(logText(), "waiting for press file " + std::string(console.fileName)),
            1u)
      << logText();
}

INSTANTIATE_TEST_SUITE_P(Consoles, SlowConsoleTest, ::testing::ValuesIn(kConsoles),
                         [](const ::testing::TestParamInfo<SlowConsole>& info) {
                           return std::string(info.param.fileName).substr(8);
                         });

}  // namespace
}  // namespace kestavo::tests
