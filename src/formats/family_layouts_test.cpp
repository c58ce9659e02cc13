// What the record and section families do beyond the round trip: file names, where
// files and templates go, the bytes the template keeps, and files the console wrote
// with values of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/goss_family.h"
#include "formats/harris_rec2.h"
#include "formats/kba_web_gro.h"
#include "formats/kba_xml.h"
#include "formats/komori_pq0.h"
#include "formats/ryobi_family.h"
#include "formats/test_support.h"
#include "formats/unit_records.h"
#include "platform/files.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;
using testing::jobOf;

// Shared setup for the family tests: each test starts from the shipped templates and a press of
// two units with four keys each, which matches the two four-key separations that job() sends.
class FamilyLayoutsTest : public ::testing::Test, public ConversionFixture {
 protected:
  // The job name "Job 7" differs from the job id "job7", so a test can tell which of the two a
  // writer put into a file or a file name.
  FamilyLayoutsTest() {
    installShippedTemplates();
    jobState.pressUnits = 2;
    jobState.pressKeys = 4;
    jobState.jobName = "Job 7";
  }

  // Cyan and Black carry key values as fractions of full ink and ink sweeps 35 and 20, in that
  // order; the writers below turn 0.1 into 10, and 1 into 100, or into 99 in the Harris file.
  jobs::InkKeyJob job() {
    jobs::InkKeyJob sent = jobOf("job7", {{"Cyan", "0.1,0.2,0,0.4"}, {"Black", "0.5,0,0,1"}});
    sent.inkSweep = {35, 20};
    return sent;
  }
};

// The output is named 00000975.PQ0 rather than after the job, and the test checks fields of the
// header and of the second unit record.
TEST_F(FamilyLayoutsTest, KomoriPq0GoesOutUnderTheConsolesNameOverItsTemplate) {
  const std::string templateBytes = platform::readFile(folder / "Templates/komoritemplate.pq0").value();
  ASSERT_TRUE(writeKomoriPq0(context(), job()));
  const std::string bytes = platform::readFile(folder / "Out/00000975.PQ0").value_or("");
  // The header plus two whole records, so every offset read below lies inside the file.
  ASSERT_GE(bytes.size(), kUnitRecordHeaderSize + 2 * kKomoriPq0.layout.recordSize());
  EXPECT_EQ(bytes.substr(0, 4), "PQ0 ");
  // Byte 4 is 2, the count that both the fixture and the job give.
  EXPECT_EQ(bytes[4], 2);
  // The header carries the job name "Job 7", not the job id "job7".
  EXPECT_EQ(bytes.substr(8, 5), "Job 7");
  // The console maker's bytes of the header stay.
  EXPECT_EQ(bytes.substr(48, 16), templateBytes.substr(48, 16));
  // The second record starts one record past the header and holds Black, the second separation.
  const std::size_t unit2 = kUnitRecordHeaderSize + kKomoriPq0.layout.recordSize();
  EXPECT_EQ(bytes.substr(unit2, 3), "01F");
  // Byte 3 of the record is Black's ink sweep of 20 from job().
  EXPECT_EQ(bytes[unit2 + 3], 20);
  // The rounded percent, without the clamp of the binary key rows.
  EXPECT_EQ(bytes.substr(unit2 + 8, 13), "50 00 00 100 ");
}

// With RY4_STATIC_NAME set, the RZ4 file takes "transfer" as its name; with PELLAM_CONTROL set, a
// command file named after it goes to the commands folder.
TEST_F(FamilyLayoutsTest, RyobiFilesTakeTheFixedNameAndTellScreenControl) {
  configuration.RY4_STATIC_NAME = true;
  configuration.RY4_STATIC_NAME_STRING = "transfer";
  configuration.PELLAM_CONTROL = true;
  configuration.PATH_PELLAM_COMMANDSDIR = folder / "Pellam";
  platform::makeDirectory(folder / "Pellam");
  ASSERT_TRUE(writeRyobiRz4(context(), job()));
  EXPECT_TRUE(platform::fileExists(folder / "Out/transfer.RZ4"));
  const std::string command =
      platform::readFile(folder / "Pellam/transferSolvane.xml").value_or("");
  // The command names the job by the fixed file name, not by "Job 7".
  EXPECT_NE(command.find("Job_Name=\"transfer\""), std::string::npos) << command;
  // The RYO console goes by the job's name.
  ASSERT_TRUE(writeRyobiRyo(context(), job()));
  // The same static-name settings leave the RYO file named after the job id.
  EXPECT_TRUE(platform::fileExists(folder / "Out/job7.RYO"));
}

// Builds an MCN file by hand: a zeroed header with the "MCN " signature and bytes 4 and 5 set to 3
// and 4, matching the three records and their four key bytes.
TEST_F(FamilyLayoutsTest, ARecordFileOfTheConsoleIsReadWithItsOwnColoursAndSides) {
  // Without Solvane's current job the codes and side bytes of the file decide.
  std::string bytes(kUnitRecordHeaderSize, '\0');
  bytes.replace(0, 4, "MCN ");
  bytes[4] = 3;
  bytes[5] = 4;
  for (const auto& [code, side, ductor, keys] :
       std::vector<std::tuple<std::string, char, int, std::string>>{
           {"04", 'F', 12, testing::bytesOf({7, 0, 100, 3})},
           {"06", 'B', 0, testing::bytesOf({1, 1, 1, 1})},
           {"00", 'B', 0, ""}}) {
    // Each record is a two-character colour code, a side letter, the ductor as one byte, four 0x7F
    // bytes and then the key bytes.
    std::string record = code + side + static_cast<char>(ductor) + std::string(4, '\x7F') + keys;
    // Padding with zeros to the layout's record size gives the third record, which has no key
    // bytes, four zero keys.
    record.resize(kRyobiMcn.layout.recordSize(), '\0');
    bytes += record;
  }
  platform::writeFile(folder / "In/console.MCN", bytes);
  jobs::InkKeyJob readback;
  ASSERT_TRUE(readRyobiMcn(context(), folder / "In/console.MCN", readback));
  // Codes 04 and 06 read as Yellow and S2, and code 00 reads as no colour.
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"Yellow", "S2", ""}));
  // The side letters F and B become "front" and "back".
  EXPECT_EQ(readback.side, (std::vector<std::string>{"front", "back", "back"}));
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"7,0,100,3", "1,1,1,1", "0,0,0,0"}));
  // The ductor byte becomes the ink sweep: 12 for the first record and 0 for the others.
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{12, 0, 0}));
}

// Besides Color, Side, Ductor and Keys, the file holds lines the checks ignore (Maker, Operator,
// Locked) and a JobName of its own; only the per-unit values are checked.
TEST_F(FamilyLayoutsTest, ASectionFileOfTheConsoleWithItsOwnLinesIsRead) {
  platform::writeFile(folder / "In/console.DAT",
                      "[Job]\r\nMaker=Goss\r\nJobName=Other\r\nOperator=Ann\r\n"
                      "[Unit01]\r\nColor=Gold\r\nSide=Back\r\nDuctor=44\r\nLocked=0\r\n"
                      "Keys=5,99,100,0,\r\n[Unit02]\r\nColor=\r\nSide=Front\r\nDuctor=0\r\n"
                      "Keys=0,0,0,0,\r\n[End]\r\n");
  jobs::InkKeyJob readback;
  ASSERT_TRUE(readGossDat(context(), folder / "In/console.DAT", readback));
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"Gold", ""}));
  // The capitalised Side values come back as "back" and "front".
  EXPECT_EQ(readback.side, (std::vector<std::string>{"back", "front"}));
  // The trailing comma of each Keys line is dropped.
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"5,99,100,0", "0,0,0,0"}));
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{44, 0}));
}

// Before any file is written the readback finds nothing and answers false; after the 00Y write it
// reads the file back from Out.
TEST_F(FamilyLayoutsTest, TheHarrisReadbackTakesTheNewestConsoleFile) {
  jobs::InkKeyJob readback;
  EXPECT_FALSE(readHarrisPressData(context(), readback));
  ASSERT_TRUE(writeHarris00Y(context(), job()));
  ConversionContext fromOut = context();
  // Pointing the input folder at Out makes the freshly written 00Y file the newest console file
  // there.
  fromOut.inputFolder = folder / "Out";
  ASSERT_TRUE(readHarrisPressData(fromOut, readback));
  // The fractions of job() come back as whole percents, and Black's full key comes back as 99.
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"10,20,0,40", "50,0,0,99"}));
}

// The press connection settings name the template "rapida"; the writer looks for it under
// Templates and fails while it is absent.
TEST_F(FamilyLayoutsTest, KbaXmlTakesTheTemplateAndFolderThePressSettingsName) {
  platform::writeFile(folder / "Data/pressconnection.xml",
                      "<Press><Kestavo><KBATemplate>rapida</KBATemplate>"
                      "<KBAConsoleType>joblist.xml</KBAConsoleType></Kestavo></Press>");
  // Without the named template nothing is written.
  EXPECT_FALSE(writeKbaXml(context(), job()));
  // The failure leaves "missing template" as the last log line.
  EXPECT_EQ(logTexts().back(), "missing template");
  platform::writeFile(folder / "Templates/rapida.xml",
                      "<Job><JobName></JobName><Press>R106</Press><Units/></Job>");
  ASSERT_TRUE(writeKbaXml(context(), job()));
  // The file lands in the "repro" folder below Out and is named after the job id.
  const std::string text = platform::readFile(folder / "Out/repro/job7.xml").value_or("");
  // The empty JobName takes "Job 7", Press keeps the template's R106, and the empty Units element
  // is opened to hold the units.
  EXPECT_NE(text.find("<JobName>Job 7</JobName><Press>R106</Press><Units>"), std::string::npos)
      << text;
  // Cyan, the first separation, gets colour code 1, side Front and its ink sweep of 35 as Ductor.
  EXPECT_NE(text.find("Color=\"Cyan\" ColorCode=\"1\" Side=\"Front\" Ductor=\"35\">"),
            std::string::npos)
      << text;
  // The keys are whole percents, each one followed by a space.
  EXPECT_NE(text.find("<InkKeys>10 20 0 40 </InkKeys>"), std::string::npos) << text;
}

TEST_F(FamilyLayoutsTest, KbaWebCarriesLogotronicUnderTheFixedName) {
  configuration.COL_GRO_STATIC_NAME = true;
  ASSERT_TRUE(writeKbaWebCol(context(), job()));
  const std::string text = platform::readFile(folder / "Out/transfer.COL").value_or("");
  // Each search starts two characters past the previous CRLF, so this finds the third CRLF; the
  // fourth line begins two characters after it.
  const std::size_t third = text.find("\r\n", text.find("\r\n", text.find("\r\n") + 2) + 2);
  ASSERT_NE(third, std::string::npos);
  // That line is "Logotronic" padded with spaces to 20 characters, plus its CRLF, 22 characters in
  // all.
  EXPECT_EQ(text.substr(third + 2, 22), "Logotronic          \r\n");
}

}  // namespace
}  // namespace kestavo::formats
