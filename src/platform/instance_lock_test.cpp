#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace kestavo::platform {
namespace {

TEST(InstanceLock, SecondLockOnSameFolderIsRefusedUntilTheFirstGoes) {
  const std::string folder = "/some/install/Kestavo-" + std::to_string(::getpid());
  {
    InstanceLock first;
    ASSERT_EQ(InstanceLock::acquire(folder, &first), InstanceLock::Result::kAcquired);
    InstanceLock second;
    EXPECT_EQ(InstanceLock::acquire(folder, &second), InstanceLock::Result::kHeldByAnother);
    InstanceLock other;
    EXPECT_EQ(InstanceLock::acquire(folder + "-other", &other), InstanceLock::Result::kAcquired);
  }
  InstanceLock again;
  EXPECT_EQ(InstanceLock::acquire(folder, &again), InstanceLock::Result::kAcquired);
}

}  // namespace
}  // namespace kestavo::platform
