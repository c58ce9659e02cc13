// The main window's own copies of the settings it shows, read from Kestavo.cfg a second
// time at dialog start. Two of them default differently from Configuration: the press
// input and preset folders fall back to folders beside the data folder, which are then
// created.
#ifndef KESTAVO_CONFIG_MAIN_WINDOW_SETTINGS_H_
#define KESTAVO_CONFIG_MAIN_WINDOW_SETTINGS_H_

#include <string>
#include <string_view>

#include "config/configuration.h"
#include "config/press_format_facts.h"
#include "platform/file_system.h"

namespace kestavo::config {

// The FTP server the main window uses when Kestavo.cfg names none: the address that
// press consoles and switch boxes answer on out of the box.
inline constexpr const char* kDefaultFtpServer = "192.168.1.1";

struct MainWindowSettings {
  std::string LOG_ENABLED = "OFF";
  std::string PRESS_FORMAT = kDefaultPressFormat;
  std::string PATH_INPUTPRESSDIR;
  std::string PATH_INPUTPRESSPRESETDIR;
  std::string PATH_TOFTP;
  std::string PATH_FROMFTP;
  std::string USE_2_CARDS = "OFF";
  std::string HOST_ADDRESS = kDefaultFtpServer;
  std::string HOST_USER_NAME;
  // The file's value only; use ftpPassword() to connect.
  std::string HOST_USER_PASSWORD;
  int HOST_PORT = 21;
  int WAIT_TIME = 5;
  int MACHINE_NO = 5;
  std::string MACHINE_TYPE;
  std::string SERIAL_PORT = "COM1";
  int SERIAL_BAUDRATE = 9600;
  int SERIAL_PARITY = 0;
  int SERIAL_DATABITS = 8;
  int SERIAL_STOPBITS = 0;
  int SERIAL_DELLAY_BETWEEN_BYTES = 1;
  // -1 while the file gives no AUTOSTART value, 1 for "1", 0 for anything else.
  int autostart = -1;
  double DUCTOR_FACTORMM = 1.0;
  std::string LANG = "English";

  // KESTAVO_FTP_PASSWORD when set and not empty, otherwise HOST_USER_PASSWORD.
  std::string ftpPassword() const;
};

// The folder that an empty PATH_INPUTPRESSDIR or PATH_INPUTPRESSPRESETDIR starts from:
// `appDataPath` lower-cased, without its trailing "kestavo" (the installation's data
// folder, with the separator that preceded it).
std::string pressFolderBase(std::string_view appDataPath);

// Reads `appDataPath` + "/Kestavo.cfg" (a missing file gives the defaults) and creates
// the default press folders, one level, when the file leaves them empty. The default
// press input folder depends on the configured format's traits.
MainWindowSettings readMainWindowSettings(
    std::string_view appDataPath, const PressFormatFacts& formats,
    platform::FileSystem& files = platform::realFileSystem());

}  // namespace kestavo::config

#endif  // KESTAVO_CONFIG_MAIN_WINDOW_SETTINGS_H_
