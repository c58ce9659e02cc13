// Kestavo's own settings, kept in "Kestavo.cfg" in the per-user data folder.
//
// Every setting is a public field named by its key in the file, so that a search for a
// key finds both the file and every user. The file is read once at start-up and written
// back whole when the settings are saved.
//
// The FTP password stays a key of the file so that existing installations keep working,
// but the file is written readable by its owner only, nothing here ever logs or prints
// setting values, and an operator can keep the password out of the file altogether with
// the KESTAVO_FTP_PASSWORD environment variable (see ftpPassword()).
#ifndef KESTAVO_CONFIG_CONFIGURATION_H_
#define KESTAVO_CONFIG_CONFIGURATION_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/ftp_client.h"

namespace kestavo::log {
class ActivityLog;
}

namespace kestavo::config {

// More SET_UNITS lines than this are neither read nor written: a damaged NO_UNITS must
// not turn a read into billions of searches or a write into a file of gigabytes.
inline constexpr int kMaxUnitMappingLines = 256;

// The environment variable whose value, when set and not empty, is the FTP password.
inline constexpr const char* kFtpPasswordVariable = "KESTAVO_FTP_PASSWORD";

// PRESS_FORMAT when the file names none. The format registry holds a row for it.
inline constexpr const char* kDefaultPressFormat = "Hamada";

// Whether a second console card is in use. USE_2_CARDS is a flag of the file, so it is
// compared with "ON" exactly: every part that opens, polls, plans sends to or reads
// back from the second card asks here, so none of them can read "on" differently.
inline bool usesTwoCards(std::string_view use2Cards) { return use2Cards == "ON"; }

class Configuration {
 public:
  // Where the file was read from; write() writes back to it.
  std::string configPath;
  // Entry i-1 is the unit number that printing unit i is treated as (SET_UNITS<i>_AS).
  std::vector<int> unitMapping;
  // Whether the last read found a non-empty AUTOSTART value. The press connection file
  // switches AUTOSTART on only when the main file did not say.
  bool autostartInFile = false;
  // What the last read could not take, one log line each for start-up to write (the
  // settings file is read before the log is open): flags whose value is neither form of
  // on or off, which were taken as off.
  std::vector<std::string> readNotes;

  // Fields in the order the file lists them.
  std::string PATH_SENDCOMMANDPATH;
  std::string PATH_RECEIVECOMMANDPATH;
  std::string PATH_SCANTMPDIR;           // written, not read
  std::string PATH_SCANDIR;              // written, not read
  std::string PATH_TOPRESSDIR;           // written, not read
  std::string PATH_FROMPRESSDIR;         // written, not read
  std::string PATH_INPUTPRESSDIR;
  std::string PATH_INPUTPRESSPRESETDIR;
  std::string PATH_PRESETDIR;            // written, not read
  std::string PATH_COMMANDSDIR;          // written, not read
  std::string PATH_TOFTP;
  std::string PATH_FROMFTP;
  std::string HOST_ADDRESS;
  std::string HOST_USER_NAME;
  // The file's value only; use ftpPassword() to connect.
  std::string HOST_USER_PASSWORD;
  int HOST_PORT = 21;
  std::string IP_ADDRESS;
  int IP_PORT = 1000;
  std::string IP_ADDRESS2;
  int IP_PORT2 = 1000;
  std::string USE_2_CARDS;
  int WAIT_TIME = 5;
  int NO_UNITS = 8;
  int NO_KEYS = 16;                      // written, not read
  std::string PRESS_FORMAT = kDefaultPressFormat;
  std::string MACHINE_TYPE;
  int MACHINE_NO = 5;
  bool AUTOSTART = false;
  std::string LOG_ENABLED = "OFF";
  double DUCTOR_FACTORMM = 1.0;
  bool RY4_STATIC_NAME = false;
  bool COL_GRO_STATIC_NAME = false;
  bool M600_SHIFT2 = false;
  bool M600_STANDARD = false;
  bool TARNCONTROL_CP2K = false;
  int TARNCONTROL_OPTION = 0;
  bool M600_30KEYS = false;
  bool KOMORI_BACK_SHIFT = false;
  bool RYOBIO_DUCTOR_2 = false;
  bool RYOBIO_VALUE_BY2 = false;
  bool RYOBIO_VALUE_BY2_DUCTOR_BY2 = false;
  bool COL_PRECISE = false;
  bool CP2000_FRONTBACK = false;
  bool MITSUBISHI_WEB = false;
  std::string SERIAL_PORT = "COM1";
  int SERIAL_BAUDRATE = 9600;
  int SERIAL_PARITY = 0;
  int SERIAL_DATABITS = 8;
  int SERIAL_STOPBITS = 0;
  int SERIAL_DELLAY_BETWEEN_BYTES = 1;
  bool STATIC_NAME = true;
  std::string STATIC_NAME_STRING = "1";
  std::string RY4_STATIC_NAME_STRING = "transfer";
  std::string ACC_STATIC_NAME_STRING = "0001";
  bool ACC_STATIC_NAME = true;
  std::string DMA_STATIC_NAME_STRING = "0001";
  bool DMA_STATIC_NAME = false;
  double DATA_RECEIVING_FACTOR = 2.1;
  bool USE_SCALE = false;
  bool RB_LOWER_REVERSEUNIT = false;
  bool SEND_LOWER_REVERSEUNIT = false;
  bool LOWER_REVERSE_UNIT = false;
  bool SEND_REVERSEUNIT = false;
  bool RB_REVERSEUNIT = false;
  bool REVERSE_UNIT = false;
  int TOWER = 1;
  std::string UNIT_FACTOR = "1:1;2:1;3:1;4:1;5:1;6:1;7:1;8:1;9:1;10:1;11:1;12:1;";
  int JOB_LENGTH = 24;
  bool ERASE_FLOPPY_BEFORE_RB = false;
  int KEYS_FACTOR_RYO_SEND = 1;
  int KEYS_FACTOR_RYO_RECEIVE = 1;
  bool SUBSTITUTE_JOBNAME_WITH_DATE = false;
  bool KBA_COLOR_CODE_MANAGER = false;
  bool KBA_10_COLOR_PRESS = false;
  bool WEB_PRESS_SINGLE_CONSOLE = false;
  int UNIT_WEB_PRESS_SINGLE_CONSOLE = 13;
  bool USE_WATER_FROM_CONSOLE = true;
  // (SET_UNITS<i>_AS lines come here: unitMapping.)
  bool FLIP_UNITS_FRONT_BACK = false;
  bool DELETE_INPUT_PRESS_FOLDER = false;
  bool KEEP_ONE_CONSOLE_FILE = false;
  bool RIDEZA_INSTALLATION = false;
  int SYNC_DELAY = 15;
  std::string SWITCHBOX_IP = "192.168.1.1";
  int SWITCHBOX_PORT = 100;
  int SWITCHBOX_WAITTIME = 10;
  bool SWITCHBOX_CONTROL = false;
  int KBAXML_SYNC_DELAY = 15;
  std::string HDMCPC31_OUTPUT_RANGE = "0 - 100";  // written, not read
  bool PELLAM_CONTROL = false;
  bool PELLAM_CONTROL_V1 = false;
  std::string PATH_PELLAM_COMMANDSDIR;

  // Read, never written: the language name.
  std::string LANG = "English";

  // Solvane's job database, asked for the current job's name. Written to the file only
  // when they differ from these defaults, so an ordinary file keeps its layout.
  std::string JOBDB_ADDRESS = "127.0.0.1";
  int JOBDB_PORT = 5984;
  std::string JOBDB_USER = "solvane";
  std::string JOBDB_PASSWORD = "marbled";
  // How long a job file must keep its size and write time before it is taken, in
  // milliseconds; written only when it differs from this default, like the keys above.
  int JOB_SETTLE_MS = 500;
  // How long a console file must keep its size and write time before it is read back, in
  // seconds; written only when it differs from this default.
  int READBACK_SETTLE_SECONDS = 2;
  // For "Diskora v2": which console file the emulated floppy carries ("COL", "GRO",
  // "PRE", "KRP" or "REP"); empty for none. Written only when set.
  std::string DISKORA_FILE_TYPE;
  // How long one run of the floppy-emulator program may take before it is ended and
  // counts as failed, in minutes; written only when it differs from this default.
  int DISKORA_WAIT_MINUTES = 10;
  // The local TCP port of the operator page (bound to 127.0.0.1 only); 0 switches the
  // page off. Written only when it differs from this default.
  int OPERATOR_PAGE_PORT = 8087;
  // FTP over TLS: "off" (plain FTP), "try" (TLS where the server offers it, plain FTP
  // where it does not) or "require" (nothing goes to a server that refuses TLS). Written
  // only when it differs from this default.
  std::string FTP_TLS = "try";

  // Resets every setting to its default, then takes the values of the file at `path`
  // (a missing or unreadable file leaves the defaults). Remembers `path` for write().
  // Answers whether the file could be read. `log`, when given, hears about a NO_UNITS
  // too large to follow.
  bool read(std::string_view path, log::ActivityLog* log = nullptr,
            platform::FileSystem& files = platform::realFileSystem());

  // Replaces the file at configPath whole, readable by its owner only. When that fails,
  // logs "INVALID_HANDLE_VALUE" ("refused link <path>" for a symbolic link) when `log`
  // is given, leaves the old file as it was and answers false.
  bool write(log::ActivityLog* log,
             platform::FileSystem& files = platform::realFileSystem()) const;

  // The whole file text that write() stores.
  std::string fileText() const;

  // The unit number that printing unit `unit` (counting from 1) is treated as.
  int unitAs(int unit) const;

  // The password to log in with: KESTAVO_FTP_PASSWORD when it is set and not empty,
  // otherwise the file's HOST_USER_PASSWORD.
  std::string ftpPassword() const;

  // USE_2_CARDS read as usesTwoCards() reads it.
  bool twoCards() const { return usesTwoCards(USE_2_CARDS); }

  // FTP_TLS as the FTP client takes it (see ftpTlsFrom).
  platform::FtpTls ftpTls() const;
};

// "off", "try" and "require" in any letter case; empty text is the default "try". Any
// other text asks for TLS without fallback: a mistyped setting must not send a password
// in the clear.
platform::FtpTls ftpTlsFrom(std::string_view text);

// What start-up logs about the settings file itself, or empty text: "refused link
// <path>" when it is a symbolic link (it was not read), a warning naming the file when
// it holds a password that other users may read. Never holds a setting's value.
std::string settingsFileWarning(const Configuration& configuration,
                                platform::FileSystem& files = platform::realFileSystem());

// KESTAVO_FTP_PASSWORD when set and not empty, otherwise `fileValue`.
std::string ftpPasswordPreferringEnvironment(std::string_view fileValue);

// Whether KESTAVO_FTP_PASSWORD is set and not empty, so that the file's password is not
// the one sent.
bool ftpPasswordFromEnvironment();

}  // namespace kestavo::config

#endif  // KESTAVO_CONFIG_CONFIGURATION_H_
