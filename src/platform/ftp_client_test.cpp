#include "platform/ftp_client.h"

#include <gtest/gtest.h>

namespace kestavo::platform {
namespace {

TEST(FtpListingNames, OneNameALineWithoutFoldersOrDots) {
  struct Case {
    const char* listing;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"", {}},
      {"inkkeys.xml", {"inkkeys.xml"}},
      {"a.xml\r\nB.XML\r\n", {"a.xml", "B.XML"}},
      {"out/inkkeys.xml\nout/sub/\n./x\n", {"inkkeys.xml", "x"}},
      {".\n..\n\n\r\nname with blanks \n", {"name with blanks "}},
      // Only the line end's CR goes; one inside a name stays part of it.
      {"a\rb\r\r\n", {"a\rb\r"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ftpListingNames(c.listing), c.names) << c.listing;
  }
}

}  // namespace
}  // namespace kestavo::platform
