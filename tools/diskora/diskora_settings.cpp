/*
 * Reads the command line, the settings file and the script as loose "key value;" texts. entryValue
 * finds a key anywhere in the text, ignoring letter case, and the parsers turn its values into
 * numbers, "1" flags and folder paths taken from a base folder. A missing or empty entry leaves a
 * field at its default.
 */
#include "diskora_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace diskora {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Removes whitespace at both ends; an all-space text gives "".
std::string trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// "12" gives 12; "", "12a" and "x" give nothing, and the callers then use their default.
std::optional<int> number(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text->c_str(), &end, 10);
  if (end == text->c_str() || *end != '\0') return std::nullopt;
  return static_cast<int>(value);
}

// Only exactly "1" counts, so "01", "yes" and "true" are false.
bool flag(const std::optional<std::string>& text) { return text && *text == "1"; }

}  // namespace

// The first match anywhere counts, ignoring letter case. In "Action=2; message=0", the key
// "action=" gives "2", and a value without ";" or a line end runs to the end of the text.
std::optional<std::string> entryValue(std::string_view text, std::string_view key) {
  const std::size_t at = lower(text).find(lower(key));
  if (at == std::string::npos) return std::nullopt;
  // lower keeps the length of the text, so `at` is also a position in the original text.
  const std::size_t from = at + key.size();
  const std::size_t end = text.find_first_of(";\r\n", from);
  return trimmed(text.substr(from, end == std::string_view::npos ? std::string_view::npos
                                                                 : end - from));
}

// With base "/opt/d", "data\in" gives "/opt/d/data/in". An empty path, or an empty base, leaves
// the path as it is.
std::string localPath(std::string_view path, std::string_view base) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  // A path from a drive letter ("C:/...") stands on its own as one from "/" does.
  if (!out.empty() && !std::filesystem::path(out).has_root_directory() && !base.empty()) {
    out = std::string(base) + "/" + out;
  }
  return out;
}

// "action=3", or no action at all, gives nothing; message and check are on only for "1".
std::optional<Command> parseCommand(std::string_view text) {
  Command command;
  const std::optional<int> action = number(entryValue(text, "action="));
  if (!action || (*action != 1 && *action != 2)) return std::nullopt;
  command.action = *action;
  command.message = flag(entryValue(text, "message="));
  command.checkEmulator = flag(entryValue(text, "check="));
  return command;
}

// Any "[floppy]=" entry makes the script valid; a folder whose entry is missing or empty stays "".
std::optional<Script> parseScript(std::string_view text, std::string_view base) {
  if (lower(text).find("[floppy]=") == std::string::npos) return std::nullopt;
  Script script;
  auto folder = [&](std::string_view key) {
    const std::optional<std::string> value = entryValue(text, key);
    return value && !value->empty() ? localPath(*value, base) : std::string();
  };
  script.loadFolder = folder("[floppy]=1,LOADDIR,");
  script.saveFolder = folder("[floppy]=2,SAVEDIR_OW,");
  script.saveAddFolder = folder("[floppy]=3,SAVEDIR_ADD,");
  return script;
}

// An empty value keeps the default path. Both paths, the default included, are taken from `base`,
// so "diskora.txt" becomes base + "/diskora.txt".
Settings parseSettings(std::string_view text, std::string_view base) {
  Settings settings;
  if (auto value = entryValue(text, "[current-script]="); value && !value->empty()) {
    settings.scriptPath = *value;
  }
  settings.scriptPath = localPath(settings.scriptPath, base);
  if (auto value = entryValue(text, "[emulated-floppy]="); value && !value->empty()) {
    settings.floppyFolder = *value;
  }
  settings.floppyFolder = localPath(settings.floppyFolder, base);
  settings.emulatorAddress = entryValue(text, "[ip-emulator]=").value_or("");
  // A port that is not a number falls back to 5000, like a missing one.
  settings.emulatorPort = number(entryValue(text, "[emulator-port]=")).value_or(5000);
  settings.connectionTimeout = number(entryValue(text, "[connection-timeout]=")).value_or(0);
  settings.connectionRetry = number(entryValue(text, "[connection-retry]=")).value_or(0);
  settings.checkEmulator = flag(entryValue(text, "[check-emulator]="));
  settings.testFailWith = number(entryValue(text, "[test-fail-with]="));
  settings.testSleepSeconds = number(entryValue(text, "[test-sleep]=")).value_or(0);
  settings.testNeverEnd = flag(entryValue(text, "[test-never-end]="));
  return settings;
}

}  // namespace diskora
