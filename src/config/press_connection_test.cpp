/*
 * Checks readPressConnection against small XML files written into a temporary folder. The fixture
 * first writes a Kestavo.cfg that states AUTOSTART and reads it, so a read does not rewrite that
 * file unless a test clears autostartInFile or writes another Kestavo.cfg. Each test then writes
 * its XML with readWith and reads it with no log, using PressFormatFactsForTests for format
 * lookups. It then compares the fields set in Configuration, MainWindowSettings and
 * PressConnection. Folder elements are checked against kDocs joined with the element text.
 */
#include "config/press_connection.h"

#include <gtest/gtest.h>

#include <string>

#include "config/press_format_facts_for_tests.h"
#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::config {
namespace {

// A documents path that need not exist: it is only joined into folder strings, giving for example
// "/docs\in".
const std::string kDocs = "/docs";

class PressConnectionTest : public ::testing::Test {
 protected:
  PressConnectionTest() {
    // A Kestavo.cfg that states AUTOSTART, so only the tests about it see a write.
    EXPECT_TRUE(platform::writeFile(configPath_, "<table>\r\n\t<AUTOSTART>0</AUTOSTART>\r\n"
                                                 "</table>"));
    // Reading a file that states AUTOSTART marks it as given, which keeps a Kestavo element from
    // triggering the autostart write.
    configuration_.read(configPath_);
  }

  // Overwrites the XML file on each call, so a test may read several documents in turn; the log is
  // null, so read failures go unreported.
  bool readWith(const std::string& xml) {
    EXPECT_TRUE(platform::writeFile(xmlPath_, xml));
    return readPressConnection(xmlPath_, kDocs, formats_, configuration_, window_, connection_,
                               nullptr);
  }

  PressFormatFactsForTests formats_;
  // Declared before the two paths, which are built from it and so need it constructed first.
  platform::TempFolderForTests folder_;
  std::string configPath_ = folder_ / "Kestavo.cfg";
  std::string xmlPath_ = folder_ / "pressconnection.xml";
  Configuration configuration_;
  MainWindowSettings window_;
  PressConnection connection_;
};

// Reads one file that holds every element, with values chosen distinct so that a field taken from
// the wrong element shows. KeepOneConsoleFile "yes" counts as on, and the empty
// PressConsolePresetPath becomes the TMP folder. The switch-box elements are found inside a nested
// element. Use_static_name goes to the STATIC family because the INI code resolves to such a
// format.
TEST_F(PressConnectionTest, ReadsEveryElement) {
  ASSERT_TRUE(readWith(R"(<?xml version="1.0"?>
<Press>
  <PressName>Press 7</PressName><PressType>SM 74</PressType><PressNumber>12</PressNumber>
  <Units>6</Units><Keys>32</Keys><KeyWidth>32.5</KeyWidth><DualConsole>1</DualConsole>
  <FileFormatTransfer>DAT</FileFormatTransfer><Perfector>2</Perfector>
  <Kestavo>
    <COM1>/dev/ttyUSB0</COM1><IP1>10.0.0.1</IP1><IPPort1>2000</IPPort1>
    <IP2>10.0.0.2</IP2><IPPort2>2001</IPPort2><KBATemplate>T1</KBATemplate>
    <KBAConsoleType>joblist.xml</KBAConsoleType><KeepOneConsoleFile>yes</KeepOneConsoleFile>
    <PressConsoleTransferPath>\in</PressConsoleTransferPath>
    <PressConsolePresetPath></PressConsolePresetPath>
    <PressConsoleReadBackPath>\rb</PressConsoleReadBackPath>
    <PressConsoleExportFormat><PressFormat>INI</PressFormat></PressConsoleExportFormat>
    <PressConsoleReadbackFormat><PressFormat>00X</PressFormat></PressConsoleReadbackFormat>
    <Transfer_enabled>false</Transfer_enabled><Transfer_path>/t</Transfer_path>
    <APMachinen_value>3</APMachinen_value><Inkpreset_active>false</Inkpreset_active>
    <Use_static_name>false</Use_static_name><Static_name>fixed</Static_name>
    <File_name_includes_date_and_time>true</File_name_includes_date_and_time>
    <Machine_No>9</Machine_No><Round_ink>true</Round_ink>
    <Delete_5C_jobname>true</Delete_5C_jobname><Ductor_Sweep>true</Ductor_Sweep>
    <TarnSwitchbox><SwitchBoxIP>10.0.0.9</SwitchBoxIP><SwitchBoxIPPort>99</SwitchBoxIPPort>
      <SwitchBoxWaitTime>4</SwitchBoxWaitTime><SwitchBoxActive>1</SwitchBoxActive></TarnSwitchbox>
  </Kestavo>
</Press>)"));
  EXPECT_EQ(connection_.pressName, "Press 7");
  EXPECT_EQ(configuration_.MACHINE_TYPE, "SM 74");
  EXPECT_EQ(window_.MACHINE_TYPE, "SM 74");
  EXPECT_EQ(configuration_.MACHINE_NO, 12);
  EXPECT_EQ(configuration_.NO_UNITS, 6);
  EXPECT_EQ(configuration_.NO_KEYS, 32);
  EXPECT_EQ(connection_.keyWidth, "32.5");
  EXPECT_EQ(connection_.dualConsole, 1);
  EXPECT_EQ(connection_.perfector, 2);
  EXPECT_EQ(configuration_.SERIAL_PORT, "/dev/ttyUSB0");
  EXPECT_EQ(window_.SERIAL_PORT, "/dev/ttyUSB0");
  EXPECT_EQ(configuration_.IP_ADDRESS, "10.0.0.1");
  EXPECT_EQ(configuration_.IP_PORT, 2000);
  EXPECT_EQ(configuration_.IP_ADDRESS2, "10.0.0.2");
  EXPECT_EQ(configuration_.IP_PORT2, 2001);
  EXPECT_EQ(connection_.kbaTemplate, "T1");
  EXPECT_EQ(connection_.kbaConsoleType, 1);
  EXPECT_TRUE(configuration_.KEEP_ONE_CONSOLE_FILE);
  EXPECT_EQ(configuration_.PATH_INPUTPRESSDIR, "/docs\\in");
  EXPECT_EQ(window_.PATH_INPUTPRESSDIR, "/docs\\in");
  EXPECT_EQ(configuration_.PATH_INPUTPRESSPRESETDIR, "/docs\\TMP");
  EXPECT_EQ(connection_.pressConsoleReadBackPath, "/docs\\rb");
  // The export format comes after FileFormatTransfer and wins.
  EXPECT_EQ(configuration_.PRESS_FORMAT, "Goss(*.INI)");
  EXPECT_EQ(window_.PRESS_FORMAT, "Goss(*.INI)");
  EXPECT_EQ(connection_.readbackFormat, "Harris REC2(*.00X)");
  EXPECT_FALSE(connection_.transferEnabled);
  EXPECT_EQ(connection_.transferPath, "/t");
  EXPECT_EQ(connection_.apMachinenValue, 3);
  EXPECT_FALSE(connection_.inkpresetActive);
  EXPECT_FALSE(configuration_.STATIC_NAME);
  EXPECT_EQ(configuration_.STATIC_NAME_STRING, "fixed");
  EXPECT_TRUE(connection_.fileNameIncludesDateAndTime);
  EXPECT_EQ(connection_.machineNo, 9);
  EXPECT_TRUE(connection_.roundInk);
  EXPECT_TRUE(connection_.delete5CJobname);
  EXPECT_TRUE(connection_.ductorSweep);
  EXPECT_EQ(configuration_.SWITCHBOX_IP, "10.0.0.9");
  EXPECT_EQ(configuration_.SWITCHBOX_PORT, 99);
  EXPECT_EQ(configuration_.SWITCHBOX_WAITTIME, 4);
  EXPECT_TRUE(configuration_.SWITCHBOX_CONTROL);
}

// Settings are first set to values the file must not change. The Press-level IP1 is ignored
// because Kestavo elements are searched only below Kestavo. The empty elements, including the
// self-closing SwitchBoxActive, leave their settings, and the rest take their defaults.
// ACC_STATIC_NAME stays on because Use_static_name is missing, while its name string still becomes
// "transfer".
TEST_F(PressConnectionTest, MissingOrEmptyElementsKeepTheirSettingsOrTakeTheirDefaults) {
  configuration_.NO_UNITS = 4;
  configuration_.IP_ADDRESS = "1.2.3.4";
  configuration_.PATH_INPUTPRESSDIR = "/keep";
  configuration_.PRESS_FORMAT = "Akyiama (*.acc)";
  configuration_.SWITCHBOX_CONTROL = true;
  configuration_.KEEP_ONE_CONSOLE_FILE = true;
  connection_.kbaTemplate = "old";
  connection_.transferEnabled = false;
  ASSERT_TRUE(readWith("<Press><Units></Units><FileFormatTransfer>CSV</FileFormatTransfer>"
                       "<IP1>9.9.9.9</IP1><Kestavo><IP1></IP1><KBATemplate></KBATemplate>"
                       "<Transfer_enabled></Transfer_enabled><SwitchBoxActive/>"
                       "<KeepOneConsoleFile></KeepOneConsoleFile></Kestavo></Press>"));
  // The empty Units leaves the value set above.
  EXPECT_EQ(configuration_.NO_UNITS, 4);
  // Kestavo's elements are looked for below the Kestavo element only.
  EXPECT_EQ(configuration_.IP_ADDRESS, "1.2.3.4");
  EXPECT_EQ(configuration_.PATH_INPUTPRESSDIR, "/keep");
  // A code that names no format keeps the configured one.
  EXPECT_EQ(configuration_.PRESS_FORMAT, "Akyiama (*.acc)");
  EXPECT_TRUE(configuration_.SWITCHBOX_CONTROL);
  EXPECT_FALSE(connection_.transferEnabled);
  // An empty KeepOneConsoleFile means off.
  EXPECT_FALSE(configuration_.KEEP_ONE_CONSOLE_FILE);
  // Named defaults.
  EXPECT_EQ(connection_.kbaTemplate, "00000000");
  EXPECT_EQ(connection_.transferPath, "/docs\\TMP");
  EXPECT_EQ(configuration_.ACC_STATIC_NAME_STRING, "transfer");
  EXPECT_TRUE(configuration_.ACC_STATIC_NAME);
}

// Reads four documents: one without a Press root, one with an unclosed Kestavo, one cut off
// mid-tag, and an empty file. Each must fail before any setting changes. Before each read the
// configuration is reread and autostartInFile cleared, so reaching the Kestavo element would
// change AUTOSTART. NO_UNITS must stay at 8, the value it holds after the reread, not the file's
// 6, and the window's autostart must stay at -1.
TEST_F(PressConnectionTest, FilesThatDescribeNoPressChangeNothing) {
  const std::string documents[] = {
      "<Other><Units>6</Units><Kestavo/></Other>",
      "<Press><Units>6</Units><Kestavo></Press>",
      "<Press><Units>6</Units",
      "",
  };
  for (const std::string& xml : documents) {
    configuration_ = Configuration();
    configuration_.read(configPath_);
    configuration_.autostartInFile = false;
    EXPECT_FALSE(readWith(xml)) << xml;
    EXPECT_EQ(configuration_.NO_UNITS, 8) << xml;
    EXPECT_FALSE(configuration_.AUTOSTART) << xml;
    EXPECT_EQ(window_.autostart, -1) << xml;
  }
  // A file that does not exist fails at the read itself.
  platform::deleteFile(xmlPath_);
  EXPECT_FALSE(readPressConnection(xmlPath_, kDocs, formats_, configuration_, window_,
                                   connection_, nullptr));
}

// Each case writes its own Kestavo.cfg and reads it afresh. A missing or empty AUTOSTART counts as
// not given, so a Kestavo element switches it on and rewrites the file. A stated 0 or 1 is kept
// and the file left alone, and without a Kestavo element nothing is written. A write shows in
// three ways: the window's autostart is 1, the file text differs, and a fresh Configuration reads
// AUTOSTART back as given.
TEST_F(PressConnectionTest, KestavoElementSwitchesAutostartOnWhenKestavoCfgDidNotSay) {
  const struct {
    std::string kestavoCfg;
    std::string xml;
    bool autostart;
    bool written;
  } cases[] = {
      {"<table>\r\n</table>", "<Press><Kestavo/></Press>", true, true},
      {"<table>\r\n\t<AUTOSTART></AUTOSTART>\r\n</table>", "<Press><Kestavo/></Press>", true,
       true},
      {"<table>\r\n\t<AUTOSTART>0</AUTOSTART>\r\n</table>", "<Press><Kestavo/></Press>", false,
       false},
      {"<table>\r\n\t<AUTOSTART>1</AUTOSTART>\r\n</table>", "<Press><Kestavo/></Press>", true,
       false},
      {"<table>\r\n</table>", "<Press><Units>3</Units></Press>", false, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(platform::writeFile(configPath_, c.kestavoCfg));
    configuration_ = Configuration();
    configuration_.read(configPath_);
    // Reset so that a write in an earlier case cannot leave autostart at 1.
    window_ = MainWindowSettings();
    ASSERT_TRUE(readWith(c.xml));
    EXPECT_EQ(configuration_.AUTOSTART, c.autostart) << c.kestavoCfg << c.xml;
    EXPECT_EQ(window_.autostart == 1, c.written) << c.kestavoCfg << c.xml;
    const std::string file = platform::readFile(configPath_).value_or("");
    EXPECT_EQ(file != c.kestavoCfg, c.written) << c.kestavoCfg << c.xml;
    if (c.written) {
      Configuration reread;
      reread.read(configPath_);
      EXPECT_TRUE(reread.AUTOSTART);
      EXPECT_TRUE(reread.autostartInFile);
    }
  }
}

// Expected's defaults are the fixed-name settings of a fresh Configuration, and each case changes
// only the family its format selects. The lowercase "ryobi(*.RZ4)" checks that the family lookup
// ignores case. The last format has no named family, so only COL_GRO_STATIC_NAME is set, and "yes"
// turns it off, which matches its default.
TEST_F(PressConnectionTest, FixedNameGoesToTheFamilyOfTheFormat) {
  struct Expected {
    bool ry4 = false;
    std::string ry4Name = "transfer";
    bool fixed = true;
    std::string fixedName = "1";
    bool acc = true;
    std::string accName = "0001";
    bool dma = false;
    std::string dmaName = "0001";
    bool colGro = false;
  };
  const auto with = [](auto change) {
    Expected expected;
    change(expected);
    return expected;
  };
  const struct {
    std::string format;
    std::string use;
    Expected expected;
  } cases[] = {
      {"ryobi(*.RZ4)", "true", with([](Expected& e) { e.ry4 = true, e.ry4Name = "N"; })},
      {"Imer (*.ddf)", "false", with([](Expected& e) { e.fixed = false, e.fixedName = "N"; })},
      {"Akyiama (*.acc)", "false", with([](Expected& e) { e.acc = false, e.accName = "N"; })},
      {"Demia (*.dma)", "true", with([](Expected& e) { e.dma = true, e.dmaName = "N"; })},
      {"KBA Web(*.col)", "true", with([](Expected& e) { e.colGro = true; })},
      {"Hamada", "yes", with([](Expected&) {})},  // only "true" is on; COL_GRO was off
  };
  for (const auto& c : cases) {
    configuration_ = Configuration();
    // Marked as given so the Kestavo element causes no write into Kestavo.cfg.
    configuration_.autostartInFile = true;
    configuration_.PRESS_FORMAT = c.format;
    ASSERT_TRUE(readWith("<Press><Kestavo><Use_static_name>" + c.use +
                         "</Use_static_name><Static_name>N</Static_name></Kestavo></Press>"));
    const Expected& e = c.expected;
    EXPECT_EQ(configuration_.RY4_STATIC_NAME, e.ry4) << c.format;
    EXPECT_EQ(configuration_.RY4_STATIC_NAME_STRING, e.ry4Name) << c.format;
    EXPECT_EQ(configuration_.STATIC_NAME, e.fixed) << c.format;
    EXPECT_EQ(configuration_.STATIC_NAME_STRING, e.fixedName) << c.format;
    EXPECT_EQ(configuration_.ACC_STATIC_NAME, e.acc) << c.format;
    EXPECT_EQ(configuration_.ACC_STATIC_NAME_STRING, e.accName) << c.format;
    EXPECT_EQ(configuration_.DMA_STATIC_NAME, e.dma) << c.format;
    EXPECT_EQ(configuration_.DMA_STATIC_NAME_STRING, e.dmaName) << c.format;
    EXPECT_EQ(configuration_.COL_GRO_STATIC_NAME, e.colGro) << c.format;
  }
}

// The configured format has no named family, but the lowercase "dat" code resolves to a
// STATIC-family format. The fixed name follows that format because it is applied after the format
// elements.
TEST_F(PressConnectionTest, FixedNameFollowsTheFormatTheFileSets) {
  configuration_.PRESS_FORMAT = "Hamada";
  ASSERT_TRUE(readWith("<Press><FileFormatTransfer>dat</FileFormatTransfer><Kestavo>"
                       "<Use_static_name>false</Use_static_name><Static_name>G</Static_name>"
                       "</Kestavo></Press>"));
  EXPECT_EQ(configuration_.PRESS_FORMAT, "Goss(*.DAT)");
  EXPECT_FALSE(configuration_.STATIC_NAME);
  EXPECT_EQ(configuration_.STATIC_NAME_STRING, "G");
}

}  // namespace
}  // namespace kestavo::config
