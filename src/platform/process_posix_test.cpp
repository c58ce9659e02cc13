// Whether a process runs, for processes only POSIX can end on cue here (fork).
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/process.h"

namespace kestavo::platform {
namespace {

TEST(ProcessIsRunningPosix, AnEndedChildDoesNotRunAndAnotherUsersProcessDoes) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(processIsRunning(static_cast<unsigned long>(child)));
  // The first process of the system always runs, whoever may signal it.
  EXPECT_TRUE(processIsRunning(1));
  // Beyond pid_t: no process, and never a process group by wrap-around.
  EXPECT_FALSE(processIsRunning(4294967295ul));
}

}  // namespace
}  // namespace kestavo::platform
