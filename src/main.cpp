// The kestavo executable: the connector between Solvane and the press console.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "platform/program_location.h"
#include "platform/tray_icon.h"
#include "shell/kestavo_app.h"
#include "shell/offline_commands.h"
#include "shell/state_observer.h"
#include "shell/title.h"

namespace {

void printHelp() {
  std::printf(
      "%s\n"
      "Connects the Solvane ink-zone presetting system with the ink console of a press.\n"
      "\n"
      "Usage: kestavo [--console] [--log-to-stderr] [--version | --help]\n"
      "       kestavo convert --format NAME [--units N] [--keys K] JOB.xml [JOB.xml ...]\n"
      "                       OUTFOLDER\n"
      "       kestavo readback --format NAME [--units N] [--keys K] CONSOLEFILE OUT.xml\n"
      "\n"
      "Run it in its installation folder (<prefix>/Kestavo). It works until it receives\n"
      "SIGTERM or SIGINT (Ctrl-C), printing its state changes on standard output and\n"
      "start-up problems on standard error. It serves the operator page on 127.0.0.1\n"
      "(OPERATOR_PAGE_PORT in Kestavo.cfg, 8087 unless set, 0 for none) and prints its\n"
      "address with the run's access token once it listens.\n"
      "\n"
      "  --console        on Windows: run in a console window and print there, instead of\n"
      "                   showing the icon in the notification area (a terminal program\n"
      "                   always prints, so elsewhere this changes nothing)\n"
      "  --log-to-stderr  also write every log line to standard error (the default\n"
      "                   when systemd runs the program, so journalctl shows it)\n"
      "  --version        print the program's title and version and exit\n"
      "  --help           print this text and exit\n"
      "\n"
      "convert writes the console file that a send of JOB.xml would write into OUTFOLDER;\n"
      "readback writes the ink-key file that a readback of CONSOLEFILE would give. Both\n"
      "work in a temporary folder of their own, with the templates installed beside the\n"
      "program, without a running connector; the press size defaults to 4 units of 32 keys.\n"
      "\n"
      "Environment:\n"
      "  KESTAVO_DOCUMENTS_DIR  the documents folder holding Olvar/<installation>/Kestavo\n"
      "                         (default: the XDG documents folder, else $HOME/Documents)\n"
      "  KESTAVO_FTP_PASSWORD   the FTP password, instead of the one in Kestavo.cfg\n",
      kestavo::shell::kTitleText);
}

// The installed templates: "<prefix>/Templates" beside the program's "<prefix>/Kestavo".
std::string installedTemplatesFolder() {
  const std::string folder = kestavo::platform::runningProgramFolder();
  return (folder.empty() ? std::string(".") : folder) + "/../Templates";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = kestavo::platform::commandLineArguments(argc, argv);
  // Started without arguments where there is a notification area, the program shows its
  // icon there; started with any (--console, --help, the offline commands) it prints to
  // the console it came from, or to a window of its own for --console.
  const bool iconMode = kestavo::platform::hasNotificationArea() && arguments.empty();
  if (!iconMode) {
    const bool console =
        std::find(arguments.begin(), arguments.end(), "--console") != arguments.end();
    kestavo::platform::useConsole(console);
  }
  kestavo::platform::useUtf8Console();
  if (kestavo::shell::isOfflineCommand(arguments)) {
    return kestavo::shell::runOfflineCommand(arguments, installedTemplatesFolder(), stdout,
                                             stderr);
  }
  // systemd sets JOURNAL_STREAM for a service whose output goes to the journal.
  bool logToStderr = std::getenv("JOURNAL_STREAM") != nullptr;
  for (const std::string& argument : arguments) {
    if (argument == "--console") continue;
    if (argument == "--log-to-stderr") {
      logToStderr = true;
      continue;
    }
    if (argument == "--version") {
      std::printf("%s\n", kestavo::shell::kTitleText);
      return 0;
    }
    if (argument == "--help" || argument == "-h") {
      printHelp();
      return 0;
    }
    std::fprintf(stderr, "kestavo: unknown option '%s' (see kestavo --help)\n", argument.c_str());
    return 2;
  }
  // Before any thread exists, so that every thread inherits the mask and only the
  // signal thread of the main loop ever sees these signals.
  kestavo::platform::blockQuitSignals();
  if (iconMode) {
    kestavo::shell::QuietObserver observer;
    kestavo::shell::KestavoApp app(kestavo::platform::RealClock::instance(), observer);
    app.showInNotificationArea();
    return app.run();
  }
  std::printf("%s\n", kestavo::shell::kTitleText);
  std::fflush(stdout);
  kestavo::shell::PrintingObserver observer;
  kestavo::shell::KestavoApp app(kestavo::platform::RealClock::instance(), observer);
  if (logToStderr) app.mirrorLogTo(stderr);
  return app.run();
}
