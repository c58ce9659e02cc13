// Reading and writing Kestavo.cfg. One table lists the keys in the order of the file, so
// the reader, the writer and the field names cannot drift apart.
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "config/tag_value.h"
#include "log/activity_log.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/read_limits.h"
#include "platform/text.h"

namespace kestavo::config {
namespace {

// How a key's value is read from the file and written back; the form decides which member pointer
// of the row is used.
enum class Form {
  kText,
  kInteger,
  kRealTwoDecimals,  // "%.2f"
  kRealOneDecimal,   // "%.1f"
  kFlagOneZero,      // "1" / "0"
  kFlagOnOff,        // "ON" / "OFF"
  kUnitMapping,      // the SET_UNITS<i>_AS lines
};

// Only the pointer matching form is set, and the others stay null; the SET_UNITS row sets none and
// is handled by the unit-mapping code. A row with read false is still written by fileText.
struct KeyRow {
  const char* key;
  Form form;
  bool read;
  std::string Configuration::*text;
  int Configuration::*integer;
  double Configuration::*real;
  bool Configuration::*flag;
};

// The read flag defaults to true; kNotRead turns it off for keys that are only written.
constexpr KeyRow textRow(const char* key, std::string Configuration::*field, bool read = true) {
  return {key, Form::kText, read, field, nullptr, nullptr, nullptr};
}
constexpr KeyRow integerRow(const char* key, int Configuration::*field, bool read = true) {
  return {key, Form::kInteger, read, nullptr, field, nullptr, nullptr};
}
constexpr KeyRow realRow(const char* key, Form form, double Configuration::*field) {
  return {key, form, true, nullptr, nullptr, field, nullptr};
}
constexpr KeyRow flagRow(const char* key, Form form, bool Configuration::*field) {
  return {key, form, true, nullptr, nullptr, nullptr, field};
}

// The key text is the field name, so the two can never disagree.
#define KESTAVO_TEXT(name, ...) textRow(#name, &Configuration::name __VA_OPT__(, ) __VA_ARGS__)
// __VA_OPT__ passes an optional kNotRead on to integerRow only when one is given.
#define KESTAVO_INT(name, ...) integerRow(#name, &Configuration::name __VA_OPT__(, ) __VA_ARGS__)
#define KESTAVO_FLAG10(name) flagRow(#name, Form::kFlagOneZero, &Configuration::name)
#define KESTAVO_ONOFF(name) flagRow(#name, Form::kFlagOnOff, &Configuration::name)
// Names the third argument so that a table row reads as a key that is written but not read.
constexpr bool kNotRead = false;

// Reading and writing both walk this table from top to bottom, so its order is the order of lines
// in the written file; moving a row changes the file's layout.
const KeyRow kKeyRows[] = {
    KESTAVO_TEXT(PATH_SENDCOMMANDPATH),
    KESTAVO_TEXT(PATH_RECEIVECOMMANDPATH),
    KESTAVO_TEXT(PATH_SCANTMPDIR, kNotRead),
    KESTAVO_TEXT(PATH_SCANDIR, kNotRead),
    KESTAVO_TEXT(PATH_TOPRESSDIR, kNotRead),
    KESTAVO_TEXT(PATH_FROMPRESSDIR, kNotRead),
    KESTAVO_TEXT(PATH_INPUTPRESSDIR),
    KESTAVO_TEXT(PATH_INPUTPRESSPRESETDIR),
    KESTAVO_TEXT(PATH_PRESETDIR, kNotRead),
    KESTAVO_TEXT(PATH_COMMANDSDIR, kNotRead),
    KESTAVO_TEXT(PATH_TOFTP),
    KESTAVO_TEXT(PATH_FROMFTP),
    KESTAVO_TEXT(HOST_ADDRESS),
    KESTAVO_TEXT(HOST_USER_NAME),
    KESTAVO_TEXT(HOST_USER_PASSWORD),
    KESTAVO_INT(HOST_PORT),
    KESTAVO_TEXT(IP_ADDRESS),
    KESTAVO_INT(IP_PORT),
    KESTAVO_TEXT(IP_ADDRESS2),
    KESTAVO_INT(IP_PORT2),
    KESTAVO_TEXT(USE_2_CARDS),
    KESTAVO_INT(WAIT_TIME),
    KESTAVO_INT(NO_UNITS),
    KESTAVO_INT(NO_KEYS, kNotRead),
    KESTAVO_TEXT(PRESS_FORMAT),
    KESTAVO_TEXT(MACHINE_TYPE),
    KESTAVO_INT(MACHINE_NO),
    KESTAVO_FLAG10(AUTOSTART),
    KESTAVO_TEXT(LOG_ENABLED),
    realRow("DUCTOR_FACTORMM", Form::kRealTwoDecimals, &Configuration::DUCTOR_FACTORMM),
    KESTAVO_FLAG10(RY4_STATIC_NAME),
    KESTAVO_FLAG10(COL_GRO_STATIC_NAME),
    KESTAVO_FLAG10(M600_SHIFT2),
    KESTAVO_FLAG10(M600_STANDARD),
    KESTAVO_FLAG10(TARNCONTROL_CP2K),
    KESTAVO_INT(TARNCONTROL_OPTION),
    KESTAVO_FLAG10(M600_30KEYS),
    KESTAVO_FLAG10(KOMORI_BACK_SHIFT),
    KESTAVO_FLAG10(RYOBIO_DUCTOR_2),
    KESTAVO_FLAG10(RYOBIO_VALUE_BY2),
    KESTAVO_FLAG10(RYOBIO_VALUE_BY2_DUCTOR_BY2),
    KESTAVO_FLAG10(COL_PRECISE),
    KESTAVO_FLAG10(CP2000_FRONTBACK),
    KESTAVO_FLAG10(MITSUBISHI_WEB),
    KESTAVO_TEXT(SERIAL_PORT),
    KESTAVO_INT(SERIAL_BAUDRATE),
    KESTAVO_INT(SERIAL_PARITY),
    KESTAVO_INT(SERIAL_DATABITS),
    KESTAVO_INT(SERIAL_STOPBITS),
    KESTAVO_INT(SERIAL_DELLAY_BETWEEN_BYTES),
    KESTAVO_FLAG10(STATIC_NAME),
    KESTAVO_TEXT(STATIC_NAME_STRING),
    KESTAVO_TEXT(RY4_STATIC_NAME_STRING),
    KESTAVO_TEXT(ACC_STATIC_NAME_STRING),
    KESTAVO_FLAG10(ACC_STATIC_NAME),
    KESTAVO_TEXT(DMA_STATIC_NAME_STRING),
    KESTAVO_FLAG10(DMA_STATIC_NAME),
    realRow("DATA_RECEIVING_FACTOR", Form::kRealOneDecimal,
            &Configuration::DATA_RECEIVING_FACTOR),
    KESTAVO_FLAG10(USE_SCALE),
    KESTAVO_FLAG10(RB_LOWER_REVERSEUNIT),
    KESTAVO_FLAG10(SEND_LOWER_REVERSEUNIT),
    KESTAVO_FLAG10(LOWER_REVERSE_UNIT),
    KESTAVO_FLAG10(SEND_REVERSEUNIT),
    KESTAVO_FLAG10(RB_REVERSEUNIT),
    KESTAVO_FLAG10(REVERSE_UNIT),
    KESTAVO_INT(TOWER),
    KESTAVO_TEXT(UNIT_FACTOR),
    KESTAVO_INT(JOB_LENGTH),
    KESTAVO_ONOFF(ERASE_FLOPPY_BEFORE_RB),
    KESTAVO_INT(KEYS_FACTOR_RYO_SEND),
    KESTAVO_INT(KEYS_FACTOR_RYO_RECEIVE),
    KESTAVO_ONOFF(SUBSTITUTE_JOBNAME_WITH_DATE),
    KESTAVO_ONOFF(KBA_COLOR_CODE_MANAGER),
    KESTAVO_ONOFF(KBA_10_COLOR_PRESS),
    KESTAVO_ONOFF(WEB_PRESS_SINGLE_CONSOLE),
    KESTAVO_INT(UNIT_WEB_PRESS_SINGLE_CONSOLE),
    KESTAVO_ONOFF(USE_WATER_FROM_CONSOLE),
    {"SET_UNITS", Form::kUnitMapping, true, nullptr, nullptr, nullptr, nullptr},
    KESTAVO_ONOFF(FLIP_UNITS_FRONT_BACK),
    KESTAVO_ONOFF(DELETE_INPUT_PRESS_FOLDER),
    KESTAVO_ONOFF(KEEP_ONE_CONSOLE_FILE),
    KESTAVO_ONOFF(RIDEZA_INSTALLATION),
    KESTAVO_INT(SYNC_DELAY),
    KESTAVO_TEXT(SWITCHBOX_IP),
    KESTAVO_INT(SWITCHBOX_PORT),
    KESTAVO_INT(SWITCHBOX_WAITTIME),
    KESTAVO_ONOFF(SWITCHBOX_CONTROL),
    KESTAVO_INT(KBAXML_SYNC_DELAY),
    KESTAVO_TEXT(HDMCPC31_OUTPUT_RANGE, kNotRead),
    KESTAVO_ONOFF(PELLAM_CONTROL),
    KESTAVO_ONOFF(PELLAM_CONTROL_V1),
    KESTAVO_TEXT(PATH_PELLAM_COMMANDSDIR),
};

#undef KESTAVO_TEXT
#undef KESTAVO_INT
#undef KESTAVO_FLAG10
#undef KESTAVO_ONOFF

// Lines end with CR LF, both between rows and between SET_UNITS lines.
constexpr std::string_view kLineEnd = "\r\n";

// For example, unit 3 gives "SET_UNITS3_AS".
std::string unitMappingKey(int unit) { return platform::cformat("SET_UNITS%d_AS", unit); }

// How many SET_UNITS lines NO_UNITS asks for, within what a press can have.
int unitMappingLines(int noUnits) {
  // Clamps the count into 0 to kMaxUnitMappingLines: a NO_UNITS of -3 gives 0 lines, and 300 gives
  // 256.
  if (noUnits < 0) return 0;
  return noUnits > kMaxUnitMappingLines ? kMaxUnitMappingLines : noUnits;
}

// Old releases wrote these names; later ones read them under the new names.
std::string renameOldKeys(std::string text) {
  // Renaming happens on the raw text before any tag is searched, so an old file's value lands in
  // the new key.
  static constexpr std::pair<std::string_view, std::string_view> kRenames[] = {
      {"SYNCH_DELAY", "SYNC_DELAY"},
      {"KBA_WAITSYNCTIME", "KBAXML_SYNC_DELAY"},
  };
  for (const auto& [oldName, newName] : kRenames) {
    std::size_t at = 0;
    while ((at = text.find(oldName, at)) != std::string::npos) {
      text.replace(at, oldName.size(), newName);
      // The search resumes after the inserted name, so text just replaced is never searched again.
      at += newName.size();
    }
  }
  return text;
}

// Keys are found by searching the whole text for their tags, so a text value that holds a
// tag could carry another key: written back, it would change that key on the next read.
// Such a value is not taken; its key keeps the default and its name is collected.
std::string textValue(const TagIndex& tags, std::string_view key,
                      std::vector<std::string>& refused) {
  // When holdsTag finds a tag in the value, the key gets an empty value, which readRow treats as
  // "keep the default".
  std::string value = tags.value(key);
  if (!holdsTag(value)) return value;
  refused.emplace_back(key);
  return {};
}

// A flag is on when its value is its form of on: "1" for the 1/0 flags, which take "ON"
// (and "OFF") as the ON/OFF flags do, so that "ON" where "1" is meant is not silently off;
// "ON" for the ON/OFF flags. Anything else is off, as before, and said: a setting taken
// as off without a word looks like a fault of the link it switches.
bool flagValue(const KeyRow& row, std::string_view value, std::vector<std::string>& notes) {
  // With a 1/0 flag "ON" gives true and "OFF" false; with an ON/OFF flag "1" is not understood, so
  // it becomes off and adds a note.
  const bool oneZero = row.form == Form::kFlagOneZero;
  if (value == (oneZero ? "1" : "ON")) return true;
  if (value == (oneZero ? "0" : "OFF")) return false;
  if (oneZero && value == "ON") return true;
  if (oneZero && value == "OFF") return false;
  notes.push_back(std::string("settings value of ") + row.key + " not understood (" +
                  (oneZero ? "1 or 0" : "ON or OFF") + "), taken as off");
  return false;
}

// An empty value keeps the default that is already in place.
void readRow(const KeyRow& row, const TagIndex& tags, Configuration& configuration,
             std::vector<std::string>& refused, std::vector<std::string>& notes) {
  // Only text values are screened for tags; numbers and flags are converted, so a tag in them
  // cannot be written back as it came.
  const std::string value =
      row.form == Form::kText ? textValue(tags, row.key, refused) : tags.value(row.key);
  // An empty or missing value leaves the default in place, including a flag's default, so no note
  // is made for it.
  if (value.empty()) return;
  switch (row.form) {
    case Form::kText:
      configuration.*row.text = value;
      break;
    case Form::kInteger:
      // Conversion goes through atoiC and atofC, not the current locale's own functions.
      configuration.*row.integer = platform::atoiC(value);
      break;
    case Form::kRealTwoDecimals:
    case Form::kRealOneDecimal:
      configuration.*row.real = platform::atofC(value);
      break;
    case Form::kFlagOneZero:
    case Form::kFlagOnOff:
      configuration.*row.flag = flagValue(row, value, notes);
      break;
    // The unit mapping depends on NO_UNITS, so readUnitMapping fills it after every row has been
    // read.
    case Form::kUnitMapping:
      break;
  }
}

// Runs on a freshly reset configuration, so push_back starts from an empty mapping. With NO_UNITS
// 4 and only SET_UNITS2_AS set to 3, the mapping is {1, 3, 3, 4}: a missing line maps a unit to
// itself.
void readUnitMapping(const TagIndex& tags, Configuration& configuration) {
  const int lines = unitMappingLines(configuration.NO_UNITS);
  for (int unit = 1; unit <= lines; ++unit) {
    const std::string value = tags.value(unitMappingKey(unit));
    configuration.unitMapping.push_back(value.empty() ? unit : platform::atoiC(value));
  }
}

// For example, keyLine("HOST_PORT", "21") gives "\t<HOST_PORT>21</HOST_PORT>".
std::string keyLine(std::string_view key, std::string_view value) {
  std::string line = "\t<";
  line.append(key).append(">").append(value).append("</").append(key).append(">");
  return line;
}

// Appends one row without a trailing line end; fileText adds it. A DUCTOR_FACTORMM of 1.0 is
// written as "1.00", and a DATA_RECEIVING_FACTOR of 2.1 as "2.1".
void appendRow(const KeyRow& row, const Configuration& configuration, std::string& out) {
  switch (row.form) {
    case Form::kText:
      out += keyLine(row.key, configuration.*row.text);
      break;
    case Form::kInteger:
      out += keyLine(row.key, platform::cformat("%d", configuration.*row.integer));
      break;
    case Form::kRealTwoDecimals:
      out += keyLine(row.key, platform::cformat("%.2f", configuration.*row.real));
      break;
    case Form::kRealOneDecimal:
      out += keyLine(row.key, platform::cformat("%.1f", configuration.*row.real));
      break;
    case Form::kFlagOneZero:
      out += keyLine(row.key, configuration.*row.flag ? "1" : "0");
      break;
    case Form::kFlagOnOff:
      out += keyLine(row.key, configuration.*row.flag ? "ON" : "OFF");
      break;
    // Writes as many lines as readUnitMapping reads, with the value taken through unitAs, so a
    // unit beyond the stored mapping is written as itself. The line end goes only between lines;
    // fileText adds the last one.
    case Form::kUnitMapping: {
      const int lines = unitMappingLines(configuration.NO_UNITS);
      for (int unit = 1; unit <= lines; ++unit) {
        out += platform::cformat("\t<SET_UNITS%d_AS> %d </SET_UNITS%d_AS>", unit,
                                 configuration.unitAs(unit), unit);
        if (unit < lines) out += kLineEnd;
      }
      return;
    }
  }
}

// Keys beyond the file's fixed table (the job database, the job settle time, the
// floppy emulator's console file type and wait, the operator page's port, FTP over TLS):
// read when
// present, written only when they differ from their defaults, so that an ordinary file
// keeps its exact layout.
void readOptionalKeys(const TagIndex& tags, Configuration& configuration,
                      std::vector<std::string>& refused) {
  // Text keys pass through textValue like the table's text rows; the numeric ones are converted
  // straight away.
  if (std::string value = textValue(tags, "JOBDB_ADDRESS", refused); !value.empty()) {
    configuration.JOBDB_ADDRESS = value;
  }
  if (std::string value = tags.value("JOBDB_PORT"); !value.empty()) {
    configuration.JOBDB_PORT = platform::atoiC(value);
  }
  if (std::string value = textValue(tags, "JOBDB_USER", refused); !value.empty()) {
    configuration.JOBDB_USER = value;
  }
  if (std::string value = textValue(tags, "JOBDB_PASSWORD", refused); !value.empty()) {
    configuration.JOBDB_PASSWORD = value;
  }
  if (std::string value = tags.value("JOB_SETTLE_MS"); !value.empty()) {
    configuration.JOB_SETTLE_MS = platform::atoiC(value);
  }
  if (std::string value = tags.value("READBACK_SETTLE_SECONDS"); !value.empty()) {
    configuration.READBACK_SETTLE_SECONDS = platform::atoiC(value);
  }
  if (std::string value = textValue(tags, "DISKORA_FILE_TYPE", refused); !value.empty()) {
    configuration.DISKORA_FILE_TYPE = value;
  }
  if (std::string value = tags.value("DISKORA_WAIT_MINUTES"); !value.empty()) {
    configuration.DISKORA_WAIT_MINUTES = platform::atoiC(value);
  }
  if (std::string value = tags.value("OPERATOR_PAGE_PORT"); !value.empty()) {
    configuration.OPERATOR_PAGE_PORT = platform::atoiC(value);
  }
  if (std::string value = textValue(tags, "FTP_TLS", refused); !value.empty()) {
    configuration.FTP_TLS = value;
  }
}

// Unlike the table rows, each line written here carries its own line end.
void appendOptionalKeys(const Configuration& configuration, std::string& out) {
  // The defaults are taken from a fresh Configuration, so each default is stated only once, at the
  // field.
  const Configuration defaults;
  if (configuration.JOBDB_ADDRESS != defaults.JOBDB_ADDRESS) {
    out += keyLine("JOBDB_ADDRESS", configuration.JOBDB_ADDRESS) + std::string(kLineEnd);
  }
  if (configuration.JOBDB_PORT != defaults.JOBDB_PORT) {
    out += keyLine("JOBDB_PORT", platform::cformat("%d", configuration.JOBDB_PORT)) +
           std::string(kLineEnd);
  }
  if (configuration.JOBDB_USER != defaults.JOBDB_USER) {
    out += keyLine("JOBDB_USER", configuration.JOBDB_USER) + std::string(kLineEnd);
  }
  if (configuration.JOBDB_PASSWORD != defaults.JOBDB_PASSWORD) {
    out += keyLine("JOBDB_PASSWORD", configuration.JOBDB_PASSWORD) + std::string(kLineEnd);
  }
  if (configuration.JOB_SETTLE_MS != defaults.JOB_SETTLE_MS) {
    out += keyLine("JOB_SETTLE_MS", platform::cformat("%d", configuration.JOB_SETTLE_MS)) +
           std::string(kLineEnd);
  }
  if (configuration.READBACK_SETTLE_SECONDS != defaults.READBACK_SETTLE_SECONDS) {
    out += keyLine("READBACK_SETTLE_SECONDS",
                   platform::cformat("%d", configuration.READBACK_SETTLE_SECONDS)) +
           std::string(kLineEnd);
  }
  if (configuration.DISKORA_FILE_TYPE != defaults.DISKORA_FILE_TYPE) {
    out += keyLine("DISKORA_FILE_TYPE", configuration.DISKORA_FILE_TYPE) + std::string(kLineEnd);
  }
  if (configuration.DISKORA_WAIT_MINUTES != defaults.DISKORA_WAIT_MINUTES) {
    out += keyLine("DISKORA_WAIT_MINUTES",
                   platform::cformat("%d", configuration.DISKORA_WAIT_MINUTES)) +
           std::string(kLineEnd);
  }
  if (configuration.OPERATOR_PAGE_PORT != defaults.OPERATOR_PAGE_PORT) {
    out += keyLine("OPERATOR_PAGE_PORT",
                   platform::cformat("%d", configuration.OPERATOR_PAGE_PORT)) +
           std::string(kLineEnd);
  }
  if (configuration.FTP_TLS != defaults.FTP_TLS) {
    out += keyLine("FTP_TLS", configuration.FTP_TLS) + std::string(kLineEnd);
  }
}

}  // namespace

// Called once at start-up, and by the tests and the fuzz targets on files of their own.
bool Configuration::read(std::string_view path, log::ActivityLog* log,
                         platform::FileSystem& files) {
  *this = Configuration{};
  // Assigned after the reset, which would otherwise clear it, so that write() goes back to this
  // path even when the read fails.
  configPath = std::string(path);

  // Reading is capped at kSettingsFileLimit; a missing file, an unreadable file or one over the
  // cap gives no contents.
  const std::optional<std::string> contents = files.readWholeFile(path, platform::kSettingsFileLimit);
  // A file with no contents is parsed as empty text, so every setting keeps its default.
  const std::string text = renameOldKeys(contents.value_or(std::string()));
  const TagIndex tags(text);

  std::vector<std::string> refused;
  for (const KeyRow& row : kKeyRows) {
    // readNotes was cleared by the reset, so its notes belong to this read alone.
    if (row.read) readRow(row, tags, *this, refused, readNotes);
  }
  if (const std::string language = textValue(tags, "LANG", refused); !language.empty()) {
    LANG = language;
  }
  // Looks at the raw value, not at the flag's result, so even a value taken as off counts as
  // present.
  autostartInFile = !tags.value("AUTOSTART").empty();
  readOptionalKeys(tags, *this, refused);
  // Without a log the refused keys are still refused, only not reported.
  if (log != nullptr) {
    for (const std::string& key : refused) {
      log->writeLine("settings value holding a tag ignored, default kept: " + key);
    }
  }

  // NO_UNITS itself keeps its value; only the mapping lines are capped, for example 256 of 300.
  if (NO_UNITS > kMaxUnitMappingLines && log != nullptr) {
    log->writeLine(platform::cformat("too many units, unit mapping kept to %d:%d",
                                     kMaxUnitMappingLines, NO_UNITS));
  }
  readUnitMapping(tags, *this);
  // The answer says only whether the file could be read; the settings are filled, from the file or
  // from the defaults, either way.
  return contents.has_value();
}

std::string Configuration::fileText() const {
  std::string out = "<table>";
  out += kLineEnd;
  for (const KeyRow& row : kKeyRows) {
    // The size is compared so that a row which wrote nothing adds no blank line.
    const std::size_t before = out.size();
    appendRow(row, *this, out);
    // A NO_UNITS of 0 gives no SET_UNITS lines and so no line end either.
    if (out.size() != before) out += kLineEnd;
  }
  // The optional keys come after the table rows, so an ordinary file's lines stay where they were.
  appendOptionalKeys(*this, out);
  out += "</table>";
  return out;
}

// When writing fails, the log line is chosen from the file system's last error.
bool Configuration::write(log::ActivityLog* log, platform::FileSystem& files) const {
  // The file holds the FTP password: private from its first byte on.
  if (!files.writeFile(configPath, fileText(), platform::FileAccess::kOwnerOnly)) {
    if (log != nullptr) {
      log->writeLine(platform::isRefusedLink(files.lastError()) ? "refused link " + configPath
                                                : std::string("INVALID_HANDLE_VALUE"));
    }
    return false;
  }
  // A failed look at the written file is not reported; the write still counts as done.
  const std::optional<platform::FileInfo> written = files.fileInfo(configPath);
  // Where the system keeps no permission bits the file was made owner-only by its
  // access list, which the bits do not show.
  if (log != nullptr && written && platform::filePermissionsAreEnforced() &&
      (written->permissions & 077) != 0) {
    log->writeLine("settings file not restricted to owner");
  }
  return true;
}

// Looks at the file as it is now, at configPath, not at its contents.
std::string settingsFileWarning(const Configuration& configuration, platform::FileSystem& files) {
  const std::optional<platform::FileInfo> info = files.fileInfo(configuration.configPath);
  if (!info) return {};
  if (info->isLink) return "refused link " + configuration.configPath;
  // The job database password counts only once it differs from its default, so an untouched file
  // with no FTP password gives no warning.
  const bool holdsPassword =
      !configuration.HOST_USER_PASSWORD.empty() ||
      (!configuration.JOBDB_PASSWORD.empty() &&
       configuration.JOBDB_PASSWORD != Configuration{}.JOBDB_PASSWORD);
  if (!holdsPassword || !platform::filePermissionsAreEnforced() ||
      (info->permissions & 044) == 0) {
    return {};
  }
  return "settings file holds a password and other users may read it: " +
         configuration.configPath;
}

// Units count from 1: a unit of 0, a negative unit or one past the read mapping is answered with
// itself.
int Configuration::unitAs(int unit) const {
  if (unit >= 1 && static_cast<std::size_t>(unit) <= unitMapping.size()) {
    return unitMapping[static_cast<std::size_t>(unit) - 1];
  }
  return unit;
}

std::string Configuration::ftpPassword() const {
  return ftpPasswordPreferringEnvironment(HOST_USER_PASSWORD);
}

// An environment variable that is set but empty falls back to the file's value.
std::string ftpPasswordPreferringEnvironment(std::string_view fileValue) {
  const std::optional<std::string> fromEnvironment = platform::environmentVariable(kFtpPasswordVariable);
  if (fromEnvironment && !fromEnvironment->empty()) return *fromEnvironment;
  return std::string(fileValue);
}

bool ftpPasswordFromEnvironment() {
  const std::optional<std::string> fromEnvironment = platform::environmentVariable(kFtpPasswordVariable);
  return fromEnvironment && !fromEnvironment->empty();
}

platform::FtpTls Configuration::ftpTls() const { return ftpTlsFrom(FTP_TLS); }

// For example, "TRY" gives kTry, "Off" gives kOff, and "yes" or "requier" give kRequire.
platform::FtpTls ftpTlsFrom(std::string_view text) {
  if (text.empty() || platform::equalsIgnoreCase(text, "try")) return platform::FtpTls::kTry;
  if (platform::equalsIgnoreCase(text, "off")) return platform::FtpTls::kOff;
  return platform::FtpTls::kRequire;
}

}  // namespace kestavo::config
