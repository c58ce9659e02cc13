// A small installation in a temporary folder for the tests of sending and saving: the
// folders by role, the log and status file, Solvane's current job, and the job records
// with the real current-job reader.
#ifndef KESTAVO_CYCLE_SEND_SAVE_TEST_SUPPORT_H_
#define KESTAVO_CYCLE_SEND_SAVE_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/press_paths.h"
#include "cycle/cycle_folders.h"
#include "cycle/cycle_state.h"
#include "formats/format_registry.h"
#include "jobs/current_job_reader.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "jobs/test_support.h"
#include "log/activity_log.h"
#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::cycle::testing {

// A job of `units` front separations with two key values each.
inline std::string jobDocument(int units, const std::string& descriptiveName = "Job 7") {
  // Separation names cycle with unit % 5, so jobDocument(6) gives Cyan, Magenta, Yellow, Black,
  // Orange, then Cyan again.
  static const char* const kColours[] = {"Cyan", "Magenta", "Yellow", "Black", "Orange"};
  std::string text = "<JDF";
  // An empty name leaves out the DescriptiveName attribute altogether.
  if (!descriptiveName.empty()) text += " DescriptiveName=\"" + descriptiveName + "\"";
  text += "><ResourcePool><InkZoneProfile><InkZoneProfile Side=\"Front\">";
  for (int unit = 0; unit < units; ++unit) {
    // Every separation gets the same two zone values, 0.25 and 0.5.
    text += std::string("<InkZoneProfile Separation=\"") + kColours[unit % 5] +
            "\" ZoneSettingsX=\"0.25 0.5\"/>";
  }
  text += "</InkZoneProfile></InkZoneProfile></ResourcePool></JDF>";
  return text;
}

// Each test builds a fresh fixture in its own temporary folder. Members are constructed in
// declaration order, which matters: temp comes before every path built from it, clock before log,
// and reader last, after all the members it is given.
class SendSaveFixture : public ::testing::Test {
 protected:
  SendSaveFixture() {
    // Parent folders are listed before their subfolders, for example appdata before appdata/Temp
    // and appdata/Log.
    for (const char* folder : {"preset", "press", "readback", "scan", "scanresult", "command",
                               "appdata", "appdata/Temp", "appdata/Log", "currentjob"}) {
      platform::makeDirectory(temp / folder);
    }
    folders.presetFolder = temp / "preset";
    folders.commandFolder = temp / "command";
    folders.scanFolder = temp / "scan";
    folders.scanResultFolder = temp / "scanresult";
    folders.readbackFolder = temp / "readback";
    folders.pressTransferFolder = temp / "press";
    folders.appPath = temp.path();
    folders.appDataPath = temp / "appdata";
    // Default press format; tests set their own before acting.
    configuration.PRESS_FORMAT = "Hamada";
    configuration.PATH_PRESETDIR = folders.presetFolder;
    log.setEnabled(true);
    log.setLogFile(temp / "run.log");
    log.setStatusFile(folders.commandFolder + "\\statusKestavo.xml");
    // Gives the reader a four-unit current job from the start.
    platform::writeFile(currentJobPath(), jobDocument(4));
  }

  // The same path as the first current-job path given to reader below.
  std::string currentJobPath() const { return temp / "currentjob/currentjob.xml"; }
  std::string statusFile() const { return folders.commandFolder + "/statusKestavo.xml"; }
  // Reads back the log file set in the constructor.
  std::vector<std::string> logLines() const { return jobs::testing::logTexts(temp / "run.log"); }
  // Whole-line equality, so a line that only contains the text does not match.
  bool logHas(const std::string& text) const {
    for (const std::string& line : logLines()) {
      if (line == text) return true;
    }
    return false;
  }

  // Declared first, so it is built before and destroyed after everything that uses its paths.
  platform::TempFolderForTests temp;
  jobs::testing::ActingClock clock;
  log::ActivityLog log{clock};
  config::Configuration configuration;
  config::PressPaths pressPaths;
  jobs::JobState state;
  jobs::InkKeyJob sendJob;
  jobs::InkKeyJob readbackJob;
  jobs::InkKeyJob previewJob;
  jobs::InkKeyJob currentKeysJob;
  CycleState cycleState;
  CycleFolders folders;
  jobs::CurrentJobReader reader{log,
                                clock,
                                configuration,
                                formats::pressFormatFacts(),
                                state,
                                {sendJob, readbackJob, previewJob, currentKeysJob},
                                {temp / "currentjob/currentjob.xml",
                                 temp / "currentjob/currentkeys.xml"}};
};

}  // namespace kestavo::cycle::testing

#endif  // KESTAVO_CYCLE_SEND_SAVE_TEST_SUPPORT_H_
