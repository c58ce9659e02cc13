// The fixture of the end-to-end tests: a temporary installation with Solvane's folders,
// its settings (a press of 2 units and 4 keys) and a current job, and the installed
// program started on it in the Running state.
#ifndef KESTAVO_TESTS_RUNNING_INSTALLATION_H_
#define KESTAVO_TESTS_RUNNING_INSTALLATION_H_


#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "installation.h"
#include "program_runner.h"

namespace kestavo::tests {

// Solvane's current job in every installation, and the job the tests drop: one front side
// with Cyan and Black on four keys.
inline constexpr const char* kDemoJob =
    "<?xml version='1.0' encoding='utf-8'?>\r\n"
    "<JDF DescriptiveName=\"Demo job\" Status=\"Ready\">\r\n"
    " <ResourcePool>\r\n"
    "  <InkZoneProfile>\r\n"
    "   <InkZoneProfile Side=\"Front\">\r\n"
    "    <InkZoneProfile Separation=\"Cyan\" ZoneSettingsX=\"0.1 0.2 0 0.4 \" mr:InkSweep=\"35\"/>\r\n"
    "    <InkZoneProfile Separation=\"Black\" ZoneSettingsX=\"0 0 0 0\" mr:InkSweep=\"20\"/>\r\n"
    "   </InkZoneProfile>\r\n"
    "  </InkZoneProfile>\r\n"
    " </ResourcePool>\r\n"
    "</JDF>\r\n";

// The Hamada console file that kDemoJob gives on a press of the default size.
inline constexpr const char* kDemoConsoleFile =
    "0.0,1,2,3,4\r\nCYAN,10.0,20.0,0.0,40.0\r\nBLACK,0.0,0.0,0.0,0.0\r\n";

// How often `part` stands in `text`.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class RunningInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(installation.installed());
    docs = installation.documents();
    preset = docs + "/press1/xml/preset";
    readback = docs + "/press1/xml/keyin";
    press = docs + "/press1/console";
    commands = docs + "/commands";
    for (const std::string& folder : {preset, readback, press, commands}) {
      std::filesystem::create_directories(folder);
    }
    // Solvane's own settings: every folder at its default below the documents folder.
    Installation::writeText(installation.installData() + "/config.cfg", "");
    Installation::writeText(installation.installData() + "/pressconnection.xml",
                            "<Press><Units>2</Units><Keys>4</Keys></Press>");
    Installation::writeText(installation.installData() + "/currentjob/currentjob.xml",
                            kDemoJob);
    Installation::writeText(installation.installData() + "/currentjob/currentkeys.xml",
                            kDemoJob);
  }

  void TearDown() override {
    if (program) {
      program->askToQuit();
      EXPECT_EQ(program->waitForExit(), 0) << logText();
    }
  }

  // Starts the program with the default console format, the log on and the press folder
  // of the fixture; `settings` add to or replace these, and an empty value leaves the key
  // out of Kestavo.cfg. `environment` adds variables to the program's environment.
  void startProgram(const std::map<std::string, std::string>& settings = {},
                    const std::map<std::string, std::string>& environment = {}) {
    std::map<std::string, std::string> all = {{"AUTOSTART", "1"},
                                              {"LOG_ENABLED", "ON"},
                                              {"PRESS_FORMAT", "Hamada"},
                                              {"PATH_INPUTPRESSDIR", press}};
    for (const auto& [key, value] : settings) all[key] = value;
    std::erase_if(all, [](const auto& entry) { return entry.second.empty(); });
    installation.writeConfiguration(all);
    std::map<std::string, std::string> variables = installation.environment();
    variables.insert(environment.begin(), environment.end());
    program = std::make_unique<ProgramRunner>(installation.program(), installation.programFolder(),
                                              variables, installation.runArguments());
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(program->waitForOutput("state: Running")) << program->errors();
  }

  // Every log file of the run, one after the other; empty while the Log folder is gone.
  std::string logText() {
    std::string text;
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::directory_iterator(installation.appData() + "/Log", ignored)) {
      if (entry.path().extension() == ".log") text += Installation::readText(entry.path().string());
    }
    return text;
  }

  // Whether the Log folder holds a command copy whose name ends with `suffix`.
  bool logHasCopyOf(const std::string& suffix) {
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::directory_iterator(installation.appData() + "/Log", ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.size() > suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return true;
      }
    }
    return false;
  }

  std::string status() { return Installation::readText(commands + "/statusKestavo.xml"); }

  Installation installation;
  std::unique_ptr<ProgramRunner> program;
  std::string docs, preset, readback, press, commands;
};

}  // namespace kestavo::tests

#endif  // KESTAVO_TESTS_RUNNING_INSTALLATION_H_
