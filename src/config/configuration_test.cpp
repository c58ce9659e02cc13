/*
 * Tests how Configuration reads a CRLF-separated table of tagged keys into typed fields and writes
 * the same table back. Each key keeps its own form: text, integer, a real with two or one places,
 * or a 1/0 or ON/OFF flag. Most tests write text into a per-test temporary folder through the
 * fixture and call read. They then inspect the fields, fileText, readNotes or the file that write
 * leaves behind. An ActivityLog on a manual clock writes run.log into the same folder so tests can
 * search what was logged. Other tests cover keys written only when changed, the unit-mapping cap,
 * links, permission bits, failed writes and the FTP password taken from the environment.
 */
#include "config/configuration.h"

#include <cstdlib>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/environment_for_tests.h"
#include "platform/files.h"
#include "platform/files_for_tests.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::config {
namespace {

// A Kestavo.cfg as the program writes it, with a value other than the default wherever
// the reader takes the key (the keys it does not read carry their defaults, since those
// are what a write after a read gives back).
const char* const kFullFileLines[] = {
    "<table>",
    "\t<PATH_SENDCOMMANDPATH>C:\\send</PATH_SENDCOMMANDPATH>",
    "\t<PATH_RECEIVECOMMANDPATH>C:\\receive</PATH_RECEIVECOMMANDPATH>",
    "\t<PATH_SCANTMPDIR></PATH_SCANTMPDIR>",
    "\t<PATH_SCANDIR></PATH_SCANDIR>",
    "\t<PATH_TOPRESSDIR></PATH_TOPRESSDIR>",
    "\t<PATH_FROMPRESSDIR></PATH_FROMPRESSDIR>",
    "\t<PATH_INPUTPRESSDIR>D:\\press in</PATH_INPUTPRESSDIR>",
    "\t<PATH_INPUTPRESSPRESETDIR>D:\\preset</PATH_INPUTPRESSPRESETDIR>",
    "\t<PATH_PRESETDIR></PATH_PRESETDIR>",
    "\t<PATH_COMMANDSDIR></PATH_COMMANDSDIR>",
    "\t<PATH_TOFTP>/to</PATH_TOFTP>",
    "\t<PATH_FROMFTP>/from</PATH_FROMFTP>",
    "\t<HOST_ADDRESS>10.0.0.7</HOST_ADDRESS>",
    "\t<HOST_USER_NAME>press</HOST_USER_NAME>",
    "\t<HOST_USER_PASSWORD>s3cret</HOST_USER_PASSWORD>",
    "\t<HOST_PORT>2121</HOST_PORT>",
    "\t<IP_ADDRESS>10.0.0.8</IP_ADDRESS>",
    "\t<IP_PORT>1001</IP_PORT>",
    "\t<IP_ADDRESS2>10.0.0.9</IP_ADDRESS2>",
    "\t<IP_PORT2>1002</IP_PORT2>",
    "\t<USE_2_CARDS>ON</USE_2_CARDS>",
    "\t<WAIT_TIME>7</WAIT_TIME>",
    "\t<NO_UNITS>3</NO_UNITS>",
    "\t<NO_KEYS>16</NO_KEYS>",
    "\t<PRESS_FORMAT>Komori (pq4)</PRESS_FORMAT>",
    "\t<MACHINE_TYPE>LS40</MACHINE_TYPE>",
    "\t<MACHINE_NO>9</MACHINE_NO>",
    "\t<AUTOSTART>1</AUTOSTART>",
    "\t<LOG_ENABLED>ON</LOG_ENABLED>",
    "\t<DUCTOR_FACTORMM>1.25</DUCTOR_FACTORMM>",
    "\t<RY4_STATIC_NAME>1</RY4_STATIC_NAME>",
    "\t<COL_GRO_STATIC_NAME>1</COL_GRO_STATIC_NAME>",
    "\t<M600_SHIFT2>1</M600_SHIFT2>",
    "\t<M600_STANDARD>1</M600_STANDARD>",
    "\t<TARNCONTROL_CP2K>1</TARNCONTROL_CP2K>",
    "\t<TARNCONTROL_OPTION>3</TARNCONTROL_OPTION>",
    "\t<M600_30KEYS>1</M600_30KEYS>",
    "\t<KOMORI_BACK_SHIFT>1</KOMORI_BACK_SHIFT>",
    "\t<RYOBIO_DUCTOR_2>1</RYOBIO_DUCTOR_2>",
    "\t<RYOBIO_VALUE_BY2>1</RYOBIO_VALUE_BY2>",
    "\t<RYOBIO_VALUE_BY2_DUCTOR_BY2>1</RYOBIO_VALUE_BY2_DUCTOR_BY2>",
    "\t<COL_PRECISE>1</COL_PRECISE>",
    "\t<CP2000_FRONTBACK>1</CP2000_FRONTBACK>",
    "\t<MITSUBISHI_WEB>1</MITSUBISHI_WEB>",
    "\t<SERIAL_PORT>COM3</SERIAL_PORT>",
    "\t<SERIAL_BAUDRATE>19200</SERIAL_BAUDRATE>",
    "\t<SERIAL_PARITY>2</SERIAL_PARITY>",
    "\t<SERIAL_DATABITS>7</SERIAL_DATABITS>",
    "\t<SERIAL_STOPBITS>1</SERIAL_STOPBITS>",
    "\t<SERIAL_DELLAY_BETWEEN_BYTES>4</SERIAL_DELLAY_BETWEEN_BYTES>",
    "\t<STATIC_NAME>0</STATIC_NAME>",
    "\t<STATIC_NAME_STRING>fixed</STATIC_NAME_STRING>",
    "\t<RY4_STATIC_NAME_STRING>ryo</RY4_STATIC_NAME_STRING>",
    "\t<ACC_STATIC_NAME_STRING>0002</ACC_STATIC_NAME_STRING>",
    "\t<ACC_STATIC_NAME>0</ACC_STATIC_NAME>",
    "\t<DMA_STATIC_NAME_STRING>0003</DMA_STATIC_NAME_STRING>",
    "\t<DMA_STATIC_NAME>1</DMA_STATIC_NAME>",
    "\t<DATA_RECEIVING_FACTOR>3.5</DATA_RECEIVING_FACTOR>",
    "\t<USE_SCALE>1</USE_SCALE>",
    "\t<RB_LOWER_REVERSEUNIT>1</RB_LOWER_REVERSEUNIT>",
    "\t<SEND_LOWER_REVERSEUNIT>1</SEND_LOWER_REVERSEUNIT>",
    "\t<LOWER_REVERSE_UNIT>1</LOWER_REVERSE_UNIT>",
    "\t<SEND_REVERSEUNIT>1</SEND_REVERSEUNIT>",
    "\t<RB_REVERSEUNIT>1</RB_REVERSEUNIT>",
    "\t<REVERSE_UNIT>1</REVERSE_UNIT>",
    "\t<TOWER>2</TOWER>",
    "\t<UNIT_FACTOR>1:2;2:2;</UNIT_FACTOR>",
    "\t<JOB_LENGTH>30</JOB_LENGTH>",
    "\t<ERASE_FLOPPY_BEFORE_RB>ON</ERASE_FLOPPY_BEFORE_RB>",
    "\t<KEYS_FACTOR_RYO_SEND>2</KEYS_FACTOR_RYO_SEND>",
    "\t<KEYS_FACTOR_RYO_RECEIVE>3</KEYS_FACTOR_RYO_RECEIVE>",
    "\t<SUBSTITUTE_JOBNAME_WITH_DATE>ON</SUBSTITUTE_JOBNAME_WITH_DATE>",
    "\t<KBA_COLOR_CODE_MANAGER>ON</KBA_COLOR_CODE_MANAGER>",
    "\t<KBA_10_COLOR_PRESS>ON</KBA_10_COLOR_PRESS>",
    "\t<WEB_PRESS_SINGLE_CONSOLE>ON</WEB_PRESS_SINGLE_CONSOLE>",
    "\t<UNIT_WEB_PRESS_SINGLE_CONSOLE>11</UNIT_WEB_PRESS_SINGLE_CONSOLE>",
    "\t<USE_WATER_FROM_CONSOLE>OFF</USE_WATER_FROM_CONSOLE>",
    "\t<SET_UNITS1_AS> 3 </SET_UNITS1_AS>",
    "\t<SET_UNITS2_AS> 1 </SET_UNITS2_AS>",
    "\t<SET_UNITS3_AS> 2 </SET_UNITS3_AS>",
    "\t<FLIP_UNITS_FRONT_BACK>ON</FLIP_UNITS_FRONT_BACK>",
    "\t<DELETE_INPUT_PRESS_FOLDER>ON</DELETE_INPUT_PRESS_FOLDER>",
    "\t<KEEP_ONE_CONSOLE_FILE>ON</KEEP_ONE_CONSOLE_FILE>",
    "\t<RIDEZA_INSTALLATION>ON</RIDEZA_INSTALLATION>",
    "\t<SYNC_DELAY>20</SYNC_DELAY>",
    "\t<SWITCHBOX_IP>10.0.0.10</SWITCHBOX_IP>",
    "\t<SWITCHBOX_PORT>101</SWITCHBOX_PORT>",
    "\t<SWITCHBOX_WAITTIME>12</SWITCHBOX_WAITTIME>",
    "\t<SWITCHBOX_CONTROL>ON</SWITCHBOX_CONTROL>",
    "\t<KBAXML_SYNC_DELAY>25</KBAXML_SYNC_DELAY>",
    "\t<HDMCPC31_OUTPUT_RANGE>0 - 100</HDMCPC31_OUTPUT_RANGE>",
    "\t<PELLAM_CONTROL>ON</PELLAM_CONTROL>",
    "\t<PELLAM_CONTROL_V1>ON</PELLAM_CONTROL_V1>",
    "\t<PATH_PELLAM_COMMANDSDIR>E:\\pellam</PATH_PELLAM_COMMANDSDIR>",
    "</table>",
};

// Puts CRLF only between lines, so the text ends right at "</table>" with no trailing break. The
// round-trip test compares the written file against this string exactly, so an extra trailing
// break would make them unequal.
std::string fullFileText() {
  std::string text;
  for (const char* line : kFullFileLines) {
    // The separator goes before every line but the first, e.g. lines a, b, c give "a\r\nb\r\nc".
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

// An empty body gives "<table>\r\n\r\n</table>", which the tests use as a file with no keys, so
// every field keeps its default.
std::string fileWithBody(const std::string& body) { return "<table>\r\n" + body + "\r\n</table>"; }

// Sets an environment variable for one test and puts the old state back.
using ScopedEnvironment = platform::EnvironmentVariableForTests;

// Each test gets a fresh temporary folder, the settings path and log path inside it, and an
// enabled log that writes to run.log.
class ConfigurationTest : public testing::Test {
 protected:
  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function. A failed
  // write or read is recorded, and the test goes on with whatever read produced.
  Configuration readText(const std::string& text) {
    EXPECT_TRUE(platform::writeFile(path_, text));
    Configuration configuration;
    EXPECT_TRUE(configuration.read(path_));
    return configuration;
  }

  // Returns "" when no log file exists, so "nothing logged" and "log never created" compare alike.
  std::string logText() const { return platform::readFile(logPath_).value_or(""); }

  // Members initialize in declaration order: path_ and logPath_ use folder_, and log_ uses clock_,
  // so each of these must stay declared below what it uses.
  platform::TempFolderForTests folder_;
  std::string path_ = folder_ / "Kestavo.cfg";
  std::string logPath_ = folder_ / "run.log";
  platform::ManualClock clock_;
  log::ActivityLog log_{clock_};

  // SetUp runs after the members are built, so the log is enabled and pointed at logPath_ before
  // any test body writes to it.
  void SetUp() override {
    log_.setEnabled(true);
    log_.setLogFile(logPath_);
  }
};

// The file is deleted before write, so the match proves write rebuilds the bytes from memory
// rather than keeping the old file. The empty log shows a successful write logs nothing. The
// environment password variable is unset for the whole test.
TEST_F(ConfigurationTest, ReadingThenWritingAFullFileGivesTheSameBytes) {
  const ScopedEnvironment noOverride(kFtpPasswordVariable, nullptr);
  const Configuration configuration = readText(fullFileText());
  ASSERT_TRUE(platform::deleteFile(path_));

  ASSERT_TRUE(configuration.write(&log_));

  EXPECT_EQ(platform::readFile(path_).value_or(""), fullFileText());
  EXPECT_EQ(logText(), "");
}

// Checks one field of each form. unitAs looks a unit up in unitMapping; unit 4 lies past the three
// mapped lines and comes back as itself.
TEST_F(ConfigurationTest, FullFileFillsTheFieldsByTheirForms) {
  const Configuration c = readText(fullFileText());
  EXPECT_EQ(c.configPath, path_);
  EXPECT_EQ(c.PATH_INPUTPRESSDIR, "D:\\press in");
  EXPECT_EQ(c.HOST_PORT, 2121);
  EXPECT_EQ(c.PRESS_FORMAT, "Komori (pq4)");
  EXPECT_TRUE(c.AUTOSTART);
  EXPECT_TRUE(c.autostartInFile);
  EXPECT_DOUBLE_EQ(c.DUCTOR_FACTORMM, 1.25);
  EXPECT_DOUBLE_EQ(c.DATA_RECEIVING_FACTOR, 3.5);
  EXPECT_FALSE(c.STATIC_NAME);
  EXPECT_FALSE(c.USE_WATER_FROM_CONSOLE);
  EXPECT_TRUE(c.PELLAM_CONTROL_V1);
  EXPECT_EQ(c.unitMapping, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(c.unitAs(1), 3);
  EXPECT_EQ(c.unitAs(4), 4);
}

// Each probe carries its surrounding CRLF and tab so it matches a whole line in place. The first
// probe is anchored to "<table>" and the last to "</table>". The USE_WATER_FROM_CONSOLE probe has
// no comma after it, so it joins the next literal and shows that SET_UNITS1_AS follows it
// directly. The default mapping runs to SET_UNITS8_AS, with each value padded by one space on each
// side.
TEST_F(ConfigurationTest, DefaultsAreWrittenInTheirForms) {
  const std::string text = Configuration{}.fileText();
  for (const char* line : {
           "<table>\r\n\t<PATH_SENDCOMMANDPATH></PATH_SENDCOMMANDPATH>\r\n",
           "\r\n\t<HOST_PORT>21</HOST_PORT>\r\n",
           "\r\n\t<PRESS_FORMAT>Hamada</PRESS_FORMAT>\r\n",
           "\r\n\t<AUTOSTART>0</AUTOSTART>\r\n",
           "\r\n\t<DUCTOR_FACTORMM>1.00</DUCTOR_FACTORMM>\r\n",
           "\r\n\t<STATIC_NAME>1</STATIC_NAME>\r\n",
           "\r\n\t<DATA_RECEIVING_FACTOR>2.1</DATA_RECEIVING_FACTOR>\r\n",
           "\r\n\t<USE_WATER_FROM_CONSOLE>ON</USE_WATER_FROM_CONSOLE>\r\n"
           "\t<SET_UNITS1_AS> 1 </SET_UNITS1_AS>\r\n",
           "\r\n\t<SET_UNITS8_AS> 8 </SET_UNITS8_AS>\r\n\t<FLIP_UNITS_FRONT_BACK>OFF",
           "\r\n\t<SWITCHBOX_IP>192.168.1.1</SWITCHBOX_IP>\r\n",
           "\r\n\t<PATH_PELLAM_COMMANDSDIR></PATH_PELLAM_COMMANDSDIR>\r\n</table>",
       }) {
    // The streamed probe names which line was missing when the expectation fails.
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // "</table>" is eight characters, so this shows the file ends with no trailing line break.
  EXPECT_EQ(text.substr(text.size() - 8), "</table>");
  EXPECT_EQ(text.find("LANG"), std::string::npos);
}

// One table-driven read case. The check goes through fileText rather than a field, so each case
// tests the read form and the written form together.
struct ReadCase {
  const char* name;
  const char* body;      // lines between <table> and </table>
  const char* expected;  // must appear in the text written back
};

// Worked examples: "12abc" keeps the leading 12; "1.237x" rounds to 1.24 and is written with two
// places; "2" as DATA_RECEIVING_FACTOR is written as "2.0". A flag of "2" or " 1" is not set. ON
// also sets a 1/0 key, while "on" does not set an ON/OFF key. For NO_UNITS 2, SET_UNITS3_AS is
// ignored and unit 2 keeps its own number. Keys the reader skips, such as NO_KEYS, are written
// from memory.
const ReadCase kReadCases[] = {
    {"missing key gives the default", "", "\t<SYNC_DELAY>15</SYNC_DELAY>"},
    {"empty text gives the default", "<HOST_PORT></HOST_PORT>", "\t<HOST_PORT>21</HOST_PORT>"},
    {"empty text gives a text default", "<SERIAL_PORT></SERIAL_PORT>",
     "\t<SERIAL_PORT>COM1</SERIAL_PORT>"},
    {"empty flag gives a set default", "<STATIC_NAME></STATIC_NAME>",
     "\t<STATIC_NAME>1</STATIC_NAME>"},
    {"integer takes the leading digits", "<WAIT_TIME>12abc</WAIT_TIME>",
     "\t<WAIT_TIME>12</WAIT_TIME>"},
    {"integer with no digits is 0", "<WAIT_TIME>abc</WAIT_TIME>", "\t<WAIT_TIME>0</WAIT_TIME>"},
    {"integer with spaces around it", "<NO_UNITS> 6 </NO_UNITS>", "\t<NO_UNITS>6</NO_UNITS>"},
    {"negative integer", "<SYNC_DELAY>-4</SYNC_DELAY>", "\t<SYNC_DELAY>-4</SYNC_DELAY>"},
    {"real rounded to two places", "<DUCTOR_FACTORMM>1.237x</DUCTOR_FACTORMM>",
     "\t<DUCTOR_FACTORMM>1.24</DUCTOR_FACTORMM>"},
    {"real rounded to one place", "<DATA_RECEIVING_FACTOR>2</DATA_RECEIVING_FACTOR>",
     "\t<DATA_RECEIVING_FACTOR>2.0</DATA_RECEIVING_FACTOR>"},
    {"real that is not a number is 0", "<DUCTOR_FACTORMM>x</DUCTOR_FACTORMM>",
     "\t<DUCTOR_FACTORMM>0.00</DUCTOR_FACTORMM>"},
    {"flag 2 is not set", "<AUTOSTART>2</AUTOSTART>", "\t<AUTOSTART>0</AUTOSTART>"},
    {"flag with a space is not set", "<AUTOSTART> 1</AUTOSTART>", "\t<AUTOSTART>0</AUTOSTART>"},
    {"flag 0 clears a set default", "<ACC_STATIC_NAME>0</ACC_STATIC_NAME>",
     "\t<ACC_STATIC_NAME>0</ACC_STATIC_NAME>"},
    {"ON sets a 1/0 flag as it sets an ON/OFF flag", "<TARNCONTROL_CP2K>ON</TARNCONTROL_CP2K>",
     "\t<TARNCONTROL_CP2K>1</TARNCONTROL_CP2K>"},
    {"OFF clears a 1/0 flag's set default", "<ACC_STATIC_NAME>OFF</ACC_STATIC_NAME>",
     "\t<ACC_STATIC_NAME>0</ACC_STATIC_NAME>"},
    {"on is not ON", "<SWITCHBOX_CONTROL>on</SWITCHBOX_CONTROL>",
     "\t<SWITCHBOX_CONTROL>OFF</SWITCHBOX_CONTROL>"},
    {"anything but ON clears a set default", "<USE_WATER_FROM_CONSOLE>1</USE_WATER_FROM_CONSOLE>",
     "\t<USE_WATER_FROM_CONSOLE>OFF</USE_WATER_FROM_CONSOLE>"},
    {"LOG_ENABLED is text and keeps its case", "<LOG_ENABLED>on</LOG_ENABLED>",
     "\t<LOG_ENABLED>on</LOG_ENABLED>"},
    {"text keeps its spaces", "<MACHINE_TYPE> LS 40 </MACHINE_TYPE>",
     "\t<MACHINE_TYPE> LS 40 </MACHINE_TYPE>"},
    {"text containing a less-than sign", "<PRESS_FORMAT>a<b</PRESS_FORMAT>",
     "\t<PRESS_FORMAT>a<b</PRESS_FORMAT>"},
    {"text holding another key's tags keeps its default",
     "<PRESS_FORMAT>x<SET_UNITS1_AS>2</SET_UNITS1_AS?</PRESS_FORMAT><NO_UNITS>1</NO_UNITS>",
     "\t<PRESS_FORMAT>Hamada</PRESS_FORMAT>"},
    {"first occurrence wins", "<TOWER>2</TOWER>\r\n<TOWER>1</TOWER>", "\t<TOWER>2</TOWER>"},
    {"old SYNCH_DELAY is read as SYNC_DELAY", "<SYNCH_DELAY>30</SYNCH_DELAY>",
     "\t<SYNC_DELAY>30</SYNC_DELAY>"},
    {"old KBA_WAITSYNCTIME is read as KBAXML_SYNC_DELAY",
     "<KBA_WAITSYNCTIME>40</KBA_WAITSYNCTIME>", "\t<KBAXML_SYNC_DELAY>40</KBAXML_SYNC_DELAY>"},
    {"unread key is written from memory",
     "<NO_KEYS>40</NO_KEYS><PATH_COMMANDSDIR>x</PATH_COMMANDSDIR>", "\t<NO_KEYS>16</NO_KEYS>"},
    {"unread text key is written from memory", "<PATH_COMMANDSDIR>x</PATH_COMMANDSDIR>",
     "\t<PATH_COMMANDSDIR></PATH_COMMANDSDIR>"},
    {"unit mapping stops at NO_UNITS",
     "<NO_UNITS>2</NO_UNITS><SET_UNITS1_AS>5</SET_UNITS1_AS><SET_UNITS3_AS>7</SET_UNITS3_AS>",
     "ON</USE_WATER_FROM_CONSOLE>\r\n\t<SET_UNITS1_AS> 5 </SET_UNITS1_AS>\r\n"
     "\t<SET_UNITS2_AS> 2 </SET_UNITS2_AS>\r\n\t<FLIP_UNITS_FRONT_BACK>"},
    {"NO_UNITS 3 without mapping lines", "<NO_UNITS>3</NO_UNITS>",
     "\t<SET_UNITS3_AS> 3 </SET_UNITS3_AS>\r\n\t<FLIP_UNITS_FRONT_BACK>"},
    {"NO_UNITS 0 writes no mapping line", "<NO_UNITS>0</NO_UNITS>",
     "ON</USE_WATER_FROM_CONSOLE>\r\n\t<FLIP_UNITS_FRONT_BACK>"},
    {"negative NO_UNITS writes no mapping line", "<NO_UNITS>-3</NO_UNITS>",
     "ON</USE_WATER_FROM_CONSOLE>\r\n\t<FLIP_UNITS_FRONT_BACK>"},
    {"tag names are case-sensitive", "<sync_delay>30</sync_delay>",
     "\t<SYNC_DELAY>15</SYNC_DELAY>"},
};

// gtest prints a parameter through this operator, so failure output shows the case name instead of
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << c.name; }

// Combines the fixture's folder and log with a ReadCase parameter.
class ConfigurationReadTest : public ConfigurationTest,
                              public testing::WithParamInterface<ReadCase> {};

TEST_P(ConfigurationReadTest, ReadsByTheFormOfTheKey) {
  const ReadCase& c = GetParam();
  // Reads the case body, then renders the result back to text without touching the file again.
  const std::string written = readText(fileWithBody(c.body)).fileText();
  EXPECT_NE(written.find(c.expected), std::string::npos)
      << c.name << "\nexpected: " << c.expected << "\nwritten:\n" << written;
}

// ValuesIn makes one test per element of kReadCases, numbered by its index under the prefix Cases.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigurationReadTest, testing::ValuesIn(kReadCases));

// A flag whose value is no form of on or off is off, as before, but not silently: the
// read leaves a note for the run's log naming the key (never the value).
TEST_F(ConfigurationTest, AFlagValueThatIsNoFormOfOnOrOffIsTakenAsOffAndSaid) {
  // A body and the exact notes its read must leave, in order.
  struct Case {
    const char* body;
    std::vector<std::string> notes;
  };
  // Accepted forms leave no notes, while lowercase "on" on a 1/0 key does. Each note names the
  // form the key expects, "(1 or 0)" or "(ON or OFF)", and leaves the value out. Two unaccepted
  // keys give two notes.
  const Case cases[] = {
      {"<TARNCONTROL_CP2K>1</TARNCONTROL_CP2K><SWITCHBOX_CONTROL>ON</SWITCHBOX_CONTROL>", {}},
      {"<TARNCONTROL_CP2K>0</TARNCONTROL_CP2K><SWITCHBOX_CONTROL>OFF</SWITCHBOX_CONTROL>", {}},
      {"<TARNCONTROL_CP2K>ON</TARNCONTROL_CP2K>", {}},
      {"<TARNCONTROL_CP2K>on</TARNCONTROL_CP2K>",
       {"settings value of TARNCONTROL_CP2K not understood (1 or 0), taken as off"}},
      {"<TARNCONTROL_CP2K>yes</TARNCONTROL_CP2K><SWITCHBOX_CONTROL>1</SWITCHBOX_CONTROL>",
       {"settings value of TARNCONTROL_CP2K not understood (1 or 0), taken as off",
        "settings value of SWITCHBOX_CONTROL not understood (ON or OFF), taken as off"}},
  };
  for (const Case& c : cases) {
    // Marks any failure with the body, since every case runs inside one test.
    SCOPED_TRACE(c.body);
    const Configuration configuration = readText(fileWithBody(c.body));
    EXPECT_EQ(configuration.readNotes, c.notes);
  }
}

TEST_F(ConfigurationTest, WhatIsWrittenReadsBackTheSame) {
  // A text value that smuggles another key's tags would move that key on the next read.
  const Configuration first = readText(fileWithBody(
      "<PRESS_FORMAT>p<SET_UNITS1_AS>2</SET_UNITS1_AS?</PRESS_FORMAT><NO_UNITS>1</NO_UNITS>"));
  // Reads back what the first configuration wrote. Equal texts mean a second round trip changes
  // nothing. unitAs(1) staying 1 shows the tags inside the text value never reached SET_UNITS1_AS.
  const Configuration second = readText(first.fileText());
  EXPECT_EQ(second.fileText(), first.fileText());
  EXPECT_EQ(second.unitAs(1), 1);
}

TEST_F(ConfigurationTest, OldKeyNameIsNotWrittenBack) {
  // SYNCH_DELAY is read into SYNC_DELAY, but only the current name is written.
  const std::string written = readText(fileWithBody("<SYNCH_DELAY>30</SYNCH_DELAY>")).fileText();
  EXPECT_EQ(written.find("SYNCH_DELAY"), std::string::npos);
}

TEST_F(ConfigurationTest, LanguageIsReadButNeverWritten) {
  // LANG is kept in memory from the file and falls back to "English" when absent, but fileText
  // never contains it.
  const Configuration c = readText(fileWithBody("<LANG>Deutsch</LANG>"));
  EXPECT_EQ(c.LANG, "Deutsch");
  EXPECT_EQ(c.fileText().find("LANG"), std::string::npos);
  EXPECT_EQ(readText(fileWithBody("")).LANG, "English");
}

TEST_F(ConfigurationTest, JobDatabaseSettingsAreWrittenOnlyWhenChanged) {
  // With all four at their defaults, no JOBDB line is written at all.
  const Configuration defaults = readText(fileWithBody(""));
  EXPECT_EQ(defaults.JOBDB_ADDRESS, "127.0.0.1");
  EXPECT_EQ(defaults.JOBDB_PORT, 5984);
  EXPECT_EQ(defaults.JOBDB_USER, "solvane");
  EXPECT_EQ(defaults.JOBDB_PASSWORD, "marbled");
  EXPECT_EQ(defaults.fileText().find("JOBDB"), std::string::npos);

  const Configuration changed =
      readText(fileWithBody("<JOBDB_PORT>6001</JOBDB_PORT><JOBDB_PASSWORD>s3</JOBDB_PASSWORD>"));
  EXPECT_EQ(changed.JOBDB_PORT, 6001);
  EXPECT_EQ(changed.JOBDB_PASSWORD, "s3");
  const std::string written = changed.fileText();
  EXPECT_NE(written.find("\t<JOBDB_PORT>6001</JOBDB_PORT>\r\n"), std::string::npos);
  EXPECT_NE(written.find("\t<JOBDB_PASSWORD>s3</JOBDB_PASSWORD>\r\n</table>"),
            std::string::npos);
  EXPECT_EQ(written.find("JOBDB_USER"), std::string::npos);
}

TEST_F(ConfigurationTest, SettleTimesAreWrittenOnlyWhenChanged) {
  // The member pointer lets one loop check two int fields with different defaults.
  struct Case {
    const char* key;
    int Configuration::*field;
    int byDefault;
  };
  const Case cases[] = {{"JOB_SETTLE_MS", &Configuration::JOB_SETTLE_MS, 500},
                        {"READBACK_SETTLE_SECONDS", &Configuration::READBACK_SETTLE_SECONDS, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string key = c.key;
    const Configuration defaults = readText(fileWithBody(""));
    EXPECT_EQ(defaults.*c.field, c.byDefault);
    EXPECT_EQ(defaults.fileText().find(key), std::string::npos);

    // " 15 " reads as 15 with the spaces dropped, and the line is written without them as the last
    // line before "</table>".
    const Configuration changed = readText(fileWithBody("<" + key + "> 15 </" + key + ">"));
    EXPECT_EQ(changed.*c.field, 15);
    EXPECT_NE(changed.fileText().find("\t<" + key + ">15</" + key + ">\r\n</table>"),
              std::string::npos);
  }
}

TEST_F(ConfigurationTest, FloppyEmulatorSettingsAreWrittenOnlyWhenSet) {
  // An empty DISKORA_FILE_TYPE and a wait of 10 write neither key.
  const Configuration defaults = readText(fileWithBody(""));
  EXPECT_EQ(defaults.DISKORA_FILE_TYPE, "");
  EXPECT_EQ(defaults.DISKORA_WAIT_MINUTES, 10);
  EXPECT_EQ(defaults.fileText().find("DISKORA"), std::string::npos);

  const Configuration changed = readText(fileWithBody(
      "<DISKORA_FILE_TYPE>COL</DISKORA_FILE_TYPE><DISKORA_WAIT_MINUTES>3</DISKORA_WAIT_MINUTES>"));
  EXPECT_EQ(changed.DISKORA_FILE_TYPE, "COL");
  EXPECT_EQ(changed.DISKORA_WAIT_MINUTES, 3);
  const std::string written = changed.fileText();
  // When both are set, FILE_TYPE is written first and WAIT_MINUTES last.
  EXPECT_NE(written.find("\t<DISKORA_FILE_TYPE>COL</DISKORA_FILE_TYPE>\r\n"), std::string::npos);
  EXPECT_NE(written.find("\t<DISKORA_WAIT_MINUTES>3</DISKORA_WAIT_MINUTES>\r\n</table>"),
            std::string::npos);
}

TEST_F(ConfigurationTest, OperatorPagePortIsWrittenOnlyWhenChanged) {
  const Configuration defaults = readText(fileWithBody(""));
  EXPECT_EQ(defaults.OPERATOR_PAGE_PORT, 8087);
  EXPECT_EQ(defaults.fileText().find("OPERATOR_PAGE_PORT"), std::string::npos);

  // 0 is written too: "changed" means different from the 8087 default, not non-zero.
  for (const char* port : {"0", "9001"}) {
    const Configuration changed = readText(fileWithBody(
        std::string("<OPERATOR_PAGE_PORT>") + port + "</OPERATOR_PAGE_PORT>"));
    EXPECT_EQ(changed.OPERATOR_PAGE_PORT, std::atoi(port));
    EXPECT_NE(changed.fileText().find(std::string("\t<OPERATOR_PAGE_PORT>") + port +
                                      "</OPERATOR_PAGE_PORT>\r\n</table>"),
              std::string::npos);
  }
}

// FTP_TLS defaults to "try" and is written only when changed; only "off" gives up TLS,
// and a value nobody meant does not fall back to the clear.
TEST_F(ConfigurationTest, FtpTlsIsTryUnlessTheFileSaysOffOrRequire) {
  // The default is kTry, and it writes no FTP_TLS line.
  const Configuration defaults = readText(fileWithBody(""));
  EXPECT_EQ(defaults.ftpTls(), platform::FtpTls::kTry);
  EXPECT_EQ(defaults.fileText().find("FTP_TLS"), std::string::npos);
  struct Case {
    const char* value;
    platform::FtpTls tls;
  };
  // "off" is matched in either case. The truncated "requir" still gives kRequire rather than kOff.
  const Case cases[] = {{"try", platform::FtpTls::kTry},
                        {"off", platform::FtpTls::kOff},
                        {"OFF", platform::FtpTls::kOff},
                        {"require", platform::FtpTls::kRequire},
                        {"requir", platform::FtpTls::kRequire}};
  for (const Case& c : cases) {
    const Configuration read =
        readText(fileWithBody(std::string("<FTP_TLS>") + c.value + "</FTP_TLS>"));
    EXPECT_EQ(read.ftpTls(), c.tls) << c.value;
  }
  // A non-default value comes back as the last line before "</table>".
  const Configuration required = readText(fileWithBody("<FTP_TLS>require</FTP_TLS>"));
  EXPECT_NE(required.fileText().find("\t<FTP_TLS>require</FTP_TLS>\r\n</table>"),
            std::string::npos);
}

TEST_F(ConfigurationTest, AutostartInFileTellsWhetherTheFileGaveAValue) {
  // A missing key and an empty value both leave autostartInFile false. An explicit 0 sets it, so a
  // file that says off can be told from one that says nothing.
  EXPECT_FALSE(readText(fileWithBody("")).autostartInFile);
  EXPECT_FALSE(readText(fileWithBody("<AUTOSTART></AUTOSTART>")).autostartInFile);
  EXPECT_TRUE(readText(fileWithBody("<AUTOSTART>0</AUTOSTART>")).autostartInFile);
}

TEST_F(ConfigurationTest, MissingFileKeepsTheDefaults) {
  // A failed read after a successful one leaves every field at its default, not at the earlier
  // values. configPath still takes the new path, so the comparison sets the same path on a plain
  // default.
  Configuration configuration = readText(fullFileText());
  EXPECT_FALSE(configuration.read(folder_ / "absent.cfg"));

  Configuration defaults;
  defaults.configPath = folder_ / "absent.cfg";
  EXPECT_EQ(configuration.configPath, defaults.configPath);
  EXPECT_EQ(configuration.fileText(), defaults.fileText());
  // The default mapping is eight units, each mapped to itself.
  EXPECT_EQ(configuration.unitMapping, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ConfigurationTest, UnreadableFileKeepsTheDefaults) {
  Configuration configuration;
  // read fails on a folder path and leaves the defaults untouched.
  EXPECT_FALSE(configuration.read(folder_.path()));  // a folder, not a file
  EXPECT_EQ(configuration.fileText(), Configuration{}.fileText());
}

TEST_F(ConfigurationTest, HugeUnitCountIsBoundedAndLogged) {
  // Uses the read overload that takes a log, so the cap can be reported.
  platform::writeFile(path_, fileWithBody("<NO_UNITS>2000000000</NO_UNITS>"));
  Configuration configuration;
  configuration.read(path_, &log_);

  // NO_UNITS keeps the huge value. Only unitMapping is capped, and the written lines stop at
  // SET_UNITS256_AS.
  EXPECT_EQ(configuration.NO_UNITS, 2000000000);
  EXPECT_EQ(configuration.unitMapping.size(), static_cast<std::size_t>(kMaxUnitMappingLines));
  EXPECT_NE(logText().find("too many units"), std::string::npos);
  const std::string written = configuration.fileText();
  EXPECT_NE(written.find("<SET_UNITS256_AS>"), std::string::npos);
  EXPECT_EQ(written.find("<SET_UNITS257_AS>"), std::string::npos);
}

TEST_F(ConfigurationTest, WrittenFileIsReadableByItsOwnerOnly) {
  // Covers both a newly created file and an existing file at 0644. Both must end at 0600, so write
  // does not keep an old file's mode.
  for (const bool existedBefore : {false, true}) {
    if (existedBefore) {
      ASSERT_TRUE(platform::writeFile(path_, "old"));
      if (platform::filePermissionsAreEnforced()) {
        ASSERT_TRUE(platform::setPermissionBitsForTests(path_, 0644));
      }
    } else {
      platform::deleteFile(path_);
    }
    Configuration configuration;
    configuration.configPath = path_;
    ASSERT_TRUE(configuration.write(&log_));

    EXPECT_TRUE(platform::fileExists(path_));
    if (platform::filePermissionsAreEnforced()) {
      EXPECT_EQ(platform::permissionBitsForTests(path_), 0600u) << "existed before: "
                                                                << existedBefore;
    }
  }
}

TEST_F(ConfigurationTest, ShorterTextReplacesALongerFileWhole) {
  // A 20000-byte file must be replaced completely, with no leftover tail after the shorter text.
  ASSERT_TRUE(platform::writeFile(path_, std::string(20000, 'x')));
  Configuration configuration;
  configuration.configPath = path_;
  ASSERT_TRUE(configuration.write(nullptr));
  EXPECT_EQ(platform::readFile(path_).value_or(""), configuration.fileText());
}

TEST_F(ConfigurationTest, FileThatCannotBeCreatedIsLoggedAndLeftAlone) {
  // Tests run as root, which file modes do not stop: make creation fail structurally.
  const std::string regularFile = folder_ / "not-a-folder";
  ASSERT_TRUE(platform::writeFile(regularFile, "keep me"));
  // One path runs through a regular file and the other through a folder that does not exist.
  // Neither can be created, and neither call may create the folder.
  const std::string unwritable[] = {regularFile + "/Kestavo.cfg",
                                    folder_ / "missing/Kestavo.cfg"};
  for (const std::string& path : unwritable) {
    Configuration configuration = readText(fullFileText());
    configuration.configPath = path;
    EXPECT_FALSE(configuration.write(&log_)) << path;
    // Only the calls given the log can write to it, so the two paths give exactly two logged
    // failures.
    EXPECT_FALSE(configuration.write(nullptr)) << path;  // no log: no crash
  }
  EXPECT_EQ(platform::readFile(regularFile).value_or(""), "keep me");
  EXPECT_FALSE(platform::directoryExists(folder_ / "missing"));

  const std::string log = logText();
  std::size_t lines = 0;
  // Counts each occurrence of the marker, moving one character past each match.
  for (std::size_t at = log.find("INVALID_HANDLE_VALUE"); at != std::string::npos;
       at = log.find("INVALID_HANDLE_VALUE", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 2u);
  // The password read from the full file must not appear in the log.
  EXPECT_EQ(log.find("s3cret"), std::string::npos);
}

TEST_F(ConfigurationTest, AWriteThatFailsMidwayLeavesTheOldFileWhole) {
  Configuration configuration = readText(fullFileText());
  ASSERT_TRUE(configuration.write(nullptr));
  const std::string old = platform::readFile(path_).value_or("");
  // A 10000-character value makes the text larger than the 4096 bytes the injected full disk
  // allows.
  configuration.PATH_INPUTPRESSDIR = std::string(10000, 'p');

  platform::FaultInjectingFileSystem files;
  files.fillDisk(4096);
  // This write uses the injected file system rather than the real one.
  EXPECT_FALSE(configuration.write(&log_, files));
  EXPECT_EQ(platform::readFile(path_).value_or(""), old);
  EXPECT_NE(logText().find("INVALID_HANDLE_VALUE"), std::string::npos);
  // Only these two files remain, so the failed write left no partial file in the folder.
  EXPECT_EQ(platform::findFiles(folder_ / "*").size(), 2u);  // Kestavo.cfg and the log

  // With the injected failure cleared, the same file system writes, and the result is still 0600.
  files.clearFaults();
  ASSERT_TRUE(configuration.write(&log_, files));
  if (platform::filePermissionsAreEnforced()) {
    EXPECT_EQ(platform::permissionBitsForTests(path_), 0600u);
  }
}

TEST_F(ConfigurationTest, ASettingsFileThatIsALinkIsNeitherReadNorWritten) {
  if (!platform::linksCanBeMadeForTests()) GTEST_SKIP() << "no symbolic links can be made here";
  const std::string elsewhere = folder_ / "elsewhere.cfg";
  ASSERT_TRUE(platform::writeFile(elsewhere, fullFileText()));
  // path_ becomes a symbolic link to a separate full file.
  ASSERT_TRUE(platform::makeLinkForTests(elsewhere, path_));

  Configuration configuration;
  // Read refuses the link and keeps the defaults. Write refuses it too and leaves the link's
  // target byte for byte as it was.
  EXPECT_FALSE(configuration.read(path_));
  EXPECT_EQ(configuration.fileText(), Configuration{}.fileText());
  EXPECT_FALSE(configuration.write(&log_));
  EXPECT_EQ(platform::readFile(elsewhere).value_or(""), fullFileText());
  EXPECT_EQ(settingsFileWarning(configuration), "refused link " + path_);
  // The same text reaches the log, where its line ends with CRLF.
  EXPECT_NE(logText().find(") refused link " + path_ + "\r\n"), std::string::npos);
}

TEST_F(ConfigurationTest, APasswordOthersMayReadIsWarnedAboutWithoutShowingIt) {
  if (!platform::filePermissionsAreEnforced()) {
    GTEST_SKIP() << "no permission bits on this system tell who may read a file";
  }
  const ScopedEnvironment noOverride(kFtpPasswordVariable, nullptr);
  struct Case {
    const char* body;
    unsigned mode;
    bool warned;
  };
  // A warning needs both a non-empty password and group or other read bits. 0600 gives no warning,
  // and a file with no password gives none even at 0644. JOBDB_PASSWORD counts as a password as
  // well.
  const Case cases[] = {
      {"<HOST_USER_PASSWORD>s3cret</HOST_USER_PASSWORD>", 0644, true},
      {"<HOST_USER_PASSWORD>s3cret</HOST_USER_PASSWORD>", 0640, true},
      {"<HOST_USER_PASSWORD>s3cret</HOST_USER_PASSWORD>", 0600, false},
      {"<JOBDB_PASSWORD>s3cret</JOBDB_PASSWORD>", 0604, true},
      {"<PRESS_FORMAT>Hamada</PRESS_FORMAT>", 0644, false},
  };
  for (const Case& c : cases) {
    Configuration configuration = readText(fileWithBody(c.body));
    ASSERT_TRUE(platform::setPermissionBitsForTests(path_, c.mode));
    const std::string warning = settingsFileWarning(configuration);
    EXPECT_EQ(!warning.empty(), c.warned) << c.body << " " << c.mode;
    // The warning may name the path but never the password.
    EXPECT_EQ(warning.find("s3cret"), std::string::npos);
    if (c.warned) {
      EXPECT_NE(warning.find(path_), std::string::npos);
    }
  }
}

TEST_F(ConfigurationTest, EnvironmentPasswordWinsButIsNeverStored) {
  // The variable overrides the file's password only for ftpPassword. HOST_USER_PASSWORD keeps the
  // file value, and write stores that value, never the one from the environment.
  const ScopedEnvironment fromEnvironment(kFtpPasswordVariable, "from-env");
  Configuration configuration = readText(fullFileText());

  EXPECT_EQ(configuration.ftpPassword(), "from-env");
  EXPECT_EQ(configuration.HOST_USER_PASSWORD, "s3cret");
  ASSERT_TRUE(configuration.write(&log_));
  const std::string stored = platform::readFile(path_).value_or("");
  EXPECT_NE(stored.find("<HOST_USER_PASSWORD>s3cret</HOST_USER_PASSWORD>"), std::string::npos);
  EXPECT_EQ(stored.find("from-env"), std::string::npos);
}

TEST_F(ConfigurationTest, FilePasswordIsUsedWhenTheEnvironmentHasNone) {
  const Configuration configuration = readText(fullFileText());
  // An unset variable (nullptr) and an empty one both fall back to the file's password. Each
  // ScopedEnvironment restores the old state when its loop pass ends.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    const ScopedEnvironment environment(kFtpPasswordVariable, value);
    EXPECT_EQ(configuration.ftpPassword(), "s3cret");
  }
}

}  // namespace
}  // namespace kestavo::config
