/*
 * Checks that a second lock on one folder is refused however that folder is reached, that another
 * folder locks independently, and that the lock is free again once its holder is destroyed.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/files.h"
#include "platform/files_for_tests.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

TEST(InstanceLock, SecondLockOnSameFolderIsRefusedUntilTheFirstGoes) {
  TempFolderForTests root;
  ASSERT_TRUE(makeDirectory(root / "Kestavo"));
  ASSERT_TRUE(makeDirectory(root / "Other"));
  const bool linked = linksCanBeMadeForTests();
  if (linked) {
    ASSERT_TRUE(makeLinkForTests(root / "Kestavo", root / "linked"));
  }
  {
    InstanceLock first;
    ASSERT_EQ(InstanceLock::acquire(root / "Kestavo", &first), InstanceLock::Result::kAcquired);
    // The same folder however it is reached.
    std::vector<std::string> spellings{root / "Kestavo", root.path() + "\\KESTAVO\\"};
    if (linked) spellings.push_back(root / "linked");
    for (const std::string& spelling : spellings) {
      InstanceLock second;
      EXPECT_EQ(InstanceLock::acquire(spelling, &second), InstanceLock::Result::kHeldByAnother)
          << spelling;
    }
    InstanceLock other;
    EXPECT_EQ(InstanceLock::acquire(root / "Other", &other), InstanceLock::Result::kAcquired);
  }
  // first went out of scope at the closing brace, and its destructor closed the lock, so the
  // folder locks again.
  InstanceLock again;
  EXPECT_EQ(InstanceLock::acquire(root / "Kestavo", &again), InstanceLock::Result::kAcquired);
  // A folder that does not exist cannot be opened, which is kUnavailable rather than a refusal.
  EXPECT_EQ(InstanceLock::acquire(root / "missing", nullptr), InstanceLock::Result::kUnavailable);
}

}  // namespace
}  // namespace kestavo::platform
