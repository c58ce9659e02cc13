#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

TEST(InstanceLock, SecondLockOnSameFolderIsRefusedUntilTheFirstGoes) {
  TempFolderForTests root;
  ASSERT_TRUE(makeDirectory(root / "Kestavo"));
  ASSERT_TRUE(makeDirectory(root / "Other"));
  ASSERT_EQ(::symlink((root / "Kestavo").c_str(), (root / "linked").c_str()), 0);
  {
    InstanceLock first;
    ASSERT_EQ(InstanceLock::acquire(root / "Kestavo", &first), InstanceLock::Result::kAcquired);
    // The same folder however it is reached.
    for (const std::string& spelling : {root / "Kestavo", root.path() + "\\KESTAVO\\",
                                        root / "linked"}) {
      InstanceLock second;
      EXPECT_EQ(InstanceLock::acquire(spelling, &second), InstanceLock::Result::kHeldByAnother)
          << spelling;
    }
    InstanceLock other;
    EXPECT_EQ(InstanceLock::acquire(root / "Other", &other), InstanceLock::Result::kAcquired);
  }
  InstanceLock again;
  EXPECT_EQ(InstanceLock::acquire(root / "Kestavo", &again), InstanceLock::Result::kAcquired);
  EXPECT_EQ(InstanceLock::acquire(root / "missing", nullptr), InstanceLock::Result::kUnavailable);
}

}  // namespace
}  // namespace kestavo::platform
