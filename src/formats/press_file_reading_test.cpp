/*
 * Tests readPressFile with inline parsers that append or fail on demand, checking the answer and
 * the log for each case.
 */
#include "formats/press_file_reading.h"

#include <gtest/gtest.h>

#include "formats/test_support.h"
#include "platform/files.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;

class ReadPressFileTest : public ::testing::Test, public ConversionFixture {
 protected:
  const std::string file = folder / "In/press.txt";
  jobs::InkKeyJob readback;
};

TEST_F(ReadPressFileTest, AnswersWhetherUnitsCameAndLogsWhyNot) {
  // Each case gives whether the parser understands the text, whether it appends a unit, and the
  // answer and log lines expected.
  const struct {
    const char* what;
    bool understood;
    bool appends;
    bool read;
    std::vector<std::string> log;
  } cases[] = {
      {"units", true, true, true, {}},
      {"no units", true, false, false, {"no ink keys in press file " + file}},
      // The parser has said why itself.
      {"not understood", false, false, false, {}},
  };
  ASSERT_TRUE(platform::writeFile(file, "text"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Deleting the log and clearing the job before each case keeps each case's log and row count
    // its own.
    platform::deleteFile(folder / "run.log");
    readback.clear();
    const bool read = readPressFile(context(), file, readback, [&](std::string_view text) {
      EXPECT_EQ(text, "text");
      if (c.appends) readback.appendUnit("front", "Cyan", "10", 0, "", "", 0, true);
      return c.understood;
    });
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(logTexts(), c.log);
  }
}

TEST_F(ReadPressFileTest, AFileThatCannotBeOpenedIsLoggedAndNotParsed) {
  bool parsed = false;
  // The parser records whether it ran; a missing file must stop before it.
  EXPECT_FALSE(readPressFile(context(), folder / "In/missing", readback,
                             [&](std::string_view) { return parsed = true; }));
  EXPECT_FALSE(parsed);
  EXPECT_EQ(logTexts(), std::vector<std::string>{"couldn't open file " + folder / "In/missing"});
}

}  // namespace
}  // namespace kestavo::formats
