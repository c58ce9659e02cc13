/*
 * Tests writeConsoleFile and readConsoleFile through the format registry. The cases are a Hamada
 * round trip and a reader that needs the sent job in the context. They also cover rows without a
 * writer or reader and their log lines, formats that read nothing back, Diskora's sub-format
 * routing, and Goss DAT reading OFF files.
 */
#include "formats/console_dispatch.h"

#include <gtest/gtest.h>

#include "formats/test_support.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;
using testing::jobOf;

class DispatchTest : public ::testing::Test, public ConversionFixture {};

// The format is written as "HAMADA" and read as "hamada", so the registry lookup ignores case.
TEST_F(DispatchTest, HamadaIsWrittenAndReadThroughTheTableInAnyCase) {
  jobState.pressKeys = 2;
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.1 0.2"}});
  EXPECT_TRUE(writeConsoleFile(context(), "HAMADA", job));
  // The send's own job is left in the comma form the writers read.
  EXPECT_EQ(job.keys, std::vector<std::string>{"0.1,0.2"});
  const std::string file = folder / "Out/job.CSV";
  EXPECT_EQ(platform::readFile(file), "0.0,1,2\r\nCYAN,10.0,20.0\r\n");

  jobs::InkKeyJob readback;
  EXPECT_TRUE(readConsoleFile(context(), "hamada", file, readback));
  EXPECT_EQ(readback.keys, std::vector<std::string>{"10.0,20"});
  EXPECT_TRUE(logTexts().empty());
}

TEST_F(DispatchTest, ReadersThatMapUnitsOntoTheJobGetTheSentJobThroughTheTable) {
  jobState.pressUnits = 2;
  jobState.pressKeys = 2;
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.5 0.25"}, {"Black", "0 1"}});
  ConversionContext withJob = context();
  // The sent job is set on a copy of the context, so the reader can map its units back onto the
  // job.
  withJob.sendJob = &job;
  ASSERT_TRUE(writeConsoleFile(withJob, "QuickMaster DI", job));

  jobs::InkKeyJob readback;
  // The result is not checked; only the unit colours taken from the sent job are.
  readConsoleFile(withJob, "QuickMaster DI", folder / "Out/PRESSVAL.CPC", readback);
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"Cyan", "Black"}));
}

TEST_F(DispatchTest, FormatsWithoutTheirFamilyLogAndAnswerFalse) {
  // These files must survive, since a failed write clears no folder.
  ASSERT_TRUE(platform::makeDirectory(folder / "Data/Temp"));
  ASSERT_TRUE(platform::writeFile(folder / "Data/Temp/old.ry4", "x"));
  ASSERT_TRUE(platform::writeFile(folder / "Out/keep.cnt", "x"));
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.1"}});
  jobs::InkKeyJob readback;
  // Rows whose family is not built yet, found as the registry stands, asked for in
  // another letter case.
  std::string noWriter = "no such console";
  std::string noReader = "no such console";
  // Takes the last registry row without a writer or reader. With none, "no such console" is
  // unknown and logs the same kind of line.
  for (const FormatDescriptor& row : formatRegistry()) {
    if (row.delivery == Delivery::kConsoleFile && !row.hasWriter()) noWriter = row.name;
    if (row.readback == Readback::kConsoleFile && !row.hasReader()) noReader = row.name;
  }

  EXPECT_FALSE(writeConsoleFile(context(), platform::toLower(noWriter), job));
  // The combined name has no writer, so it logs like an unknown one.
  EXPECT_FALSE(writeConsoleFile(context(), "TarnCard,TarnStrip, Diskora", job));
  EXPECT_FALSE(writeConsoleFile(context(), "Unknown", job));
  EXPECT_FALSE(readConsoleFile(context(), platform::toUpper(noReader), folder / "In/x.pq0",
                               readback));
  EXPECT_FALSE(readConsoleFile(context(), "Unknown", folder / "In/x", readback));

  // One line per failed call, in call order.
  EXPECT_EQ(logTexts(), (std::vector<std::string>{
                            "no writer for press format " + platform::toLower(noWriter),
                            "no writer for press format TarnCard,TarnStrip, Diskora",
                            "no writer for press format Unknown",
                            "no reader for press format " + platform::toUpper(noReader),
                            "no reader for press format Unknown"}));
  // Nothing is cleared for a format that cannot be written.
  EXPECT_TRUE(platform::fileExists(folder / "Data/Temp/old.ry4"));
  EXPECT_TRUE(platform::fileExists(folder / "Out/keep.cnt"));
  EXPECT_TRUE(readback.separation.empty());
}

// Each of these answers false without writing a log line.
TEST_F(DispatchTest, FormatsThatReadNothingBackStaySilent) {
  jobs::InkKeyJob readback;
  for (const char* format : {"Ryobi(*.dem)", "Imer (*.ddf)", "TarnMix",
                             "SerBoard Strip", "TarnCard,TarnStrip, Diskora", "Diskora"}) {
    EXPECT_FALSE(readConsoleFile(context(), format, folder / "In/x", readback)) << format;
  }
  EXPECT_TRUE(logTexts().empty());
}

TEST_F(DispatchTest, DiskoraReadsWithTheReaderOfItsSubFormat) {
  // Sub-format names match in any case; "PRE", empty and "CSV" map to no format.
  const std::pair<const char*, const char*> cases[] = {
      {"COL", "KBA Sheetfed(*.col) v2"}, {"gro", "KBA Sheetfed(*.gro)"},
      {"KRP", "Mitsubishi(*.krp)"},      {"rep", "Mitsubishi(*.rep)"},
      {"PRE", ""},                       {"", ""},
      {"CSV", ""},
  };
  for (const auto& [subFormat, format] : cases) {
    const FormatDescriptor* row = formatOfDiskoraSubFormat(subFormat);
    EXPECT_EQ(row != nullptr ? row->name : "", format) << subFormat;
  }
  // The COL reader runs and finds no file; "PRE" runs no reader at all.
  diskoraSubFormat = "col";
  jobs::InkKeyJob readback;
  // The COL reader runs and logs the missing file; under "PRE" no reader runs and nothing more is
  // logged.
  EXPECT_FALSE(readConsoleFile(context(), "Diskora v2", folder / "In/x.col", readback));
  diskoraSubFormat = "PRE";
  EXPECT_FALSE(readConsoleFile(context(), "Diskora v2", folder / "In/x.col", readback));
  EXPECT_EQ(logTexts(), std::vector<std::string>{"couldn't open file " + folder / "In/x.col"});
}

// A Goss DAT console may answer in OFF files: each file is read by the reader of its
// own layout, and a DAT file is never taken for an OFF one.
TEST_F(DispatchTest, GossDatReadsEachFileWithTheReaderOfItsExtension) {
  installShippedTemplates();
  configuration.STATIC_NAME = false;
  jobState.pressUnits = 1;
  jobState.pressKeys = 2;
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.5 0.25"}});
  ASSERT_TRUE(writeConsoleFile(context(), "Goss(*.DAT)", job));
  ASSERT_TRUE(writeConsoleFile(context(), "Goss(*.OFF)", job));
  for (const char* file : {"Out/job.DAT", "Out/job.OFF", "Out/job.off"}) {
    SCOPED_TRACE(file);
    // A lower-case ".off" copy checks that the extension match ignores case.
    if (std::string(file) == "Out/job.off") {
      ASSERT_TRUE(platform::writeFile(folder / file, platform::readFile(folder / "Out/job.OFF").value()));
    }
    jobs::InkKeyJob readback;
    EXPECT_TRUE(readConsoleFile(context(), "Goss(*.DAT)", folder / file, readback));
    // DAT and OFF files alike read back as the same key row.
    EXPECT_EQ(readback.keys, std::vector<std::string>{"50,25"});
    EXPECT_TRUE(logTexts().empty()) << logTexts().front();
  }
  // Which files are looked for follows the press connection's readback format.
  EXPECT_EQ(readbackExtension("Goss(*.DAT)", {}), "DAT");
  // A connection readback format of OFF changes DAT's extension, but Goss INI keeps its own.
  EXPECT_EQ(readbackExtension("Goss(*.DAT)", {}, "goss(*.off)"), "OFF");
  EXPECT_EQ(readbackExtension("Goss(*.INI)", {}, "Goss(*.OFF)"), "INI");
}

}  // namespace
}  // namespace kestavo::formats
