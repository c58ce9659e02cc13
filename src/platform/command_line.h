// The program's own command line and console, in the program's text encoding (UTF-8).
#ifndef KESTAVO_PLATFORM_COMMAND_LINE_H_
#define KESTAVO_PLATFORM_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace kestavo::platform {

// The arguments after the program's name, as UTF-8. On Windows they are read again from
// the system's UTF-16 command line, since `argv` holds them in the local code page, where
// a job named "Bogen_ä" would not survive.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Makes what the program prints (UTF-8) show as such in a console window.
void useUtf8Console();

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_COMMAND_LINE_H_
