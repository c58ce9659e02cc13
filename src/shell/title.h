#ifndef KESTAVO_SHELL_TITLE_H_
#define KESTAVO_SHELL_TITLE_H_

namespace kestavo::shell {

// The caption of the program, also printed by --version.
inline constexpr const char* kTitleText = "Kestavo - v10.25.12.92";

}  // namespace kestavo::shell

#endif  // KESTAVO_SHELL_TITLE_H_
