#include "web/connection_guard.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestavo::web {
namespace {

using Socket = ConnectionGuard::Socket;
using std::chrono::seconds;

const ConnectionGuard::Clock::time_point kStart{};

// Stand-ins for the server library's handles: the address of each names the connection.
const char a = 0, b = 0, c = 0, d = 0;

TEST(ConnectionGuard, TheOldestWithoutTheTokenGivesItsPlaceToANewConnection) {
  ConnectionGuard guard(2, seconds(4));
  EXPECT_TRUE(guard.opened(&a, 10, kStart).empty());
  EXPECT_TRUE(guard.opened(&b, 11, kStart).empty());
  guard.headArrived(&a, true);
  EXPECT_EQ(guard.opened(&c, 12, kStart), std::vector<Socket>{11});
  // b is being shut but not yet gone: it is not asked for twice, and c, now the oldest
  // without the token, gives way to d.
  EXPECT_EQ(guard.opened(&d, 13, kStart), std::vector<Socket>{12});
  guard.closed(&b);
  guard.closed(&c);
  // A token shown once keeps the place, also while the next head is awaited.
  guard.answered(&a, kStart);
  guard.headArrived(&d, true);
  const char e = 0;
  EXPECT_EQ(guard.opened(&e, 14, kStart), std::vector<Socket>{14})
      << "with every other place taken by the token, the new connection goes";
}

TEST(ConnectionGuard, AHeadIsDueADeadlineAfterTheConnectionBeganToWaitForIt) {
  ConnectionGuard guard(4, seconds(4));
  guard.opened(&a, 10, kStart);
  guard.opened(&b, 11, kStart + seconds(1));
  EXPECT_EQ(guard.nextDeadline(), kStart + seconds(4));
  EXPECT_TRUE(guard.overdue(kStart + seconds(3)).empty());
  guard.headArrived(&a, false);
  EXPECT_EQ(guard.nextDeadline(), kStart + seconds(5));
  // Being answered takes as long as it takes; the next head is due from the answer on.
  EXPECT_EQ(guard.overdue(kStart + seconds(9)), std::vector<Socket>{11});
  EXPECT_TRUE(guard.overdue(kStart + seconds(10)).empty()) << "a late head is told once";
  EXPECT_FALSE(guard.nextDeadline());
  guard.answered(&a, kStart + seconds(20));
  EXPECT_EQ(guard.nextDeadline(), kStart + seconds(24));
  EXPECT_EQ(guard.overdue(kStart + seconds(24)), std::vector<Socket>{10});
  guard.closed(&a);
  guard.closed(&b);
  EXPECT_FALSE(guard.nextDeadline());
}

}  // namespace
}  // namespace kestavo::web
