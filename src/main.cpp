// The kestavo executable: the connector between Solvane and the press console.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "shell/kestavo_app.h"
#include "shell/state_observer.h"
#include "shell/title.h"

namespace {

void printHelp() {
  std::printf(
      "%s\n"
      "Connects the Solvane ink-zone presetting system with the ink console of a press.\n"
      "\n"
      "Usage: kestavo [--log-to-stderr] [--version | --help]\n"
      "\n"
      "Run it in its installation folder (<prefix>/Kestavo). It works until it receives\n"
      "SIGTERM or SIGINT (Ctrl-C), printing its state changes on standard output and\n"
      "start-up problems on standard error.\n"
      "\n"
      "  --log-to-stderr  also write every log line to standard error (the default\n"
      "                   when systemd runs the program, so journalctl shows it)\n"
      "  --version        print the program's title and version and exit\n"
      "  --help           print this text and exit\n"
      "\n"
      "Environment:\n"
      "  KESTAVO_DOCUMENTS_DIR  the documents folder holding Olvar/<installation>/Kestavo\n"
      "                         (default: the XDG documents folder, else $HOME/Documents)\n"
      "  KESTAVO_FTP_PASSWORD   the FTP password, instead of the one in Kestavo.cfg\n",
      kestavo::shell::kTitleText);
}

}  // namespace

int main(int argc, char** argv) {
  // systemd sets JOURNAL_STREAM for a service whose output goes to the journal.
  bool logToStderr = std::getenv("JOURNAL_STREAM") != nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--log-to-stderr") == 0) {
      logToStderr = true;
      continue;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s\n", kestavo::shell::kTitleText);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      printHelp();
      return 0;
    }
    std::fprintf(stderr, "kestavo: unknown option '%s' (see kestavo --help)\n", argv[i]);
    return 2;
  }
  // Before any thread exists, so that every thread inherits the mask and only the
  // signal thread of the main loop ever sees these signals.
  kestavo::platform::blockQuitSignals();
  std::printf("%s\n", kestavo::shell::kTitleText);
  std::fflush(stdout);
  kestavo::shell::PrintingObserver observer;
  kestavo::shell::KestavoApp app(kestavo::platform::RealClock::instance(), observer);
  if (logToStderr) app.mirrorLogTo(stderr);
  return app.run();
}
