#include "platform/desktop.h"

namespace kestavo::platform {

// The program runs in a terminal or under a service manager here: its messages go to
// standard error, where both show them.
bool showMessageBox(const std::string&, const std::string&, MessageWait) { return false; }

// The page's address is printed; a terminal user opens it with a click.
bool openInBrowser(const std::string&) { return false; }

void useConsole(bool) {}

}  // namespace kestavo::platform
