// One console of each of the KBA, Komori, Goss, Eltromat, Ryobi and Harris families with
// the installed program: a job dropped by Solvane becomes the console's file, and the
// console's file comes back to Solvane as its ink keys.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "running_installation.h"
#include "wait_for.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Console {
  const char* format;
  const char* extension;  // of the console's file, as the writer names it
  // The console's file is fetched by the receive program that a synchronize command
  // starts (Komori pq0), rather than read at once.
  bool byReceiveProgram = false;
};

class ConsoleFamilies : public RunningInstallation,
                        public ::testing::WithParamInterface<Console> {
 protected:
  // The console file in the press folder, or empty.
  std::string consoleFile(const std::string& extension) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(press, ignored)) {
      if (entry.path().extension() == extension) return entry.path().string();
    }
    return {};
  }
};

TEST_P(ConsoleFamilies, AJobGoesOutAsTheConsoleFileAndComesBackAsInkKeys) {
  const Console& console = GetParam();
  std::string receiveProgram;
  if (console.byReceiveProgram) {
    // It fetches the console's file anew: a newer copy of what the console holds.
    receiveProgram = docs + "/receive";
    Installation::writeText(receiveProgram, "#!/bin/sh\ncd '" + press +
                                                "' && cp 00000975.PQ0 fetched.tmp && "
                                                "mv fetched.tmp 00000975.PQ0\n");
    fs::permissions(receiveProgram, fs::perms::owner_all);
  }
  startProgram({{"PRESS_FORMAT", console.format},
                {"SYNC_DELAY", "1"},
                {"PATH_RECEIVECOMMANDPATH", receiveProgram}});
  Installation::writeText(preset + "/job.xml", kDemoJob);
  std::string file;
  ASSERT_TRUE(waitFor([&] { return !(file = consoleFile(console.extension)).empty(); }, 6s))
      << logText();
  EXPECT_EQ(logText().find("no writer for press format"), std::string::npos) << logText();

  // Past the sync delay the console answers with the values it holds.
  std::this_thread::sleep_for(1500ms);
  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  const std::string inkKeys = readback + "/inkkeys.xml";
  ASSERT_TRUE(waitFor([&] { return fs::exists(inkKeys); }, 6s)) << logText();
  const std::string text = Installation::readText(inkKeys);
  EXPECT_NE(text.find("Separation=\"Cyan\" ZoneSettingsX=\"0.100 0.200 0.000 0.400 \""
                      " mr:InkSweep=\"35\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Separation=\"Black\" ZoneSettingsX=\"0.000 0.000 0.000 0.000 \""
                      " mr:InkSweep=\"20\""),
            std::string::npos)
      << text;
}

INSTANTIATE_TEST_SUITE_P(
    OnePerFamily, ConsoleFamilies,
    ::testing::Values(Console{"KBA Sheetfed(*.gro)", ".GRO"},
                      Console{"Komori (*.pq0)", ".PQ0", true},
                      Console{"Goss(*.DAT)", ".DAT"},
                      // Its template lies below the program folder itself.
                      Console{"Eltromat(*.elt)", ".ELT"},
                      Console{"Ryobi(*.rz4)", ".RZ4"},
                      Console{"Harris REC2(*.00Y)", ".00Y"}),
    [](const ::testing::TestParamInfo<Console>& console) {
      std::string name;
      for (const char* c = console.param.extension + 1; *c != '\0'; ++c) name += *c;
      return name;
    });

}  // namespace
}  // namespace kestavo::tests
