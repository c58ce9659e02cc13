/*
 * Tests the settings form through its public functions only: applySettingsForm against posted
 * maps, and settingsFormHtml against the drawn HTML. Most cases start from a default
 * Configuration, with a file-scope ClearingRoots naming the folders that may be emptied. Tests
 * that touch the FTP password variable set it explicitly and unset it again before their
 * assertions, because the environment is state the tests share.
 */
#include "web/settings_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "platform/environment_for_tests.h"

namespace kestavo::web {
namespace {

using config::Configuration;

// The folders the run may empty: the installation's tree and one that Solvane names.
const platform::ClearingRoots kClearable{"/docs/Olvar/press7", "/srv/solvane"};

// One posted key and value, and whether applySettingsForm should take it.
struct ValueCase {
  const char* key;
  const char* value;
  bool taken;
};

// Each value either changes the setting to what was typed (in its stored form) or is
// refused by name and changes nothing.
const ValueCase kValueCases[] = {
    {"SYNC_DELAY", "30", true},
    {"SYNC_DELAY", " 30 ", true},
    {"SYNC_DELAY", "-1", false},
    {"SYNC_DELAY", "86401", false},
    {"SYNC_DELAY", "3x", false},
    {"SYNC_DELAY", "", false},
    {"SYNC_DELAY", "99999999999999999999", false},
    {"IP_PORT", "65535", true},
    {"IP_PORT", "65536", false},
    {"TOWER", "2", true},
    {"TOWER", "3", false},
    {"DUCTOR_FACTORMM", "1.25", true},
    {"DUCTOR_FACTORMM", "1,25", false},
    {"DUCTOR_FACTORMM", "nan", false},
    {"DUCTOR_FACTORMM", "1e400", false},
    {"AUTOSTART", "1", true},
    {"AUTOSTART", "yes", false},
    {"SWITCHBOX_CONTROL", "ON", true},
    {"SWITCHBOX_CONTROL", "on", false},
    {"USE_2_CARDS", "ON", true},
    {"USE_2_CARDS", "maybe", false},
    {"LOG_ENABLED", "OFF", true},
    {"PRESS_FORMAT", "hamada", true},
    {"PRESS_FORMAT", "No Such Press", false},
    {"DISKORA_FILE_TYPE", "COL", true},
    {"DISKORA_FILE_TYPE", "EXE", false},
    {"PATH_INPUTPRESSDIR", "/docs/Olvar/press7/console", true},
    {"PATH_INPUTPRESSDIR", "\\docs\\Olvar\\press7\\console", true},
    {"PATH_INPUTPRESSDIR", "/docs/olvar/PRESS7/./console//", true},
    {"PATH_INPUTPRESSDIR", "/srv/solvane/in", true},
    {"PATH_INPUTPRESSDIR", "", true},
    {"PATH_INPUTPRESSDIR", "/srv/press7/console", false},
    {"PATH_INPUTPRESSDIR", "/docs", false},
    {"PATH_INPUTPRESSDIR", "/docs/Olvar/press8", false},
    {"PATH_INPUTPRESSDIR", "/home/operator", false},
    {"PATH_INPUTPRESSDIR", "/etc", false},
    {"PATH_INPUTPRESSDIR", "/etc/.", false},
    {"PATH_INPUTPRESSPRESETDIR", "/home/operator", false},
    {"PATH_INPUTPRESSPRESETDIR", "/docs/Olvar/press7/preset", true},
    {"PATH_INPUTPRESSDIR", "relative/console", false},
    {"PATH_INPUTPRESSDIR", "/", false},
    {"PATH_INPUTPRESSDIR", "/.", false},
    {"PATH_INPUTPRESSDIR", "\\\\", false},
    {"PATH_INPUTPRESSDIR", "/srv/../etc", false},
    {"PATH_INPUTPRESSDIR", "/docs/Olvar/press7/../../../etc", false},
    {"PATH_INPUTPRESSDIR", "/srv/press\nx", false},
    {"PATH_SENDCOMMANDPATH", "/srv/commands", true},
    {"PATH_SENDCOMMANDPATH", "/.", false},
    {"PATH_SENDCOMMANDPATH", "//./", false},
    {"FTP_TLS", "require", true},
    {"FTP_TLS", "off", true},
    {"FTP_TLS", "sometimes", false},
    {"PATH_SENDCOMMANDPATH", "/srv/<PATH_COMMANDSDIR>/x", false},
    {"PATH_TOFTP", "\\in", true},
    {"PATH_TOFTP", "\\..\\etc", false},
    {"STATIC_NAME_STRING", "transfer", true},
    {"STATIC_NAME_STRING", "../transfer", false},
    {"STATIC_NAME_STRING", "a/b", false},
    {"HOST_ADDRESS", "ftp.press7.example:2121", true},
    {"HOST_ADDRESS", "ftp; rm -rf /", false},
    {"SERIAL_PORT", "COM3", true},
    {"SERIAL_PORT", "/dev/ttyUSB0", true},
    {"SERIAL_PORT", "/etc/passwd", false},
    {"SERIAL_PORT", "/dev/../etc/passwd", false},
    {"MACHINE_TYPE", "Speedmaster \"XL\" & co", true},
    {"MACHINE_TYPE", "x</MACHINE_TYPE><PRESS_FORMAT>KBA", false},
    {"OPERATOR_PAGE_PORT", "0", true},
    {"OPERATOR_PAGE_PORT", "70000", false},
};

// Reads a value back as the settings file writes it, from the text between <key> and </key>.
// Answers "(not written)" when the key is absent from the file.
std::string shownValue(const Configuration& settings, const std::string& key) {
  // The file holds every stored value in its written form.
  const std::string text = settings.fileText();
  const std::string open = "<" + key + ">";
  const std::size_t at = text.find(open);
  if (at == std::string::npos) return "(not written)";
  const std::size_t end = text.find("</" + key + ">", at);
  return text.substr(at + open.size(), end - at - open.size());
}

// Each row of kValueCases runs alone on a fresh Configuration.
TEST(SettingsForm, EachValueIsTakenInItsFormOrRefusedByName) {
  for (const ValueCase& c : kValueCases) {
    Configuration settings;
    const std::string before = settings.fileText();
    const std::vector<std::string> refused = applySettingsForm({{c.key, c.value}}, settings, kClearable);
    if (c.taken) {
      // The streamed refused.front() is evaluated only when the expectation fails, and then the
      // vector is not empty.
      EXPECT_TRUE(refused.empty()) << c.key << "=" << c.value << ": " << refused.front();
    } else {
      // A refused value must yield exactly one line, start with its key, and leave the whole file
      // text as it was.
      ASSERT_EQ(refused.size(), 1u) << c.key << "=" << c.value;
      EXPECT_EQ(refused.front().rfind(std::string(c.key) + ": ", 0), 0u) << refused.front();
      EXPECT_EQ(settings.fileText(), before) << c.key << "=" << c.value;
    }
  }
}

// Within the folders Kestavo may empty, the settings' own folders and those above them
// are refused, and the page says why.
TEST(SettingsForm, AFolderOfTheSettingsIsRefusedWithItsReason) {
  // A local ClearingRoots with two protected folders: the settings folder and the folder above it.
  platform::ClearingRoots clearable{"/docs/Olvar/press1", "/srv/solvane"};
  clearable.protect("/docs/Olvar/press1/Kestavo");
  clearable.protect("/docs/Olvar/press1");
  struct Case {
    const char* folder;
    const char* refusal;  // empty: taken
  };
  const char* const kSettings = "PATH_INPUTPRESSDIR: Kestavo empties this folder: not one that "
                                "holds the settings of Kestavo or Solvane";
  const char* const kOutside = "PATH_INPUTPRESSDIR: Kestavo empties this folder: one inside";
  // Spellings that differ in case, separators or a trailing separator are expected to be judged as
  // the protected folder. A folder below a protected one is taken, while a folder above the roots
  // is outside them.
  const Case cases[] = {
      {"/docs/Olvar/press1/Kestavo", kSettings},
      {"/docs/Olvar/press1/kestavo/", kSettings},
      {"/docs/Olvar/press1", kSettings},
      {"\\docs\\Olvar\\press1", kSettings},
      {"/docs/Olvar/press1/DATA_PRESS_CONSOLE", ""},
      {"/docs/Olvar/press1/Kestavo/Temp", ""},
      {"/srv/solvane", ""},
      {"/docs/Olvar", kOutside},
  };
  for (const Case& c : cases) {
    Configuration settings;
    const std::vector<std::string> refused =
        applySettingsForm({{"PATH_INPUTPRESSDIR", c.folder}}, settings, clearable);
    // An empty refusal string marks a case that must be taken.
    if (*c.refusal == '\0') {
      EXPECT_TRUE(refused.empty()) << c.folder << ": " << refused.front();
      continue;
    }
    ASSERT_EQ(refused.size(), 1u) << c.folder;
    EXPECT_EQ(refused.front().rfind(c.refusal, 0), 0u) << c.folder << ": " << refused.front();
    // A refused folder leaves the member at its default.
    EXPECT_EQ(settings.PATH_INPUTPRESSDIR, Configuration().PATH_INPUTPRESSDIR) << c.folder;
  }
}

// Values are read back through the file text, so this checks the stored form and not just that the
// value was accepted.
TEST(SettingsForm, TakenValuesAreStoredAsTheFileWritesThem) {
  Configuration settings;
  ASSERT_TRUE(applySettingsForm({{"SYNC_DELAY", " 30 "},
                                 {"DUCTOR_FACTORMM", "1.25"},
                                 {"PRESS_FORMAT", "hamada"},
                                 {"SWITCHBOX_CONTROL", "ON"},
                                 {"OPERATOR_PAGE_PORT", "0"}},
                                settings, kClearable)
                  .empty());
  EXPECT_EQ(shownValue(settings, "SYNC_DELAY"), "30");
  EXPECT_EQ(shownValue(settings, "DUCTOR_FACTORMM"), "1.25");
  // Typed in lower case and stored as the registry names it.
  EXPECT_EQ(shownValue(settings, "PRESS_FORMAT"), "Hamada");
  EXPECT_EQ(shownValue(settings, "SWITCHBOX_CONTROL"), "ON");
  EXPECT_EQ(shownValue(settings, "OPERATOR_PAGE_PORT"), "0");

  // Backslashes, a "." step and a trailing separator are all normalised away.
  ASSERT_TRUE(applySettingsForm({{"PATH_INPUTPRESSDIR", "\\docs\\Olvar\\press7\\.\\in\\"}},
                                settings, kClearable)
                  .empty());
  EXPECT_EQ(settings.PATH_INPUTPRESSDIR, "/docs/Olvar/press7/in");
}

// Blank passwords, never-taken keys and absent keys all keep their values, and none of them
// produces a refusal.
TEST(SettingsForm, MissingKeysBlankPasswordsAndConfigCfgFoldersKeepTheirValues) {
  Configuration settings;
  settings.HOST_USER_PASSWORD = "secret";
  settings.PATH_PRESETDIR = "/docs/press1/xml/preset";
  settings.SYNC_DELAY = 20;
  EXPECT_TRUE(applySettingsForm({{"HOST_USER_PASSWORD", ""},
                                 {"JOBDB_PASSWORD", ""},
                                 {"PATH_PRESETDIR", "/elsewhere"},
                                 {"NO_KEYS", "40"}},
                                settings, kClearable)
                  .empty());
  EXPECT_EQ(settings.HOST_USER_PASSWORD, "secret");
  EXPECT_EQ(settings.JOBDB_PASSWORD, Configuration{}.JOBDB_PASSWORD);
  EXPECT_EQ(settings.PATH_PRESETDIR, "/docs/press1/xml/preset");
  // NO_KEYS posted as 40 keeps 16, the value the test expects from a default Configuration.
  EXPECT_EQ(settings.NO_KEYS, 16);
  EXPECT_EQ(settings.SYNC_DELAY, 20);

  // A typed password replaces the stored one when the server is unchanged.
  EXPECT_TRUE(applySettingsForm({{"HOST_USER_PASSWORD", "new one"}}, settings, kClearable).empty());
  EXPECT_EQ(settings.HOST_USER_PASSWORD, "new one");
}

// A stored password was typed for one server: a new address (or job database port) takes
// it only when it is typed again, so it never goes to a server it was not meant for.
TEST(SettingsForm, ANewServerAddressNeedsItsPasswordTypedAgain) {
  // Unset so that the stored-password branch is exercised rather than the environment branch.
  ASSERT_TRUE(platform::setEnvironmentVariableForTests(config::kFtpPasswordVariable, nullptr));
  struct Case {
    FormFields posted;
    std::vector<std::string> refused;
  };
  // The second case adds a port to the stored address, which still makes it a different address
  // string. The fourth posts the stored address unchanged, which needs no password.
  const Case cases[] = {
      {{{"HOST_ADDRESS", "ftp.elsewhere.example"}, {"HOST_USER_PASSWORD", ""}},
       {"HOST_USER_PASSWORD: type the password again for the new server address"}},
      {{{"HOST_ADDRESS", "ftp.press7.example:2121"}},
       {"HOST_USER_PASSWORD: type the password again for the new server address"}},
      {{{"HOST_ADDRESS", "ftp.elsewhere.example"}, {"HOST_USER_PASSWORD", "typed again"}}, {}},
      {{{"HOST_ADDRESS", "ftp.press7.example"}, {"HOST_USER_NAME", "other"}}, {}},
      {{{"JOBDB_ADDRESS", "db.elsewhere.example"}},
       {"JOBDB_PASSWORD: type the password again for the new job database address"}},
      {{{"JOBDB_PORT", "5985"}, {"JOBDB_PASSWORD", ""}},
       {"JOBDB_PASSWORD: type the password again for the new job database address"}},
      {{{"JOBDB_PORT", "5985"}, {"JOBDB_PASSWORD", "typed again"}}, {}},
  };
  for (const Case& c : cases) {
    // Every case starts from the same server and stored password.
    Configuration settings;
    settings.HOST_ADDRESS = "ftp.press7.example";
    settings.HOST_USER_PASSWORD = "for press7";
    const std::vector<std::string> refused = applySettingsForm(c.posted, settings, kClearable);
    // FormFields is an ordered map, so begin() is the alphabetically first posted key.
    EXPECT_EQ(refused, c.refused) << c.posted.begin()->first << "=" << c.posted.begin()->second;
  }

  // A password from the environment cannot be typed on the page: the address stays.
  ASSERT_TRUE(platform::setEnvironmentVariableForTests(config::kFtpPasswordVariable,
                                                      "from the environment"));
  // With the variable set, even a typed password does not let the address change.
  Configuration settings;
  settings.HOST_ADDRESS = "ftp.press7.example";
  const std::vector<std::string> refused = applySettingsForm(
      {{"HOST_ADDRESS", "ftp.elsewhere.example"}, {"HOST_USER_PASSWORD", "typed"}}, settings,
      kClearable);
  // Unset before the assertions, because a failing ASSERT returns at once and would leave the
  // variable set for later tests.
  platform::setEnvironmentVariableForTests(config::kFtpPasswordVariable, nullptr);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused.front().rfind("HOST_ADDRESS: the FTP password comes from KESTAVO_FTP_PASSWORD",
                                  0),
            0u);
}

// Less TLS for a stored password is a decision about the password: a listener on the press
// network reads it once it goes in clear, so it must be typed again.
TEST(SettingsForm, LoweringFtpTlsNeedsThePasswordTypedAgain) {
  ASSERT_TRUE(platform::setEnvironmentVariableForTests(config::kFtpPasswordVariable, nullptr));
  const std::string typeAgain = "HOST_USER_PASSWORD: type the password again to lower FTP_TLS";
  struct Case {
    const char* stored;
    FormFields posted;
    std::vector<std::string> refused;
  };
  // As the fourth case expects, an empty stored FTP_TLS ranks above off. Raising the level,
  // keeping it or not posting it needs no password.
  const Case cases[] = {
      {"require", {{"FTP_TLS", "try"}}, {typeAgain}},
      {"require", {{"FTP_TLS", "off"}, {"HOST_USER_PASSWORD", ""}}, {typeAgain}},
      {"try", {{"FTP_TLS", "off"}}, {typeAgain}},
      {"", {{"FTP_TLS", "off"}}, {typeAgain}},
      {"try", {{"FTP_TLS", "off"}, {"HOST_USER_PASSWORD", "typed again"}}, {}},
      {"try", {{"FTP_TLS", "require"}}, {}},
      {"off", {{"FTP_TLS", "try"}}, {}},
      {"try", {{"FTP_TLS", "try"}}, {}},
      {"require", {{"HOST_USER_NAME", "other"}}, {}},
  };
  for (const Case& c : cases) {
    Configuration settings;
    settings.HOST_ADDRESS = "ftp.press7.example";
    settings.HOST_USER_PASSWORD = "for press7";
    // Only the stored level varies between cases; address and password stay fixed.
    settings.FTP_TLS = c.stored;
    EXPECT_EQ(applySettingsForm(c.posted, settings, kClearable), c.refused)
        << c.stored << " -> " << c.posted.begin()->second;
  }

  // Without a stored password there is nothing to protect.
  Configuration settings;
  // No password is stored here, so lowering from require to off passes.
  settings.FTP_TLS = "require";
  EXPECT_TRUE(applySettingsForm({{"FTP_TLS", "off"}}, settings, kClearable).empty());

  // A password from the environment cannot be typed on the page: FTP_TLS stays.
  ASSERT_TRUE(platform::setEnvironmentVariableForTests(config::kFtpPasswordVariable,
                                                      "from the environment"));
  // Reuses the same settings, still with no stored password, so the refusal comes from the
  // environment branch alone.
  settings.FTP_TLS = "try";
  const std::vector<std::string> refused =
      applySettingsForm({{"FTP_TLS", "off"}, {"HOST_USER_PASSWORD", "typed"}}, settings, kClearable);
  platform::setEnvironmentVariableForTests(config::kFtpPasswordVariable, nullptr);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused.front().rfind("FTP_TLS: the FTP password comes from KESTAVO_FTP_PASSWORD", 0), 0u);
}

// The receive program is started by the command cycle: the page shows it, read-only,
// and no posted value, however plausible, replaces it.
TEST(SettingsForm, TheReceiveProgramIsShownButNeverChangedFromThePage) {
  Configuration settings;
  settings.PATH_RECEIVECOMMANDPATH = "/opt/press7/Kestavo/receive";
  // "T" serves only as a page token for drawing.
  const std::string form = settingsFormHtml(settings, "T");
  EXPECT_NE(form.find("name=\"PATH_RECEIVECOMMANDPATH\" value=\"/opt/press7/Kestavo/receive\" "
                      "readonly"),
            std::string::npos);
  // The empty value is ignored like the others rather than clearing the setting.
  for (const char* posted : {"/tmp/evil.sh", "/bin", "", "/opt/press7/Kestavo/other"}) {
    EXPECT_TRUE(applySettingsForm({{"PATH_RECEIVECOMMANDPATH", posted}}, settings, kClearable).empty())
        << posted;
    EXPECT_EQ(settings.PATH_RECEIVECOMMANDPATH, "/opt/press7/Kestavo/receive") << posted;
  }
}

TEST(SettingsForm, AStoredValueSentBackUnchangedIsKeptEvenWhereItWouldBeRefused) {
  Configuration settings;
  settings.LOG_ENABLED = "on";               // any letter case switches the log on
  settings.SERIAL_BAUDRATE = 0;              // what a damaged number reads as
  settings.PATH_INPUTPRESSDIR = "press\\console";  // relative, from an old file
  // Drawn first to check that the unmatched stored "on" gets its own selected option.
  const std::string form = settingsFormHtml(settings, "T");
  EXPECT_NE(form.find("<option value=\"on\" selected>"), std::string::npos);
  // Each odd value is posted back exactly as shown, so none of them is checked, while SYNC_DELAY
  // is a real change and is applied.
  EXPECT_TRUE(applySettingsForm({{"LOG_ENABLED", "on"},
                                 {"SERIAL_BAUDRATE", "0"},
                                 {"PATH_INPUTPRESSDIR", "press\\console"},
                                 {"SYNC_DELAY", "20"}},
                                settings, kClearable)
                  .empty());
  EXPECT_EQ(settings.LOG_ENABLED, "on");
  EXPECT_EQ(settings.SYNC_DELAY, 20);
  // A real change to the baud rate is checked: 1 is below the minimum of 50.
  EXPECT_EQ(applySettingsForm({{"SERIAL_BAUDRATE", "1"}}, settings, kClearable).size(), 1u);
}

TEST(SettingsForm, UnitMappingFollowsTheUnitCount) {
  Configuration settings;
  settings.NO_UNITS = 2;
  // NO_UNITS rises from 2 to 3 in the same post. The test expects unit 2 mapped to 1 and the other
  // units to keep their reported values.
  EXPECT_TRUE(applySettingsForm({{"NO_UNITS", "3"}, {"SET_UNITS2_AS", "1"}}, settings, kClearable).empty());
  EXPECT_EQ(settings.unitMapping, (std::vector<int>{1, 1, 3}));
  // The message shows 256 as the limit config::kMaxUnitMappingLines gives.
  EXPECT_EQ(applySettingsForm({{"SET_UNITS1_AS", "x"}}, settings, kClearable),
            std::vector<std::string>{"SET_UNITS1_AS: a whole number from 0 to 256"});
}

TEST(SettingsForm, EveryKeyOfTheFileHasOneInputAndTheGroupsCoverThem) {
  Configuration settings;
  settings.NO_UNITS = 2;
  settings.OPERATOR_PAGE_PORT = 9000;  // so that the optional keys are written
  settings.JOBDB_ADDRESS = "db";
  settings.JOBDB_PORT = 1;
  settings.JOBDB_USER = "u";
  settings.JOBDB_PASSWORD = "p";
  settings.JOB_SETTLE_MS = 1;
  settings.READBACK_SETTLE_SECONDS = 1;
  settings.DISKORA_FILE_TYPE = "COL";
  settings.DISKORA_WAIT_MINUTES = 1;
  settings.FTP_TLS = "require";
  const std::string form = settingsFormHtml(settings, "T");
  // Every tag name in the file text is taken as a key, except the table tag.
  const std::regex keyTag("<([A-Z0-9_]+)>");
  const std::string file = settings.fileText();
  std::set<std::string> keys;
  for (auto it = std::sregex_iterator(file.begin(), file.end(), keyTag); it != std::sregex_iterator();
       ++it) {
    if ((*it)[1] != "table") keys.insert((*it)[1]);
  }
  // A floor, so that an empty or nearly empty file cannot pass the loop below without testing
  // anything.
  EXPECT_GT(keys.size(), 90u);
  for (const std::string& key : keys) {
    const std::string name = "name=\"" + key + "\"";
    const std::size_t at = form.find(name);
    EXPECT_NE(at, std::string::npos) << key;
    // Searching again after the first hit checks that each key is drawn exactly once.
    EXPECT_EQ(form.find(name, at + 1), std::string::npos) << key << " twice";
  }
  for (const SettingsGroup& group : settingsGroups()) {
    EXPECT_NE(form.find("<fieldset id=\"group-" + std::string(group.id) + "\">"), std::string::npos);
    // Each group must be drawn and must hold at least one key.
    EXPECT_FALSE(settingsKeysOf(group.id).empty()) << group.id;
  }
  // Expects pageTokenField to produce a hidden input named csrf right after the form tag.
  EXPECT_NE(form.find("<form id=\"settings-form\" method=\"post\" action=\"settings\">"
                      "<input type=\"hidden\" name=\"csrf\" value=\"T\">"),
            std::string::npos);
  EXPECT_NE(form.find("<button id=\"save\""), std::string::npos);
}

TEST(SettingsForm, StoredPasswordsAreNeverShownAndValuesAreEscaped) {
  Configuration settings;
  settings.HOST_USER_PASSWORD = "hunter2";
  settings.JOBDB_PASSWORD = "db-secret";
  settings.MACHINE_TYPE = "\"><b>x</b> & y";
  const std::string form = settingsFormHtml(settings, "T");
  // Neither stored password may appear anywhere in the page.
  EXPECT_EQ(form.find("hunter2"), std::string::npos);
  EXPECT_EQ(form.find("db-secret"), std::string::npos);
  EXPECT_NE(form.find("<input type=\"password\" id=\"HOST_USER_PASSWORD\" "
                      "name=\"HOST_USER_PASSWORD\" value=\"\""),
            std::string::npos);
  // Quotes, angle brackets and ampersands in a value must be escaped inside the attribute.
  EXPECT_NE(form.find("value=\"&quot;&gt;&lt;b&gt;x&lt;/b&gt; &amp; y\""), std::string::npos);
  EXPECT_EQ(form.find("<b>x</b>"), std::string::npos);
}

TEST(SettingsForm, ChoicesShowTheStoredValueSelected) {
  Configuration settings;
  settings.SWITCHBOX_CONTROL = true;
  settings.USE_2_CARDS = "";  // as an old file may leave it: kept unless changed
  const std::string form = settingsFormHtml(settings, "T");
  const std::size_t box = form.find("<select id=\"SWITCHBOX_CONTROL\"");
  ASSERT_NE(box, std::string::npos);
  EXPECT_NE(form.find("<option value=\"ON\" selected>", box), std::string::npos);
  const std::size_t cards = form.find("<select id=\"USE_2_CARDS\"");
  ASSERT_NE(cards, std::string::npos);
  // The unmatched empty value must be the first option of the USE_2_CARDS select, and selected.
  EXPECT_EQ(form.find("<option value=\"\" selected>", cards), cards + form.substr(cards).find("<option"));
}

}  // namespace
}  // namespace kestavo::web
