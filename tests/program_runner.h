// Runs the installed program, or one of our tools, as a child process for end-to-end
// tests.
#ifndef KESTAVO_TESTS_PROGRAM_RUNNER_H_
#define KESTAVO_TESTS_PROGRAM_RUNNER_H_

#include "platform/child_process_for_tests.h"

namespace kestavo::tests {

using ProgramRunner = platform::testing::ChildProcess;
using platform::testing::executableName;
using platform::testing::libraryName;

}  // namespace kestavo::tests

#endif  // KESTAVO_TESTS_PROGRAM_RUNNER_H_
