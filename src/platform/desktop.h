// The little the program asks of the user's desktop: a message box, the default browser,
// and a console for a program that the system started without one.
#ifndef KESTAVO_PLATFORM_DESKTOP_H_
#define KESTAVO_PLATFORM_DESKTOP_H_

#include <string>

namespace kestavo::platform {

enum class MessageWait {
  kUntilClosed,  // for a message after which the program ends
  kNo,           // the box stays on screen while the program goes on
};

// Shows `text` in a message box with an OK button. Answers false where there is no
// desktop to show it on (the caller then prints it).
bool showMessageBox(const std::string& caption, const std::string& text, MessageWait wait);

// Opens `address` in the user's default browser. Answers false when that failed.
bool openInBrowser(const std::string& address);

// For a program built without a console (the Windows icon program): makes what it prints
// reach the console it was started from, or a console window of its own when
// `ownWindowIfNone`; output that the starter redirected stays where it goes. Nothing to
// do where every program has its terminal.
void useConsole(bool ownWindowIfNone);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_DESKTOP_H_
