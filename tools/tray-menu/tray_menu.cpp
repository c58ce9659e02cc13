// tray-menu [--installation FOLDER] open|start|stop|quit|show-menu|close-menu
//
// Sends one of the notification-area menu's entries to a running Kestavo, as a click on
// it would, or opens or closes the menu. FOLDER is the installation's Kestavo folder (the
// program's working folder); without it the one running Kestavo is meant.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/tray_icon.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: tray-menu [--installation FOLDER] open|start|stop|quit|show-menu|close-menu\n"
               "Chooses an entry of a running Kestavo's notification-area menu, as a click\n"
               "would: open (the operator page), start, stop, quit; or opens or closes the\n"
               "menu. FOLDER is the installation's Kestavo folder; without it, the one\n"
               "running Kestavo.\n");
}

}  // namespace

int main(int argc, char** argv) {
  using kestavo::platform::TrayRequest;
  const std::vector<std::string> arguments = kestavo::platform::commandLineArguments(argc, argv);
  const std::map<std::string, TrayRequest> requests = {
      {"open", TrayRequest::kOpenPage},      {"start", TrayRequest::kStart},
      {"stop", TrayRequest::kStop},          {"quit", TrayRequest::kQuit},
      {"show-menu", TrayRequest::kShowMenu}, {"close-menu", TrayRequest::kCloseMenu}};
  std::string folder;
  std::string entry;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--installation" && i + 1 < arguments.size()) {
      folder = arguments[++i];
    } else if (arguments[i] == "--help" || arguments[i] == "-h") {
      usage();
      return 0;
    } else if (entry.empty() && requests.count(arguments[i]) > 0) {
      entry = arguments[i];
    } else {
      usage();
      return 2;
    }
  }
  if (entry.empty()) {
    usage();
    return 2;
  }
  const std::string refusal = kestavo::platform::sendToTrayIcon(folder, requests.at(entry));
  if (!refusal.empty()) {
    std::fprintf(stderr, "tray-menu: %s\n", refusal.c_str());
    return 1;
  }
  return 0;
}
