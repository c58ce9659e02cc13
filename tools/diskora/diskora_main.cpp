// Diskora: our floppy-emulator program.
//
//   Diskora "name=Machinery; action=1; message=0;"   load the load folder into the floppy
//   Diskora "name=Machinery; action=2; message=0;"   save the floppy into the save folders
//
// It runs in its own folder and reads "diskora.ini" there (the script it names, the
// emulated floppy folder, the emulator's address) and the script "diskora.txt" (the
// load and save folders). "check=1" in the parameters, or "[check-emulator]=1" in the
// settings, first connects to "[ip-emulator]=" ("[emulator-port]=", default 5000):
// useful when commissioning.
//
// Exit codes: 0 done; -1 bad command line; -2 bad script (no "[floppy]=" entries, or no
// folder for the action); -3 stopped by its user (SIGINT, SIGTERM); -4 no socket; -8
// the emulator cannot be reached; -10 nothing could be loaded; -11 the floppy could not
// be saved.
//
// For tests: "--fail-with=N", "--sleep=SECONDS" and "--never-end" before the parameters,
// or the settings entries "[test-fail-with]=N;", "[test-sleep]=SECONDS;" and
// "[test-never-end]=1;", make it end with N, sleep first, or run until it is stopped.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "common/quit_request.h"
#include "diskora_actions.h"
#include "diskora_settings.h"

namespace {

// Ends at once with the stop's own code (on Linux its 8-bit form, which reads as -3).
void onStop(int) { std::_Exit(diskora::kUserStop); }

std::optional<std::string> readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int finish(int code, const std::string& problem, bool message) {
  if (code != 0) {
    std::fprintf(stderr, "Diskora: %d %s\n", code, problem.c_str());
  } else if (message) {
    std::printf("Diskora: done\n");
  }
  return code;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

int main(int argc, char** argv) {
  kestavo::tools::onQuitRequest(onStop);

  std::optional<int> failWith;
  int sleepSeconds = 0;
  bool neverEnd = false;
  std::string parameters;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (startsWith(argument, "--fail-with=")) {
      failWith = std::atoi(argv[i] + 12);
    } else if (startsWith(argument, "--sleep=")) {
      sleepSeconds = std::atoi(argv[i] + 8);
    } else if (argument == "--never-end") {
      neverEnd = true;
    } else {
      if (!parameters.empty()) parameters += ' ';
      parameters += argument;
    }
  }

  const std::string here = std::filesystem::current_path().string();
  const diskora::Settings settings =
      diskora::parseSettings(readText(here + "/diskora.ini").value_or(""), here);
  if (!failWith) failWith = settings.testFailWith;
  if (sleepSeconds == 0) sleepSeconds = settings.testSleepSeconds;
  neverEnd = neverEnd || settings.testNeverEnd;
  if (sleepSeconds > 0) std::this_thread::sleep_for(std::chrono::seconds(sleepSeconds));
  while (neverEnd) std::this_thread::sleep_for(std::chrono::hours(1));
  if (failWith) return finish(*failWith, "as the test asked", false);

  const std::optional<diskora::Command> command = diskora::parseCommand(parameters);
  if (!command) return finish(diskora::kBadCommandLine, "bad commandline: " + parameters, true);

  std::string problem;
  const std::optional<std::string> scriptText = readText(settings.scriptPath);
  const std::optional<diskora::Script> script =
      scriptText ? diskora::parseScript(*scriptText, here) : std::nullopt;
  if (!script) return finish(diskora::kBadScript, "bad script: " + settings.scriptPath, true);

  if (command->checkEmulator || settings.checkEmulator) {
    if (const int code = diskora::checkEmulator(settings, problem); code != 0) {
      return finish(code, problem, command->message);
    }
  }
  const int code = command->action == 1 ? diskora::loadFloppy(*script, settings, problem)
                                        : diskora::saveFloppy(*script, settings, problem);
  return finish(code, problem, command->message);
}
