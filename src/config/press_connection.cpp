/*
 * Reads the press description XML file into three targets: Configuration, MainWindowSettings and
 * PressConnection. readPressConnection loads the file with the backslash escape off and finds the
 * Press element depth first. It applies that element's children, and when a Kestavo element sits
 * below it, it may switch AUTOSTART on and then hands that element to readKestavoElements. The
 * small helpers turn an element into optional text, a folder, a format code or a true/false value,
 * so a missing element leaves its setting alone. Format codes become format names through
 * PressFormatFacts, and the fixed-name family is chosen from PRESS_FORMAT only after every format
 * element has been applied.
 */
#include "config/press_connection.h"

#include <optional>

#include "log/activity_log.h"
#include "platform/file_system.h"
#include "platform/read_limits.h"
#include "platform/text.h"
#include "xml/xml_node.h"

namespace kestavo::config {
namespace {

// The text of the element `name` below `scope`, or nullopt when it is missing or empty.
std::optional<std::string> elementText(const xml::XmlNode* scope, std::string_view name) {
  // A null scope answers nullopt, so callers may pass the result of a failed findDescendant
  // without checking it.
  if (scope == nullptr) return std::nullopt;
  const xml::XmlNode* node = scope->findDescendant(name);
  // An empty element such as <Units/> counts as missing, so it leaves the setting alone rather
  // than clearing it.
  if (node == nullptr || node->value.empty()) return std::nullopt;
  return node->value;
}

// A folder element: the documents folder followed by its text; "\TMP" there when the
// element is present but empty. nullopt when it is missing.
std::optional<std::string> folderElement(const xml::XmlNode* scope, std::string_view name,
                                         std::string_view documentsPath) {
  // scope must not be null; the only callers pass the Kestavo element, which is checked before.
  // The text is appended with no separator: with documentsPath "/docs", "\in" gives "/docs\in" and
  // an empty element gives "/docs\TMP".
  const xml::XmlNode* node = scope->findDescendant(name);
  if (node == nullptr) return std::nullopt;
  return std::string(documentsPath) + (node->value.empty() ? "\\TMP" : node->value);
}

// The code of a format element's PressFormat child, or nullopt.
std::optional<std::string> formatCode(const xml::XmlNode* scope, std::string_view name) {
  // An element that exists but has no non-empty PressFormat child also answers nullopt.
  const xml::XmlNode* node = scope->findDescendant(name);
  if (node == nullptr) return std::nullopt;
  return elementText(node, "PressFormat");
}

// Only the exact text "true" is true; "True", "1" or "yes" read as false, while a missing or empty
// element gives nullopt and leaves the setting.
std::optional<bool> trueFalseElement(const xml::XmlNode* scope, std::string_view name) {
  const std::optional<std::string> text = elementText(scope, name);
  if (!text) return std::nullopt;
  return *text == "true";
}

// Configuration and the main window each hold the format; setting both keeps them in step. The
// first gets a copy, the second the moved string.
void setPressFormat(std::string format, Configuration& configuration,
                    MainWindowSettings& mainWindow) {
  configuration.PRESS_FORMAT = format;
  mainWindow.PRESS_FORMAT = std::move(format);
}

// The format a press entry's code names, or `currentFormat` when it names none.
std::string formatForCode(const PressFormatFacts& formats, std::string_view currentFormat,
                          std::string_view code) {
  // A code that no format carries, such as "CSV" in the tests, comes back empty, and the current
  // format is kept instead of being cleared.
  std::string format = formats.formatOfPressEntryCode(code);
  return format.empty() ? std::string(currentFormat) : format;
}

void applyFixedName(const xml::XmlNode* kestavo, const PressFormatFacts& formats,
                    Configuration& configuration) {
  // A missing Use_static_name leaves the family's on/off setting as it was, but the name string is
  // always written, falling back to "transfer" when Static_name is missing or empty.
  const std::optional<bool> use = trueFalseElement(kestavo, "Use_static_name");
  const std::string name = elementText(kestavo, "Static_name").value_or("transfer");
  // The family comes from the PRESS_FORMAT now configured, so this must run after the format
  // elements; the kColGro family takes the on/off value only and drops the name.
  switch (formats.traitsOf(configuration.PRESS_FORMAT).fixedNames) {
    case FixedNameFamily::kRy4:
      if (use) configuration.RY4_STATIC_NAME = *use;
      configuration.RY4_STATIC_NAME_STRING = name;
      break;
    case FixedNameFamily::kStatic:
      if (use) configuration.STATIC_NAME = *use;
      configuration.STATIC_NAME_STRING = name;
      break;
    case FixedNameFamily::kAcc:
      if (use) configuration.ACC_STATIC_NAME = *use;
      configuration.ACC_STATIC_NAME_STRING = name;
      break;
    case FixedNameFamily::kDma:
      if (use) configuration.DMA_STATIC_NAME = *use;
      configuration.DMA_STATIC_NAME_STRING = name;
      break;
    case FixedNameFamily::kColGro:
      if (use) configuration.COL_GRO_STATIC_NAME = *use;
      break;
  }
}

void switchAutostartOn(Configuration& configuration, MainWindowSettings& mainWindow,
                       log::ActivityLog* log, platform::FileSystem& files) {
  // Both holders are switched on before the write, and autostartInFile is set only after it, so a
  // later read in the same run sees AUTOSTART as given and does not write again.
  configuration.AUTOSTART = true;
  mainWindow.autostart = 1;
  configuration.write(log, files);
  configuration.autostartInFile = true;
}

void readKestavoElements(const xml::XmlNode* kestavo, std::string_view documentsPath,
                         const PressFormatFacts& formats, Configuration& configuration,
                         MainWindowSettings& mainWindow, PressConnection& connection) {
  if (auto text = elementText(kestavo, "COM1")) {
    configuration.SERIAL_PORT = *text;
    mainWindow.SERIAL_PORT = *text;
  }
  if (auto text = elementText(kestavo, "IP1")) configuration.IP_ADDRESS = *text;
  if (auto text = elementText(kestavo, "IPPort1")) configuration.IP_PORT = platform::atoiC(*text);
  if (auto text = elementText(kestavo, "IP2")) configuration.IP_ADDRESS2 = *text;
  if (auto text = elementText(kestavo, "IPPort2")) configuration.IP_PORT2 = platform::atoiC(*text);
  // Unlike most elements this one always resets its field: a missing or empty element gives
  // "00000000", not the earlier value.
  connection.kbaTemplate = elementText(kestavo, "KBATemplate").value_or("00000000");
  if (auto text = elementText(kestavo, "KBAConsoleType")) {
    // Any text other than "joblist.xml" selects 0.
    connection.kbaConsoleType = *text == "joblist.xml" ? 1 : 0;
  }
  // Read through the node itself rather than elementText, so an empty element switches the setting
  // off instead of leaving it; any non-empty text other than "false", such as "yes", switches it
  // on.
  if (const xml::XmlNode* node = kestavo->findDescendant("KeepOneConsoleFile")) {
    configuration.KEEP_ONE_CONSOLE_FILE = !node->value.empty() && node->value != "false";
  }
  if (auto folder = folderElement(kestavo, "PressConsoleTransferPath", documentsPath)) {
    configuration.PATH_INPUTPRESSDIR = *folder;
    mainWindow.PATH_INPUTPRESSDIR = *folder;
    connection.pressConsoleTransferPath = *folder;
  }
  if (auto folder = folderElement(kestavo, "PressConsolePresetPath", documentsPath)) {
    configuration.PATH_INPUTPRESSPRESETDIR = *folder;
    mainWindow.PATH_INPUTPRESSPRESETDIR = *folder;
    connection.pressConsolePresetPath = *folder;
  }
  if (auto folder = folderElement(kestavo, "PressConsoleReadBackPath", documentsPath)) {
    connection.pressConsoleReadBackPath = *folder;
  }
  // Applied after FileFormatTransfer, so when both name a format this one wins.
  if (auto code = formatCode(kestavo, "PressConsoleExportFormat")) {
    setPressFormat(formatForCode(formats, configuration.PRESS_FORMAT, *code), configuration,
                   mainWindow);
  }
  if (auto code = formatCode(kestavo, "PressConsoleReadbackFormat")) {
    // Resolved against the readback format already held, so an unknown code keeps it.
    connection.readbackFormat = formatForCode(formats, connection.readbackFormat, *code);
  }
  if (auto text = elementText(kestavo, "Transfer_enabled")) {
    // Only the exact text "false" disables transfer; any other non-empty text enables it.
    connection.transferEnabled = *text != "false";
  }
  // Reset to the documents TMP folder on every read, so a file without Transfer_path drops any
  // earlier path.
  connection.transferPath = std::string(documentsPath) + "\\TMP";
  if (auto text = elementText(kestavo, "Transfer_path")) connection.transferPath = *text;
  if (auto text = elementText(kestavo, "APMachinen_value")) {
    connection.apMachinenValue = platform::atoiC(*text);
  }
  if (auto text = elementText(kestavo, "Inkpreset_active")) {
    connection.inkpresetActive = *text != "false";
  }
  // Runs after both format elements so the fixed name goes to the family of the final
  // PRESS_FORMAT.
  applyFixedName(kestavo, formats, configuration);
  if (auto on = trueFalseElement(kestavo, "File_name_includes_date_and_time")) {
    connection.fileNameIncludesDateAndTime = *on;
  }
  if (auto text = elementText(kestavo, "Machine_No")) connection.machineNo = platform::atoiC(*text);
  if (auto on = trueFalseElement(kestavo, "Round_ink")) connection.roundInk = *on;
  if (auto on = trueFalseElement(kestavo, "Delete_5C_jobname")) connection.delete5CJobname = *on;
  if (auto on = trueFalseElement(kestavo, "Ductor_Sweep")) connection.ductorSweep = *on;
  if (auto text = elementText(kestavo, "SwitchBoxIP")) configuration.SWITCHBOX_IP = *text;
  if (auto text = elementText(kestavo, "SwitchBoxIPPort")) {
    configuration.SWITCHBOX_PORT = platform::atoiC(*text);
  }
  if (auto text = elementText(kestavo, "SwitchBoxWaitTime")) {
    configuration.SWITCHBOX_WAITTIME = platform::atoiC(*text);
  }
  if (auto text = elementText(kestavo, "SwitchBoxActive")) {
    // Only "1" turns switch-box control on; any other non-empty text turns it off.
    configuration.SWITCHBOX_CONTROL = *text == "1";
  }
}

}  // namespace

bool readPressConnection(std::string_view path, std::string_view documentsPath,
                         const PressFormatFacts& formats, Configuration& configuration,
                         MainWindowSettings& mainWindow, PressConnection& connection,
                         log::ActivityLog* log, platform::FileSystem& files) {
  // The read is capped at the settings file limit. On failure the reason from lastError is logged
  // when there is a log and the reason has text, and nothing has been changed.
  const std::optional<std::string> text = files.readWholeFile(path, platform::kSettingsFileLimit);
  if (!text) {
    const std::string_view refusal = platform::refusalText(files.lastError());
    if (log != nullptr && !refusal.empty()) {
      log->writeLine(std::string(refusal) + ": " + std::string(path));
    }
    return false;
  }
  xml::XmlNode document("", "", xml::kDocument);
  xml::XmlParseOptions options;
  // The file holds Windows-style folders such as "\press1\TMP"; with the backslash as
  // escape character every separator would vanish from them.
  options.escapeChar = '\0';
  // Both a failed load and a parse error flagged in options reject the file; no setting has been
  // touched yet, so a broken file changes nothing.
  if (!document.load(*text, options) || options.errorOccurred) return false;
  // Found depth first, so a Press element nested below another root still counts.
  const xml::XmlNode* press = document.findDescendant("Press");
  if (press == nullptr) return false;

  if (auto name = elementText(press, "PressName")) connection.pressName = *name;
  if (auto type = elementText(press, "PressType")) {
    configuration.MACHINE_TYPE = *type;
    mainWindow.MACHINE_TYPE = *type;
  }
  if (auto number = elementText(press, "PressNumber")) {
    configuration.MACHINE_NO = platform::atoiC(*number);
    mainWindow.MACHINE_NO = configuration.MACHINE_NO;
  }
  if (auto units = elementText(press, "Units")) {
    configuration.NO_UNITS = platform::atoiC(*units);
    connection.units = configuration.NO_UNITS;
  }
  if (auto keys = elementText(press, "Keys")) configuration.NO_KEYS = platform::atoiC(*keys);
  if (auto width = elementText(press, "KeyWidth")) connection.keyWidth = *width;
  if (auto dual = elementText(press, "DualConsole")) {
    connection.dualConsole = platform::atoiC(*dual);
  }
  // FileFormatTransfer holds a bare code, not one wrapped in a PressFormat child as the Kestavo
  // format elements are.
  if (auto code = elementText(press, "FileFormatTransfer")) {
    setPressFormat(formatForCode(formats, configuration.PRESS_FORMAT, *code), configuration,
                   mainWindow);
  }
  if (auto perfector = elementText(press, "Perfector")) {
    connection.perfector = platform::atoiC(*perfector);
  }

  const xml::XmlNode* kestavo = press->findDescendant("Kestavo");
  // Without a Kestavo element the Press values stand and AUTOSTART is never touched.
  if (kestavo == nullptr) return true;
  // Runs before the Kestavo elements are read, and only when Kestavo.cfg gave no AUTOSTART value.
  if (!configuration.autostartInFile) switchAutostartOn(configuration, mainWindow, log, files);
  readKestavoElements(kestavo, documentsPath, formats, configuration, mainWindow, connection);
  return true;
}

}  // namespace kestavo::config
