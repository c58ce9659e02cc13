// A conversion context on a temporary folder, with a manual clock and a log file whose
// lines the tests can read back.
#ifndef KESTAVO_FORMATS_TEST_SUPPORT_H_
#define KESTAVO_FORMATS_TEST_SUPPORT_H_

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/press_paths.h"
#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "jobs/test_support.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::formats::testing {

class ConversionFixture {
 public:
  ConversionFixture() : log_(clock) {
    log_.setEnabled(true);
    log_.setLogFile(folder / "run.log");
    platform::makeDirectory(folder / "App");
    platform::makeDirectory(folder / "Data");
    platform::makeDirectory(folder / "Out");
    platform::makeDirectory(folder / "In");
  }

  // The templates that ship in Templates/, copied afresh into each of `places` below
  // the test folder: "Templates" lies beside the program folder "App" and the data
  // folder "Data", "App/Templates" below the program folder, where two families look.
  void installShippedTemplates(
      const std::vector<std::string>& places = {"Templates", "App/Templates"}) {
    const std::filesystem::path shipped = std::filesystem::path(KESTAVO_SOURCE_DIR) / "Templates";
    for (const std::string& place : places) {
      std::filesystem::remove_all(folder / place);
      platform::makeDirectory(folder / place);
      for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
        platform::writeFile(folder / (place + "/" + entry.path().filename().string()),
                            platform::readFile(entry.path().string()).value_or(""));
      }
    }
  }

  ConversionContext context() {
    ConversionContext made{configuration, pressPaths, jobState, log_, clock,
                           folder / "App", folder / "Data", folder / "Out",
                           folder / "In", diskoraSubFormat};
    // The test folder stands for the installation's tree.
    made.clearable.add(folder.path());
    return made;
  }

  std::vector<std::string> logTexts() const {
    return jobs::testing::logTexts(folder / "run.log");
  }

  platform::TempFolderForTests folder;
  platform::ManualClock clock;
  config::Configuration configuration;
  config::PressPaths pressPaths;
  jobs::JobState jobState;
  std::string diskoraSubFormat;

 private:
  log::ActivityLog log_;
};

// A job of units given as (colour, key text) pairs.
struct TestUnit {
  std::string colour;
  std::string keys;
};

inline jobs::InkKeyJob jobOf(const std::string& name, const std::vector<TestUnit>& units) {
  jobs::InkKeyJob job;
  job.name = name;
  for (const TestUnit& unit : units) {
    job.appendUnit("front", unit.colour, unit.keys, 0.0, "", "", 0.0, true);
  }
  return job;
}

// A job of units with the given ductor sweeps, in unit order.
inline jobs::InkKeyJob jobWithSweeps(const std::vector<TestUnit>& units,
                                     const std::vector<double>& sweeps) {
  jobs::InkKeyJob job = jobOf("job", units);
  for (std::size_t u = 0; u < sweeps.size() && u < job.inkSweep.size(); ++u) {
    job.inkSweep[u] = sweeps[u];
  }
  return job;
}

// A template whose every byte is told apart from its neighbours.
inline std::string patternedTemplate(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 7 + 3) % 256);
  return bytes;
}

// Bytes of a binary console file, written as numbers.
inline std::string bytesOf(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

}  // namespace kestavo::formats::testing

#endif  // KESTAVO_FORMATS_TEST_SUPPORT_H_
