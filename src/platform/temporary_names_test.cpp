/*
 * Ties temporaryNameOwner to temporaryNameFor. Names the writer makes must give back their process
 * id, and names that break the writer's format in any one way must give nothing. A second test
 * checks how a long file name is shortened.
 */
#include "platform/temporary_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestavo::platform {
namespace {

TEST(TemporaryNames, OnlyExactlyTheWritersNamesTellTheirProcess) {
  struct Case {
    std::string name;
    std::optional<unsigned long> owner;
  };
  // The first three rows come from the writer itself, so a change to its format that the reader
  // does not follow fails here. They include 4294967295, the largest 32-bit unsigned value, and a
  // 300-character name that is cut before the ending is added.
  const Case cases[] = {
      {temporaryNameFor("sendtarnconnect.CSV", 4242, 3), 4242},
      {temporaryNameFor("statusKestavo.xml", 1, 12), 1},
      {temporaryNameFor(std::string(300, 'n'), 4294967295ul, 0), 4294967295ul},
      {".statusKestavo.xml.4242-1.tmp", 4242},
      {".x.4242-1.tmp", 4242},
      {".with.dots.in.it.17-2.tmp", 17},
      {"statusKestavo.xml.4242-1.tmp", std::nullopt},   // not hidden
      {"..4242-1.tmp", std::nullopt},                   // no name of its own
      {".statusKestavo.xml.4242-1.TMP", std::nullopt},  // another ending
      {".statusKestavo.xml.4242-1.tmp.bak", std::nullopt},
      {".statusKestavo.xml.4242.tmp", std::nullopt},    // no count
      {".statusKestavo.xml.4242-.tmp", std::nullopt},
      {".statusKestavo.xml.-1.tmp", std::nullopt},      // no process
      {".statusKestavo.xml.0-1.tmp", std::nullopt},
      {".statusKestavo.xml.04242-1.tmp", std::nullopt}, // not as the writer prints it
      {".statusKestavo.xml.+4242-1.tmp", std::nullopt},
      {".statusKestavo.xml.4242-1x.tmp", std::nullopt},
      {".statusKestavo.xml.4242-1-2.tmp", std::nullopt},
      {".statusKestavo.xml.4294967296-1.tmp", std::nullopt},  // no process has it
      {".statusKestavo.xml.4242 -1.tmp", std::nullopt},
      {".tmp", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(temporaryNameOwner(c.name), c.owner) << c.name;
  }
}

TEST(TemporaryNames, ALongNameKeepsItsStartAndTheEnding) {
  const std::string name = temporaryNameFor(std::string(300, 'n'), 4242, 7);
  // Only the first kTemporaryNameKept (200) of the 300 characters remain, between the leading dot
  // and ".4242-7.tmp".
  EXPECT_EQ(name, "." + std::string(kTemporaryNameKept, 'n') + ".4242-7.tmp");
}

}  // namespace
}  // namespace kestavo::platform
