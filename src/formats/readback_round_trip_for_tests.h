// The ink-key file that Solvane would get for a read-back record: what a console file
// written and read back by a format family finally turns into.
#ifndef KESTAVO_FORMATS_READBACK_ROUND_TRIP_FOR_TESTS_H_
#define KESTAVO_FORMATS_READBACK_ROUND_TRIP_FOR_TESTS_H_

#include <string>
#include <vector>

#include "config/configuration.h"
#include "jobs/inkkey_job.h"
#include "jobs/inkkey_writer.h"
#include "jobs/job_state.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::formats::testing {

inline std::string inkKeysFileFor(const jobs::InkKeyJob& readbackJob, const jobs::JobState& state) {
  platform::TempFolderForTests folder;
  platform::ManualClock clock;
  log::ActivityLog log(clock);
  config::Configuration configuration;
  platform::makeDirectory(folder / "readback");
  platform::makeDirectory(folder / "Log");
  jobs::InkKeyWriter writer(
      {log, clock, configuration, state, folder / "readback", folder / "Log"});
  if (!writer.writeInkKeys(readbackJob, jobs::kInkKeysFile)) return {};
  return platform::readFile(folder / "readback/inkkeys.xml").value_or("");
}

// The Separation, ZoneSettingsX and mr:InkSweep attributes of one separation partition,
// as the ink-key file prints them.
inline std::string separationAttributes(const std::string& separation,
                                        const std::string& zoneSettings,
                                        const std::string& inkSweep) {
  return "Separation=\"" + separation + "\" ZoneSettingsX=\"" + zoneSettings + "\" mr:InkSweep=\"" +
         inkSweep + "\"";
}

}  // namespace kestavo::formats::testing

#endif  // KESTAVO_FORMATS_READBACK_ROUND_TRIP_FOR_TESTS_H_
