#include "formats/console_dispatch.h"

#include <gtest/gtest.h>

#include "config/press_format_table.h"
#include "formats/test_support.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;
using testing::jobOf;

TEST(ConversionTableTest, EveryFormatNameHasItsOwnRowInAnyLetterCase) {
  for (const config::PressFormatRow& format : config::pressFormatTable()) {
    const FormatConversion* row = findConversion(format.name);
    ASSERT_NE(row, nullptr) << format.name;
    EXPECT_EQ(row->name, format.name);
    EXPECT_EQ(findConversion(platform::toUpper(format.name)), row) << format.name;
    EXPECT_EQ(findConversion(platform::toLower(format.name)), row) << format.name;
  }
  EXPECT_EQ(conversionTable().size(), config::pressFormatTable().size());
  EXPECT_EQ(findConversion("Hamada "), nullptr);
  EXPECT_EQ(findConversion("M\xC3\x9CLLER MARTINI"), nullptr);  // only ASCII letters fold
}

TEST(ConversionTableTest, RowsStandInTheOrderTheSendTriesWriters) {
  const std::vector<std::string_view> sendChain = {
      "AP Maschinen(*.iap)", "GMI (*.xml)", "KBA (*.xml)", "Diskora v2", "Goss(*.OFF)",
      "Goss(*.INI)", "Goss(*.DAT)", "Goss(*.FDW)", "Epg(*.Job)", "MGF(*.mgf)",
      "Manugraf (*.ink)", "Sakurai (*.sc3)", "Demia (*.dma)", "Komori (*.pq0)",
      "Imer (*.ddf)", "Komori (pq4)", "RyobiBMP(*.ry4)", "Boma DWD(*.dwd)", "Ryobi(*.rz4)",
      "Ryobi(*.rm1)", "Perretta(*.fs2200)", "Mitsubishi(*.rep)", "Tgc Grafitel(*.$$$)",
      "Ryobi(*.ryo)", "Akyiama (*.acc)", "Harris REC2(*.00X)", "Harris REC2(*.00Y)",
      "Ryobi(*.rh4)", "Ryobi(*.dem)", "Ryobi(*.ry4)", "Ryobi(*.mcn)", "Eltromat(*.eltromat)",
      "Eltromat(*.elt)", "Eltromat(*.db)", "KBA Sheetfed(*.col) v1", "KBA Sheetfed(*.col) v2",
      "KBA Web(*.col)", "KBA Sheetfed(*.gro)", "Epg(*.epg)", "Miller", "M\xC3\xBCller Martini",
      "Perretta", "GMI(*.j0l)", "Hamada", "Shinohara (.sid)", "QuickMaster DI",
      "TarnCard,TarnStrip, Diskora", "SerBoard Strip", "KBA Performa(*.wrk)"};
  const auto table = conversionTable();
  ASSERT_GE(table.size(), sendChain.size());
  for (std::size_t i = 0; i < sendChain.size(); ++i) EXPECT_EQ(table[i].name, sendChain[i]);
}

TEST(ConversionTableTest, PreStepsAndDeliveriesOfTheSpecialNames) {
  std::vector<std::string_view> emptyingTemp;
  std::vector<std::string_view> clearingOutput;
  for (const FormatConversion& row : conversionTable()) {
    if (row.emptiesTempAfterWriting) emptyingTemp.push_back(row.name);
    if (row.clearsOutputFolderFirst) clearingOutput.push_back(row.name);
  }
  EXPECT_EQ(emptyingTemp,
            (std::vector<std::string_view>{"RyobiBMP(*.ry4)", "Ryobi(*.rz4)", "Ryobi(*.rm1)",
                                           "Ryobi(*.rh4)", "Ryobi(*.dem)", "Ryobi(*.ry4)",
                                           "Ryobi(*.mcn)"}));
  EXPECT_EQ(clearingOutput, std::vector<std::string_view>{"M\xC3\xBCller Martini"});

  const std::tuple<const char*, Delivery, Readback> cases[] = {
      {"Diskora v2", Delivery::kFloppyEmulator, Readback::kBySubFormat},
      {"TarnCard,TarnStrip, Diskora", Delivery::kCardLink, Readback::kCardLink},
      {"SerBoard Strip", Delivery::kSerialBoard, Readback::kSerialBoard},
      {"TarnMix", Delivery::kFtpMirror, Readback::kNone},
      {"Imer (*.ddf)", Delivery::kConsoleFile, Readback::kNone},
      {"Ryobi(*.dem)", Delivery::kConsoleFile, Readback::kNothing},
      {"Harris REC2(*.00Y)", Delivery::kConsoleFile, Readback::kCommandCycle},
      {"MAN Cardlink R200", Delivery::kNone, Readback::kNone},
      {"Hamada", Delivery::kConsoleFile, Readback::kConsoleFile},
  };
  for (const auto& [name, delivery, readback] : cases) {
    const FormatConversion* row = findConversion(name);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->delivery, delivery) << name;
    EXPECT_EQ(row->readback, readback) << name;
  }
  EXPECT_EQ(findConversion("Goss(*.DAT)")->alsoReadAs, "Goss(*.OFF)");
  EXPECT_TRUE(findConversion("Hamada")->writerResultCounts);
  EXPECT_FALSE(findConversion("QuickMaster DI")->writerResultCounts);
}

class DispatchTest : public ::testing::Test, public ConversionFixture {};

TEST_F(DispatchTest, HamadaIsWrittenAndReadThroughTheTableInAnyCase) {
  jobState.pressKeys = 2;
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.1 0.2"}});
  EXPECT_TRUE(writeConsoleFile(context(), "HAMADA", job));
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
  withJob.sendJob = &job;
  ASSERT_TRUE(writeConsoleFile(withJob, "QuickMaster DI", job));

  jobs::InkKeyJob readback;
  readConsoleFile(withJob, "QuickMaster DI", folder / "Out/PRESSVAL.CPC", readback);
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"Cyan", "Black"}));
}

TEST_F(DispatchTest, FormatsWithoutTheirFamilyLogAndAnswerFalse) {
  ASSERT_TRUE(platform::makeDirectory(folder / "Data/Temp"));
  ASSERT_TRUE(platform::writeFile(folder / "Data/Temp/old.ry4", "x"));
  ASSERT_TRUE(platform::writeFile(folder / "Out/keep.cnt", "x"));
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.1"}});
  jobs::InkKeyJob readback;

  EXPECT_FALSE(writeConsoleFile(context(), "ryobi(*.RZ4)", job));
  EXPECT_FALSE(writeConsoleFile(context(), "miller", job));
  EXPECT_FALSE(writeConsoleFile(context(), "TarnCard,TarnStrip, Diskora", job));
  EXPECT_FALSE(writeConsoleFile(context(), "Unknown", job));
  EXPECT_FALSE(readConsoleFile(context(), "komori (*.PQ0)", folder / "In/x.pq0", readback));
  EXPECT_FALSE(readConsoleFile(context(), "Unknown", folder / "In/x", readback));

  EXPECT_EQ(logTexts(), (std::vector<std::string>{
                            "no writer for press format ryobi(*.RZ4)",
                            "no writer for press format miller",
                            "no writer for press format TarnCard,TarnStrip, Diskora",
                            "no writer for press format Unknown",
                            "no reader for press format Komori (*.pq0)",
                            "no reader for press format Unknown"}));
  // Nothing is cleared for a format that cannot be written.
  EXPECT_TRUE(platform::fileExists(folder / "Data/Temp/old.ry4"));
  EXPECT_TRUE(platform::fileExists(folder / "Out/keep.cnt"));
  EXPECT_TRUE(readback.separation.empty());
}

TEST_F(DispatchTest, FormatsThatReadNothingBackStaySilent) {
  jobs::InkKeyJob readback;
  for (const char* format : {"Ryobi(*.dem)", "Imer (*.ddf)", "Harris REC2(*.00Y)", "TarnMix",
                             "SerBoard Strip", "TarnCard,TarnStrip, Diskora", "Diskora"}) {
    EXPECT_FALSE(readConsoleFile(context(), format, folder / "In/x", readback)) << format;
  }
  EXPECT_TRUE(logTexts().empty());
}

TEST_F(DispatchTest, DiskoraReadsWithTheReaderOfItsSubFormat) {
  const std::pair<const char*, const char*> cases[] = {
      {"COL", "KBA Sheetfed(*.col) v2"}, {"gro", "KBA Sheetfed(*.gro)"},
      {"KRP", "Mitsubishi(*.krp)"},      {"rep", "Mitsubishi(*.rep)"},
      {"PRE", ""},                       {"", ""},
      {"CSV", ""},
  };
  for (const auto& [subFormat, format] : cases) {
    EXPECT_EQ(diskoraReadFormat(subFormat), format) << subFormat;
  }
  diskoraSubFormat = "col";
  jobs::InkKeyJob readback;
  EXPECT_TRUE(readConsoleFile(context(), "Diskora v2", folder / "In/x.col", readback));
  diskoraSubFormat = "PRE";
  EXPECT_FALSE(readConsoleFile(context(), "Diskora v2", folder / "In/x.col", readback));
  EXPECT_EQ(logTexts(), std::vector<std::string>{"couldn't open file " + folder / "In/x.col"});
}

}  // namespace
}  // namespace kestavo::formats
