/*
 * Builds the settings page's HTML form and applies a posted form back onto a Configuration. One
 * static table of Field rows drives both directions: its order is the order of inputs within each
 * group and the order in which posted values are applied. Each row's Form decides how the value is
 * drawn (inputHtml, shownText) and how a posted value is checked (applyField, checkedText).
 * applySettingsForm applies each posted key, then refuses password-bearing server changes by
 * comparing with a copy taken beforehand, then rebuilds the per-unit mapping from the unit count
 * just applied. Refusals come back as "KEY: reason" lines, while accepted values are already
 * written into the Configuration.
 */
#include "web/settings_form.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "config/tag_value.h"
#include "formats/format_registry.h"
#include "platform/text.h"
#include "web/html.h"

namespace kestavo::web {
namespace {

using config::Configuration;

// How a field is drawn and checked. applyField handles the number, flag, password and never-taken
// forms itself and passes every other form to checkedText.
enum class Form {
  kText,          // any text of one line
  kFolder,        // an absolute folder on this machine, or empty
  kEmptiedFolder, // a kFolder that Kestavo empties or deletes files in: also one of the
                  // folders it may empty (config::clearableFolders)
  kServerFolder,  // a folder on the FTP server, from the login folder
  kFileName,      // one file name without a folder
  kHost,          // a host name or address, optionally with ":port"
  kSerialPort,    // COMn or a device path
  kInteger,
  kReal,
  kFlagOneZero,   // "1" / "0"
  kFlagOnOff,     // "ON" / "OFF"
  kTextOnOff,     // a text setting that is "ON" or "OFF"
  kPressFormat,   // a display name of the format registry
  kChoice,        // one of `choices`
  kPassword,      // write-only
  kFilledElsewhere,  // shown, never taken: another file fills it
  kProgram,       // a program Kestavo starts: shown, never taken (Kestavo.cfg is edited by
                  // the installer or an administrator, never from the page)
};

// One row of the settings table. A row must set the member pointer its form reads: shownText tries
// text, then integer, then real, and otherwise reads flag.
struct Field {
  const char* key;
  const char* group;
  const char* label;
  Form form;
  std::string Configuration::*text = nullptr;
  int Configuration::*integer = nullptr;
  double Configuration::*real = nullptr;
  bool Configuration::*flag = nullptr;
  // Inclusive bounds for kInteger and kReal values. They are ints even for reals, so real() gives
  // every real field the range 0 to 1000.
  int min = 0;
  int max = 0;
  // The accepted values of a kChoice field, in the order the select lists them. An empty string
  // counts as an ordinary choice.
  std::vector<std::string> choices = {};
};

// The limit textProblem enforces on every text value. The refusal text spells out the same number,
// so the two must change together.
constexpr std::size_t kMaxTextLength = 255;

// The helpers fill the aggregate by position. Members they don't pass keep their default
// initialisers: null pointers, zero bounds and no choices.
Field text(const char* key, const char* group, const char* label, Form form,
           std::string Configuration::*field) {
  return {key, group, label, form, field};
}
Field integer(const char* key, const char* group, const char* label, int Configuration::*field,
              int min, int max) {
  return {key, group, label, Form::kInteger, nullptr, field, nullptr, nullptr, min, max};
}
Field real(const char* key, const char* group, const char* label, double Configuration::*field) {
  return {key, group, label, Form::kReal, nullptr, nullptr, field, nullptr, 0, 1000};
}
Field flag(const char* key, const char* group, const char* label, Form form,
           bool Configuration::*field) {
  return {key, group, label, form, nullptr, nullptr, nullptr, field};
}

// Each macro stringizes the member name into the key, so the form's input name and the
// Configuration member it edits cannot drift apart. Rows that don't fit this pattern use the
// helpers or braces directly.
#define KV_TEXT(key, group, label, form) text(#key, group, label, form, &Configuration::key)
#define KV_INT(key, group, label, min, max) \
  integer(#key, group, label, &Configuration::key, min, max)
#define KV_REAL(key, group, label) real(#key, group, label, &Configuration::key)
#define KV_FLAG10(key, group, label) flag(#key, group, label, Form::kFlagOneZero, &Configuration::key)
#define KV_ONOFF(key, group, label) flag(#key, group, label, Form::kFlagOnOff, &Configuration::key)

// The table behind the whole page, built once by a function-local static and only read afterwards.
// A row's group must be one of the ids settingsGroups() lists, or it is never drawn;
// applySettingsForm would still take its posted value.
const std::vector<Field>& fields() {
  static const std::vector<Field> kFields = [] {
    // NO_KEYS is written in braces so it can carry an integer pointer under kFilledElsewhere: it
    // is shown as a number but never taken. DISKORA_FILE_TYPE's choices include an empty string,
    // so a blank value passes.
    std::vector<Field> f = {
        KV_TEXT(PATH_SENDCOMMANDPATH, "folders", "Send command folder", Form::kFolder),
        KV_TEXT(PATH_RECEIVECOMMANDPATH, "folders",
                "Receive program (set in Kestavo.cfg by the installer or an administrator)",
                Form::kProgram),
        KV_TEXT(PATH_INPUTPRESSDIR, "folders", "Press transfer folder", Form::kEmptiedFolder),
        KV_TEXT(PATH_INPUTPRESSPRESETDIR, "folders", "Press preset folder",
                Form::kEmptiedFolder),
        KV_TEXT(PATH_PELLAM_COMMANDSDIR, "folders", "Screen-control command folder",
                Form::kFolder),
        KV_TEXT(PATH_PRESETDIR, "folders", "Preset folder (config.cfg)", Form::kFilledElsewhere),
        KV_TEXT(PATH_TOPRESSDIR, "folders", "Output folder (config.cfg)", Form::kFilledElsewhere),
        KV_TEXT(PATH_FROMPRESSDIR, "folders", "Ink-key folder (config.cfg)", Form::kFilledElsewhere),
        KV_TEXT(PATH_SCANDIR, "folders", "Scan folder (config.cfg)", Form::kFilledElsewhere),
        KV_TEXT(PATH_SCANTMPDIR, "folders", "Scan temporary folder (config.cfg)",
                Form::kFilledElsewhere),
        KV_TEXT(PATH_COMMANDSDIR, "folders", "Command folder (config.cfg)", Form::kFilledElsewhere),

        text("PRESS_FORMAT", "press", "Press format", Form::kPressFormat,
             &Configuration::PRESS_FORMAT),
        KV_TEXT(MACHINE_TYPE, "press", "Machine type", Form::kText),
        KV_INT(MACHINE_NO, "press", "Machine number", 0, 99999),
        KV_INT(NO_UNITS, "press", "Printing units", 0, config::kMaxUnitMappingLines),
        {"NO_KEYS", "press", "Ink keys per unit (pressconnection.xml)", Form::kFilledElsewhere,
         nullptr, &Configuration::NO_KEYS},
        KV_INT(TOWER, "press", "Tower", 1, 2),
        KV_REAL(DUCTOR_FACTORMM, "press", "Ductor factor"),
        KV_REAL(DATA_RECEIVING_FACTOR, "press", "Readback factor"),
        KV_TEXT(UNIT_FACTOR, "press", "Unit factors (unit:factor;)", Form::kText),
        KV_INT(JOB_LENGTH, "press", "Job length", 0, 100000),
        KV_INT(SYNC_DELAY, "press", "Synchronize delay, seconds", 0, 86400),
        KV_INT(KBAXML_SYNC_DELAY, "press", "Synchronize delay for KBA (*.xml), seconds", 0,
               86400),
        KV_INT(JOB_SETTLE_MS, "press", "Job file settle time, ms", 0, 600000),
        KV_INT(READBACK_SETTLE_SECONDS, "press", "Console file settle time, seconds", 0, 600),
        KV_TEXT(HDMCPC31_OUTPUT_RANGE, "press", "CPC output range (not read from Kestavo.cfg)",
                Form::kFilledElsewhere),
        {"DISKORA_FILE_TYPE", "press", "Floppy emulator console file type", Form::kChoice,
         &Configuration::DISKORA_FILE_TYPE, nullptr, nullptr, nullptr, 0, 0,
         {"", "COL", "GRO", "PRE", "KRP", "REP"}},
        KV_INT(DISKORA_WAIT_MINUTES, "press", "Floppy emulator run limit, minutes", 1, 1440),

        KV_TEXT(IP_ADDRESS, "card", "Front card address", Form::kHost),
        KV_INT(IP_PORT, "card", "Front card port", 0, 65535),
        KV_TEXT(IP_ADDRESS2, "card", "Back card address", Form::kHost),
        KV_INT(IP_PORT2, "card", "Back card port", 0, 65535),
        KV_TEXT(USE_2_CARDS, "card", "Two cards", Form::kTextOnOff),
        KV_INT(WAIT_TIME, "card", "Wait time", 0, 3600),
        KV_FLAG10(TARNCONTROL_CP2K, "card", "CP2000 console"),
        KV_INT(TARNCONTROL_OPTION, "card", "Card option number", 0, 1000),

        KV_TEXT(SERIAL_PORT, "serial", "Serial port (COMn or /dev/...)", Form::kSerialPort),
        KV_INT(SERIAL_BAUDRATE, "serial", "Baud rate", 50, 4000000),
        KV_INT(SERIAL_PARITY, "serial", "Parity code", 0, 4),
        KV_INT(SERIAL_DATABITS, "serial", "Data bits", 5, 8),
        KV_INT(SERIAL_STOPBITS, "serial", "Stop-bits code", 0, 2),
        KV_INT(SERIAL_DELLAY_BETWEEN_BYTES, "serial", "Delay between bytes", 0, 10000),

        KV_TEXT(HOST_ADDRESS, "ftp", "Server address (host or host:port)", Form::kHost),
        KV_INT(HOST_PORT, "ftp", "Port (not used; write it into the address)", 0, 65535),
        KV_TEXT(HOST_USER_NAME, "ftp", "User name", Form::kText),
        text("HOST_USER_PASSWORD", "ftp", "Password (blank keeps the stored one)",
             Form::kPassword, &Configuration::HOST_USER_PASSWORD),
        KV_TEXT(PATH_TOFTP, "ftp", "Server folder for jobs", Form::kServerFolder),
        KV_TEXT(PATH_FROMFTP, "ftp", "Server folder for ink keys", Form::kServerFolder),
        {"FTP_TLS", "ftp", "TLS: off, try (plain FTP where the server has none), require",
         Form::kChoice, &Configuration::FTP_TLS, nullptr, nullptr, nullptr, 0, 0,
         {"off", "try", "require"}},

        KV_ONOFF(SWITCHBOX_CONTROL, "switchbox", "Use the switch box"),
        KV_TEXT(SWITCHBOX_IP, "switchbox", "Box address (host or host:port)", Form::kHost),
        KV_INT(SWITCHBOX_PORT, "switchbox", "Console line", 0, 65535),
        KV_INT(SWITCHBOX_WAITTIME, "switchbox", "Settle time, seconds", 0, 3600),

        KV_FLAG10(AUTOSTART, "options", "Start running"),
        KV_TEXT(LOG_ENABLED, "options", "Activity log (from the next start)", Form::kTextOnOff),
        KV_INT(OPERATOR_PAGE_PORT, "options", "Operator page port, 0 off (from the next start)",
               0, 65535),
        KV_FLAG10(STATIC_NAME, "options", "Fixed file name"),
        KV_TEXT(STATIC_NAME_STRING, "options", "Fixed file name", Form::kFileName),
        KV_FLAG10(RY4_STATIC_NAME, "options", "Fixed Ryobi file name"),
        KV_TEXT(RY4_STATIC_NAME_STRING, "options", "Fixed Ryobi file name", Form::kFileName),
        KV_FLAG10(ACC_STATIC_NAME, "options", "Fixed Akiyama file name"),
        KV_TEXT(ACC_STATIC_NAME_STRING, "options", "Fixed Akiyama file name", Form::kFileName),
        KV_FLAG10(DMA_STATIC_NAME, "options", "Fixed Demia file name"),
        KV_TEXT(DMA_STATIC_NAME_STRING, "options", "Fixed Demia file name", Form::kFileName),
        KV_FLAG10(COL_GRO_STATIC_NAME, "options", "Fixed KBA COL/GRO file name"),
        KV_FLAG10(M600_SHIFT2, "options", "Mitsubishi M600 shift 2"),
        KV_FLAG10(M600_STANDARD, "options", "Mitsubishi M600 standard"),
        KV_FLAG10(M600_30KEYS, "options", "Mitsubishi M600 30 keys"),
        KV_FLAG10(MITSUBISHI_WEB, "options", "Mitsubishi web"),
        KV_FLAG10(KOMORI_BACK_SHIFT, "options", "Komori back shift"),
        KV_FLAG10(RYOBIO_DUCTOR_2, "options", "Ryobi ductor 2"),
        KV_FLAG10(RYOBIO_VALUE_BY2, "options", "Ryobi values by 2"),
        KV_FLAG10(RYOBIO_VALUE_BY2_DUCTOR_BY2, "options", "Ryobi values and ductor by 2"),
        KV_INT(KEYS_FACTOR_RYO_SEND, "options", "Ryobi key factor, sending", 1, 1000),
        KV_INT(KEYS_FACTOR_RYO_RECEIVE, "options", "Ryobi key factor, readback", 1, 1000),
        KV_FLAG10(COL_PRECISE, "options", "KBA COL precise"),
        KV_FLAG10(CP2000_FRONTBACK, "options", "CP2000 front/back"),
        KV_FLAG10(USE_SCALE, "options", "Scale"),
        KV_FLAG10(RB_LOWER_REVERSEUNIT, "options", "Reverse lower units, readback"),
        KV_FLAG10(SEND_LOWER_REVERSEUNIT, "options", "Reverse lower units, sending"),
        KV_FLAG10(LOWER_REVERSE_UNIT, "options", "Reverse lower units"),
        KV_FLAG10(SEND_REVERSEUNIT, "options", "Reverse units, sending"),
        KV_FLAG10(RB_REVERSEUNIT, "options", "Reverse units, readback"),
        KV_FLAG10(REVERSE_UNIT, "options", "Reverse units"),
        KV_ONOFF(ERASE_FLOPPY_BEFORE_RB, "options", "Erase the floppy image before readback"),
        KV_ONOFF(SUBSTITUTE_JOBNAME_WITH_DATE, "options", "Date as job name"),
        KV_ONOFF(KBA_COLOR_CODE_MANAGER, "options", "KBA colour codes"),
        KV_ONOFF(KBA_10_COLOR_PRESS, "options", "KBA 10-colour press"),
        KV_ONOFF(WEB_PRESS_SINGLE_CONSOLE, "options", "Web press, single console"),
        KV_INT(UNIT_WEB_PRESS_SINGLE_CONSOLE, "options", "Unit for the single console", 0, 256),
        KV_ONOFF(USE_WATER_FROM_CONSOLE, "options", "Water values from the console"),
        KV_ONOFF(FLIP_UNITS_FRONT_BACK, "options", "Flip units front/back"),
        KV_ONOFF(DELETE_INPUT_PRESS_FOLDER, "options", "Empty the press folders at start"),
        KV_ONOFF(KEEP_ONE_CONSOLE_FILE, "options", "Keep one console file"),
        KV_ONOFF(RIDEZA_INSTALLATION, "options", "Rideza installation"),
        KV_ONOFF(PELLAM_CONTROL, "options", "Screen-control program"),
        KV_ONOFF(PELLAM_CONTROL_V1, "options", "Screen-control program, first protocol"),
        KV_TEXT(JOBDB_ADDRESS, "options", "Job database address", Form::kHost),
        KV_INT(JOBDB_PORT, "options", "Job database port", 1, 65535),
        KV_TEXT(JOBDB_USER, "options", "Job database user", Form::kText),
        text("JOBDB_PASSWORD", "options", "Job database password (blank keeps the stored one)",
             Form::kPassword, &Configuration::JOBDB_PASSWORD),
    };
    return f;
  }();
  return kFields;
}

#undef KV_TEXT
#undef KV_INT
#undef KV_REAL
#undef KV_FLAG10
#undef KV_ONOFF

// Key of one unit's mapping input; for example, unit 3 gives SET_UNITS3_AS. The same key is used
// for drawing and for reading the post.
std::string unitKey(int unit) { return platform::cformat("SET_UNITS%d_AS", unit); }

// The number of mapping lines the unit count calls for. A negative count gives none, and counts
// above config::kMaxUnitMappingLines are clamped to it, so a bad NO_UNITS cannot loop past the
// mapping limit.
int unitLines(int noUnits) {
  return noUnits < 0 ? 0 : std::min(noUnits, config::kMaxUnitMappingLines);
}

// Refuses bytes below space and DEL. The unsigned cast makes bytes of 0x80 and above compare as
// large, so multi-byte UTF-8 text passes.
bool hasControlCharacter(std::string_view value) {
  for (const char c : value) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// True when any step between "/" or "\" separators is exactly two dots. The loop runs while start
// <= size so the final step is checked too: "/srv/.." splits into "", "srv" and "..". Steps such
// as "..x" or "..." do not count.
bool hasParentStep(std::string_view value) {
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = value.size();
    if (value.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// The refusal text for a value of a text form, or empty when it may be stored.
std::string textProblem(std::string_view value) {
  // The length is counted in bytes, not characters, and is checked before anything else.
  if (value.size() > kMaxTextLength) return "at most 255 characters";
  if (hasControlCharacter(value)) return "no control characters";
  // The settings file stores each value between <KEY> and </KEY>. Refusing tag-shaped text keeps a
  // value from closing its own key and opening another, as in "x</MACHINE_TYPE><PRESS_FORMAT>...".
  if (config::holdsTag(value)) return "no text shaped like <NAME> or </NAME>";
  return {};
}

// `value` as one spelling: "/" separators, no repeated ones, no "." steps, no trailing
// separator. Empty for the root folder however it is written ("/", "\\", "/.").
std::string normalizedFolder(std::string_view value) {
  // Rebuilds the path step by step, dropping empty and "." steps and prefixing each kept step with
  // "/". For example, "\docs\.\in\" splits into "", "docs", ".", "in", "" and gives "/docs/in".
  // ".." steps are kept as they are, so folderProblem refuses them before calling this.
  std::string folder;
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view step = value.substr(start, end - start);
    if (!step.empty() && step != ".") folder.append("/").append(step);
    start = end + 1;
  }
  return folder;
}

// The refusal text for a folder, or empty with `value` in its normalised form.
std::string folderProblem(std::string& value) {
  // The plain text rules apply to the raw value before any folder rule.
  if (std::string problem = textProblem(value); !problem.empty()) return problem;
  // An empty folder is allowed and stays empty. checkedText relies on this to skip the clearing
  // check.
  if (value.empty()) return {};
  // Either separator counts as absolute here, so a value typed with backslashes passes and is
  // rewritten with slashes below.
  if (value.front() != '/' && value.front() != '\\') return "an absolute folder (starting with /)";
  // Checked before normalising, because normalizedFolder does not resolve ".." steps.
  if (hasParentStep(value)) return "no .. in the folder";
  value = normalizedFolder(value);
  // Only after normalising can a root spelled "/.", "\\" or "//./" be told apart from a real
  // folder.
  if (value.empty()) return "not the root folder";
  return {};
}

// Checks a posted value of a text-valued form and answers the value to store. That value may
// differ from what was typed: a normalised folder, or the registry's spelling of a press format.
// `problem` is set on refusal and otherwise left as passed, which is empty from applyField; the
// caller stores the answer only when it stays empty.
std::string checkedText(const Field& field, std::string_view value,
                        const platform::ClearingRoots& clearable, std::string& problem) {
  switch (field.form) {
    case Form::kFolder: {
      std::string folder(value);
      problem = folderProblem(folder);
      return folder;
    }
    case Form::kEmptiedFolder: {
      std::string folder(value);
      problem = folderProblem(folder);
      // A folder already refused, or an empty one, skips the clearing check, so an empty value is
      // taken even for a folder that gets emptied.
      if (!problem.empty() || folder.empty()) return folder;
      // The ClearingRoots verdict decides, and outside and protected folders get different
      // reasons. A refused folder is still returned normalised, but the caller does not store it.
      switch (clearable.judge(folder)) {
        case platform::ClearingRoots::Verdict::kAllowed:
          break;
        case platform::ClearingRoots::Verdict::kOutside:
          problem = "Kestavo empties this folder: one inside the installation's Olvar folder "
                    "or one that Solvane's settings name";
          break;
        case platform::ClearingRoots::Verdict::kProtected:
          problem = "Kestavo empties this folder: not one that holds the settings of Kestavo "
                    "or Solvane (Kestavo.cfg, config.cfg, pressconnection.xml ...), nor one "
                    "above them";
          break;
      }
      return folder;
    }
    // Server folders are neither normalised nor required to be absolute; only the text rules and
    // the ".." step rule apply.
    case Form::kServerFolder:
      problem = textProblem(value);
      if (problem.empty() && hasParentStep(value)) problem = "no .. in the folder";
      break;
    case Form::kFileName:
      problem = textProblem(value);
      // Any separator, or a bare "." or "..", is refused. An empty name passes.
      if (problem.empty() && (value.find_first_of("/\\") != std::string_view::npos ||
                              value == "." || value == "..")) {
        problem = "one file name, without a folder";
      }
      break;
    case Form::kHost:
      problem = textProblem(value);
      // Only letters, digits and . - _ : [ ] are accepted, which leaves room for a port and a
      // bracketed address. An empty host passes.
      if (problem.empty() &&
          value.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "0123456789.-_:[]") != std::string_view::npos) {
        problem = "a host name or address, optionally with :port";
      }
      break;
    case Form::kSerialPort: {
      problem = textProblem(value);
      if (!problem.empty()) break;
      // COM must be followed by at least one digit and nothing else: "COM3" passes, but "COM" and
      // "COM3x" do not.
      const bool comPort = value.size() > 3 && value.substr(0, 3) == "COM" &&
                           value.find_first_not_of("0123456789", 3) == std::string_view::npos;
      // A device path must start with "/dev/", name something after it and contain no ".." step,
      // so "/dev/../etc/passwd" is refused.
      const bool device = value.substr(0, 5) == "/dev/" && value.size() > 5 && !hasParentStep(value);
      if (!comPort && !device) problem = "COMn or a device path below /dev/";
      break;
    }
    case Form::kTextOnOff:
      // Matched case-sensitively. textProblem is not needed, since only these two exact values
      // pass.
      if (value != "ON" && value != "OFF") problem = "ON or OFF";
      break;
    case Form::kPressFormat: {
      // Only formats accepted at startup are taken, which is the same set inputHtml offers. The
      // stored value is the registry row's own name rather than what was typed.
      const formats::FormatDescriptor* row = formats::findFormat(value);
      if (row == nullptr || !formats::isAcceptedAtStartup(row->name)) {
        problem = "one of the press formats offered";
        break;
      }
      return std::string(row->name);
    }
    case Form::kChoice: {
      bool known = false;
      // A linear scan; `known` stays true once any choice matches exactly.
      for (const std::string& choice : field.choices) known = known || value == choice;
      if (!known) problem = "one of the choices offered";
      break;
    }
    default:
      problem = textProblem(value);
      break;
  }
  // Reached by the cases that break out of the switch: the value is stored as typed.
  return std::string(value);
}

// Parses a whole number after trimming spaces at both ends. from_chars refuses a leading '+',
// trailing text and values that overflow int: "99999999999999999999" gives result_out_of_range and
// so nullopt.
std::optional<int> wholeNumber(std::string_view value) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    return std::nullopt;
  }
  return number;
}

std::optional<double> realNumber(const std::string& value) {
  // Only digits, '.', signs and spaces reach strtod. This keeps out exponents, "nan", "inf", hex
  // and commas, so "1,25" and "1e400" are refused here.
  if (value.empty() || value.find_first_not_of("0123456789.-+ ") != std::string::npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  // Trailing spaces are skipped, and any other leftover refuses the value. "1.2.3" stops at the
  // second dot, and a lone "-" converts nothing, leaving end at the sign.
  const double number = std::strtod(value.c_str(), &end);
  while (*end == ' ') ++end;
  if (*end != '\0' || !std::isfinite(number)) return std::nullopt;
  return number;
}

// The value as the page shows it in its input.
std::string shownText(const Field& field, const Configuration& settings) {
  // Passwords always show empty. A posted empty password therefore matches, and applyField's early
  // return keeps the stored one.
  if (field.form == Form::kPassword) return {};
  if (field.text != nullptr) return settings.*field.text;
  if (field.integer != nullptr) return std::to_string(settings.*field.integer);
  if (field.real != nullptr) {
    // DUCTOR_FACTORMM shows two decimals and other reals one. A posted value equal to this string
    // counts as unchanged: 1.25 is shown as "1.25".
    return platform::cformat(std::string_view(field.key) == "DUCTOR_FACTORMM" ? "%.2f" : "%.1f",
                             settings.*field.real);
  }
  // Only flag rows reach this point: kFlagOneZero shows 1 or 0, and kFlagOnOff shows ON or OFF.
  const bool on = settings.*field.flag;
  if (field.form == Form::kFlagOneZero) return on ? "1" : "0";
  return on ? "ON" : "OFF";
}

// Applies one field's posted value; answers the refusal text or empty. A value posted
// back as the page showed it changes nothing, so that a stored value the page would not
// take (from an older file) does not stop every other change.
std::string applyField(const Field& field, const std::string& value,
                       const platform::ClearingRoots& clearable, Configuration& settings) {
  // Comparing with the shown text rather than the stored value lets a round-tripped form pass. A
  // stored baud rate of 0 shows as "0", and a posted "0" returns here before the range check.
  if (value == shownText(field, settings)) return {};
  switch (field.form) {
    // Never-taken forms give no refusal either, so a posted value for them is silently ignored.
    case Form::kFilledElsewhere:
    case Form::kProgram:
      return {};
    case Form::kPassword: {
      // An empty password keeps the stored one; a typed one needs only the text rules.
      if (value.empty()) return {};
      std::string problem = textProblem(value);
      if (problem.empty()) settings.*field.text = value;
      return problem;
    }
    case Form::kInteger: {
      const std::optional<int> number = wholeNumber(value);
      // Unparsable and out-of-range values share one message naming the row's inclusive bounds.
      // For SYNC_DELAY it reads "a whole number from 0 to 86400".
      if (!number || *number < field.min || *number > field.max) {
        return platform::cformat("a whole number from %d to %d", field.min, field.max);
      }
      settings.*field.integer = *number;
      return {};
    }
    case Form::kReal: {
      const std::optional<double> number = realNumber(value);
      // The double is compared with the int bounds, so every real field is limited to 0 through
      // 1000.
      if (!number || *number < field.min || *number > field.max) {
        return platform::cformat("a number from %d to %d", field.min, field.max);
      }
      settings.*field.real = *number;
      return {};
    }
    case Form::kFlagOneZero:
      if (value != "1" && value != "0") return "1 or 0";
      settings.*field.flag = value == "1";
      return {};
    case Form::kFlagOnOff:
      if (value != "ON" && value != "OFF") return "ON or OFF";
      settings.*field.flag = value == "ON";
      return {};
    // Every text-valued form (plain text, the folder forms, host, serial port, file name, on/off
    // text, press format and choice) goes through checkedText. The value is stored only when no
    // problem comes back.
    default: {
      std::string problem;
      std::string checked = checkedText(field, value, clearable, problem);
      if (problem.empty()) settings.*field.text = std::move(checked);
      return problem;
    }
  }
}

// Both value and label are escaped, so stored text cannot break out of the attribute or the
// element.
std::string optionHtml(std::string_view value, std::string_view label, bool selected) {
  return "<option value=\"" + escapeHtml(value) + "\"" + (selected ? " selected" : "") + ">" +
         escapeHtml(label) + "</option>";
}

std::string selectHtml(std::string_view key, const std::vector<std::string>& values,
                       std::string_view current) {
  std::string html = "<select id=\"" + std::string(key) + "\" name=\"" + std::string(key) + "\">";
  // The comparison is exact, so a stored "on" does not match "ON".
  bool matched = false;
  for (const std::string& value : values) matched = matched || value == current;
  // A stored value that is not among the choices stays visible and is kept unless changed.
  if (!matched) html += optionHtml(current, current, true);
  for (const std::string& value : values) {
    // An empty choice is labelled "(none)" but posts an empty value.
    html += optionHtml(value, value.empty() ? "(none)" : value, value == current);
  }
  return html + "</select>";
}

// `numeric` is only an input-mode hint to the browser; checking stays in applyField. The value is
// escaped, while the key is inserted as it is.
std::string textInputHtml(std::string_view key, std::string_view value, bool readOnly,
                          bool numeric) {
  return "<input type=\"text\" id=\"" + std::string(key) + "\" name=\"" + std::string(key) +
         "\" value=\"" + escapeHtml(value) + "\"" + (numeric ? " inputmode=\"decimal\"" : "") +
         (readOnly ? " readonly" : "") + " size=\"50\">";
}

std::string inputHtml(const Field& field, const Configuration& settings) {
  switch (field.form) {
    case Form::kPassword:
      // The value attribute is always empty, so no stored password reaches the page.
      return "<input type=\"password\" id=\"" + std::string(field.key) + "\" name=\"" +
             field.key + "\" value=\"\" autocomplete=\"new-password\" size=\"50\">";
    case Form::kInteger:
    case Form::kReal:
      return textInputHtml(field.key, shownText(field, settings), false, true);
    case Form::kFlagOneZero:
      return selectHtml(field.key, {"1", "0"}, shownText(field, settings));
    case Form::kFlagOnOff:
      return selectHtml(field.key, {"ON", "OFF"}, shownText(field, settings));
    case Form::kTextOnOff:
      // On/off text uses the raw stored text rather than shownText, so a stored value other than
      // ON or OFF still shows as selected.
      return selectHtml(field.key, {"ON", "OFF"}, settings.*field.text);
    case Form::kChoice:
      return selectHtml(field.key, field.choices, settings.*field.text);
    case Form::kPressFormat: {
      std::vector<std::string> names;
      // Offers only formats accepted at startup, matching what checkedText takes.
      for (const formats::FormatDescriptor& row : formats::formatRegistry()) {
        if (row.acceptedAtStartup) names.emplace_back(row.name);
      }
      return selectHtml(field.key, names, settings.*field.text);
    }
    case Form::kFilledElsewhere:
    case Form::kProgram:
      // Never-taken forms are drawn read-only but are still posted; applyField then ignores them.
      return textInputHtml(field.key, shownText(field, settings), true, false);
    default:
      // Every other text form shows the stored text unchanged, so a folder shows its normalised
      // spelling.
      return textInputHtml(field.key, settings.*field.text, false, false);
  }
}

// One labelled row: the label is escaped, and the key is shown beside it in small type.
std::string fieldHtml(std::string_view key, std::string_view label, std::string_view input) {
  return "<div class=\"field\"><label for=\"" + std::string(key) + "\">" + escapeHtml(label) +
         " <small>" + std::string(key) + "</small></label> " + std::string(input) + "</div>\n";
}

// A password counts as new only when its key was posted with a non-empty value; an empty one means
// keep the stored password.
bool postedNewPassword(const FormFields& posted, std::string_view key) {
  const auto value = posted.find(key);
  return value != posted.end() && !value->second.empty();
}

// A change that sends the stored FTP password somewhere new needs the password typed
// again; `setting` and `where` say what to change where the password is set instead.
void refuseWithoutFtpPasswordAgain(const Configuration& before, const FormFields& posted,
                                   const std::string& setting, const std::string& where,
                                   const std::string& typeAgainFor,
                                   std::vector<std::string>& refused) {
  // When the password comes from the environment it cannot be typed on the page, so the change is
  // refused outright, whether a password is stored or not.
  if (config::ftpPasswordFromEnvironment()) {
    refused.push_back(setting + ": the FTP password comes from " +
                      config::kFtpPasswordVariable + "; " + where +
                      " where that is set, in Kestavo.cfg");
  } else if (!before.HOST_USER_PASSWORD.empty() &&
             !postedNewPassword(posted, "HOST_USER_PASSWORD")) {
    refused.push_back("HOST_USER_PASSWORD: type the password again " + typeAgainFor);
  }
}

// A stored password belongs to the server it was typed for: moved to another address, it
// would be sent to whoever answers there. Less TLS (require, try, off) lets it go where a
// listener reads it: as much a decision about the password as a new address is.
void refuseStoredPasswordsForNewServers(const Configuration& before, const Configuration& after,
                                        const FormFields& posted,
                                        std::vector<std::string>& refused) {
  // `after` already holds the posted values. The refusal line is what tells the caller not to
  // store them.
  if (after.HOST_ADDRESS != before.HOST_ADDRESS) {
    refuseWithoutFtpPasswordAgain(before, posted, "HOST_ADDRESS", "change the server address",
                                  "for the new server address", refused);
  } else if (after.ftpTls() < before.ftpTls()) {
    refuseWithoutFtpPasswordAgain(before, posted, "FTP_TLS", "lower FTP_TLS",
                                  "to lower FTP_TLS", refused);
  }
  // The job database password is tied to address and port together. This check ignores the
  // environment variable.
  if ((after.JOBDB_ADDRESS != before.JOBDB_ADDRESS || after.JOBDB_PORT != before.JOBDB_PORT) &&
      !before.JOBDB_PASSWORD.empty() && !postedNewPassword(posted, "JOBDB_PASSWORD")) {
    refused.push_back("JOBDB_PASSWORD: type the password again for the new job database address");
  }
}

}  // namespace

// The ids must match the group strings in the fields table; the order here is the order of the
// fieldsets.
std::vector<SettingsGroup> settingsGroups() {
  return {{"folders", "Folders"},         {"press", "Press"},   {"card", "Card link"},
          {"serial", "Serial board"},     {"ftp", "FTP"},       {"switchbox", "Switch box"},
          {"options", "Options"}};
}

// Keys come in table order. Unit mapping keys are not table rows, so they never appear here.
std::vector<std::string> settingsKeysOf(std::string_view groupId) {
  std::vector<std::string> keys;
  for (const Field& field : fields()) {
    if (field.group == groupId) keys.emplace_back(field.key);
  }
  return keys;
}

std::vector<std::string> applySettingsForm(const FormFields& posted, Configuration& settings,
                                           const platform::ClearingRoots& clearable) {
  std::vector<std::string> refused;
  // A full copy taken before any field is applied, for the server-change checks.
  const Configuration before = settings;
  // Applied in table order. A refused field leaves its member as it was, while later fields still
  // apply.
  for (const Field& field : fields()) {
    const auto value = posted.find(field.key);
    if (value == posted.end()) continue;
    if (std::string problem = applyField(field, value->second, clearable, settings);
        !problem.empty()) {
      refused.push_back(std::string(field.key) + ": " + problem);
    }
  }
  // Runs after every field, so it sees the final address, TLS level and job database port.
  refuseStoredPasswordsForNewServers(before, settings, posted, refused);
  const int lines = unitLines(settings.NO_UNITS);
  std::vector<int> mapping;
  for (int unit = 1; unit <= lines; ++unit) {
    // A unit with no posted value keeps what unitAs reports for it, and so does a unit whose value
    // is refused.
    int as = settings.unitAs(unit);
    const std::string key = unitKey(unit);
    if (const auto value = posted.find(key); value != posted.end()) {
      const std::optional<int> number = wholeNumber(value->second);
      if (!number || *number < 0 || *number > config::kMaxUnitMappingLines) {
        refused.push_back(key + ": " + platform::cformat("a whole number from 0 to %d",
                                                         config::kMaxUnitMappingLines));
      } else {
        as = *number;
      }
    }
    mapping.push_back(as);
  }
  // The mapping is replaced wholesale, so lines beyond the new count are dropped.
  settings.unitMapping = std::move(mapping);
  return refused;
}

// Each group's fieldset lists the table rows of that group in table order; the whole table is
// scanned once per group.
std::string settingsFormHtml(const Configuration& settings, std::string_view pageToken) {
  std::string html =
      "<form id=\"settings-form\" method=\"post\" action=\"settings\">" + pageTokenField(pageToken) +
      "\n";
  for (const SettingsGroup& group : settingsGroups()) {
    html += "<fieldset id=\"group-" + std::string(group.id) + "\"><legend>" + group.legend +
            "</legend>\n";
    for (const Field& field : fields()) {
      if (field.group != std::string_view(group.id)) continue;
      html += fieldHtml(field.key, field.label, inputHtml(field, settings));
      // The per-unit inputs follow the NO_UNITS row and are counted from the stored NO_UNITS, the
      // same count applySettingsForm reads when NO_UNITS is not changed.
      if (std::string_view(field.key) == "NO_UNITS") {
        for (int unit = 1; unit <= unitLines(settings.NO_UNITS); ++unit) {
          html += fieldHtml(unitKey(unit), platform::cformat("Unit %d is treated as unit", unit),
                            textInputHtml(unitKey(unit), std::to_string(settings.unitAs(unit)),
                                          false, true));
        }
      }
    }
    html += "</fieldset>\n";
  }
  html += "<button id=\"save\" type=\"submit\">Save settings</button></form>\n";
  return html;
}

}  // namespace kestavo::web
