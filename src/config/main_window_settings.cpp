/*
 * Builds the main window's settings from Kestavo.cfg by starting from the struct defaults and
 * overwriting each field whose tag has a non-empty value. SettingsText owns the file text and a
 * TagIndex over it. When the press input and preset folders are still empty, they are derived from
 * pressFolderBase and created. The default input folder depends on the press format's traits, so
 * PRESS_FORMAT must be read before that folder is chosen.
 */
#include "config/main_window_settings.h"

#include <optional>

#include "config/configuration.h"
#include "config/tag_value.h"
#include "platform/files.h"
#include "platform/read_limits.h"
#include "platform/text.h"

namespace kestavo::config {
namespace {

class SettingsText {
 public:
  // text_ is declared before tags_, so it is already initialised when tags_ is built from it.
  explicit SettingsText(std::string text) : text_(std::move(text)), tags_(text_) {}
  SettingsText(const SettingsText&) = delete;
  SettingsText& operator=(const SettingsText&) = delete;

  // Each accessor leaves the field at its current value when the tag's value is empty, so an empty
  // tag and a missing tag behave alike.
  void text(std::string_view key, std::string& field) const {
    if (std::string value = tags_.value(key); !value.empty()) field = std::move(value);
  }
  void integer(std::string_view key, int& field) const {
    if (const std::string value = tags_.value(key); !value.empty()) {
      field = platform::atoiC(value);
    }
  }
  void real(std::string_view key, double& field) const {
    if (const std::string value = tags_.value(key); !value.empty()) {
      field = platform::atofC(value);
    }
  }
  void autostart(int& field) const {
    if (const std::string value = tags_.value("AUTOSTART"); !value.empty()) {
      // Only the exact text "1" gives 1; "2", "ON" or " 1" give 0.
      field = value == "1" ? 1 : 0;
    }
  }

 private:
  std::string text_;
  TagIndex tags_;
};

std::string defaultInputPressFolder(std::string_view base, std::string_view pressFormat,
                                    const PressFormatFacts& formats) {
  const bool regulation = formats.traitsOf(pressFormat).jobsInRegulationFolder;
  // The folder name is appended directly to base, which keeps the separator that ended it, so
  // "/docs/olvar/site/" becomes "/docs/olvar/site/DATA_PRESS_CONSOLE".
  return std::string(base) + (regulation ? "DATA_PRESS_CONSOLE_REGULATION" : "DATA_PRESS_CONSOLE");
}

}  // namespace

std::string MainWindowSettings::ftpPassword() const {
  return ftpPasswordPreferringEnvironment(HOST_USER_PASSWORD);
}

std::string pressFolderBase(std::string_view appDataPath) {
  std::string base = platform::toLower(appDataPath);
  // Only the data folder's own name goes: an installation whose name contains the
  // word keeps it.
  constexpr std::string_view kProduct = "kestavo";
  // rfind takes the last occurrence, so "/docs/olvar/kestavo/kestavo" loses only its final
  // "kestavo"; a path without the word comes back lower-cased but otherwise whole.
  if (const std::size_t at = base.rfind(kProduct); at != std::string::npos) {
    base.erase(at, kProduct.size());
  }
  return base;
}

MainWindowSettings readMainWindowSettings(std::string_view appDataPath,
                                          const PressFormatFacts& formats,
                                          platform::FileSystem& files) {
  const std::string path = std::string(appDataPath) + "/Kestavo.cfg";
  // A missing or unreadable file gives an empty text, so every lookup finds nothing and each field
  // keeps its default.
  const SettingsText file(files.readWholeFile(path, platform::kSettingsFileLimit).value_or(std::string()));

  MainWindowSettings settings;
  file.text("LOG_ENABLED", settings.LOG_ENABLED);
  file.text("PRESS_FORMAT", settings.PRESS_FORMAT);
  file.text("PATH_INPUTPRESSDIR", settings.PATH_INPUTPRESSDIR);
  file.text("PATH_INPUTPRESSPRESETDIR", settings.PATH_INPUTPRESSPRESETDIR);
  file.text("PATH_TOFTP", settings.PATH_TOFTP);
  file.text("PATH_FROMFTP", settings.PATH_FROMFTP);
  file.text("USE_2_CARDS", settings.USE_2_CARDS);
  file.text("HOST_ADDRESS", settings.HOST_ADDRESS);
  file.text("HOST_USER_NAME", settings.HOST_USER_NAME);
  file.text("HOST_USER_PASSWORD", settings.HOST_USER_PASSWORD);
  file.integer("HOST_PORT", settings.HOST_PORT);
  file.integer("WAIT_TIME", settings.WAIT_TIME);
  file.integer("MACHINE_NO", settings.MACHINE_NO);
  file.text("MACHINE_TYPE", settings.MACHINE_TYPE);
  file.text("SERIAL_PORT", settings.SERIAL_PORT);
  file.integer("SERIAL_BAUDRATE", settings.SERIAL_BAUDRATE);
  file.integer("SERIAL_PARITY", settings.SERIAL_PARITY);
  file.integer("SERIAL_DATABITS", settings.SERIAL_DATABITS);
  file.integer("SERIAL_STOPBITS", settings.SERIAL_STOPBITS);
  file.integer("SERIAL_DELLAY_BETWEEN_BYTES", settings.SERIAL_DELLAY_BETWEEN_BYTES);
  file.autostart(settings.autostart);
  file.real("DUCTOR_FACTORMM", settings.DUCTOR_FACTORMM);
  file.text("LANG", settings.LANG);

  const std::string base = pressFolderBase(appDataPath);
  if (settings.PATH_INPUTPRESSDIR.empty()) {
    // PRESS_FORMAT has already been taken from the file at this point, so a configured format can
    // pick the regulation folder.
    settings.PATH_INPUTPRESSDIR = defaultInputPressFolder(base, settings.PRESS_FORMAT, formats);
    files.makeDirectory(settings.PATH_INPUTPRESSDIR);  // may exist already
  }
  if (settings.PATH_INPUTPRESSPRESETDIR.empty()) {
    settings.PATH_INPUTPRESSPRESETDIR = base + "DATA_PRESS_CONSOLE_PRESET";
    files.makeDirectory(settings.PATH_INPUTPRESSPRESETDIR);  // may exist already
  }
  return settings;
}

}  // namespace kestavo::config
