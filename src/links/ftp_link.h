// The FTP server of a console: Start checks the login, a send puts the job's files into
// the server's receive folder, and the command cycle collects the console's
// "inkkeys.xml" from the server's send folder.
//
// The link is open from Start to Stop. It holds no connection of its own between
// transfers that matters: each transfer reaches the server anew when the last connection
// is gone, so a server that restarts, or that was down at Start, is used again as soon as
// it answers. A transfer that fails says why in the log; the password never appears in
// the log, on the console output or in any error text.
//
// Runs on the main loop's thread only.
#ifndef KESTAVO_LINKS_FTP_LINK_H_
#define KESTAVO_LINKS_FTP_LINK_H_

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "links/link_state.h"
#include "links/press_link.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/ftp_client.h"

namespace kestavo::links {

// The server's name and port as written in HOST_ADDRESS: "ftp.example", "ftp.example:2121",
// "10.0.0.5", "[fd00::5]:2121". Without a port the standard one (21) is used. Empty when
// the address holds no host or a port that is not a number from 1 to 65535.
// Said in the log and on the page when "try" found no TLS: the console's server does not
// offer it, which is common and the reason "try" is the default, but whoever listens on
// the press network has the password.
inline constexpr char kFtpPasswordInClear[] =
    "the FTP server does not offer TLS; the password was sent in clear";

struct FtpAddress {
  std::string host;
  int port = 21;
};
std::optional<FtpAddress> parseFtpAddress(std::string_view address);

// The components of a configured server folder ("\in\press 1", "out/", "/"), which may
// be written with either separator; empty components are dropped, so the folder is taken
// from the login folder.
std::vector<std::string> remoteFolderComponents(std::string_view folder);

// The entry of a folder listing that is the console's "inkkeys.xml", in whatever letter
// case the server spells it; null when there is none.
const std::string* inkKeysEntry(const std::vector<std::string>& names);

struct FtpSettings {
  std::string address;     // HOST_ADDRESS
  std::string user;        // HOST_USER_NAME
  std::string password;    // KESTAVO_FTP_PASSWORD, else HOST_USER_PASSWORD
  std::string sendFolder;  // PATH_TOFTP: receives the uploads
  std::string readbackFolder;  // PATH_FROMFTP: holds the console's "inkkeys.xml"
  platform::FtpTls tls = platform::FtpTls::kTry;  // FTP_TLS
};

struct FtpLinkContext {
  log::ActivityLog& log;
  platform::Clock& clock;
  platform::FileSystem& files;
  // Read at each connection, so changed settings take effect at the next Start.
  std::function<FtpSettings()> settings;
  // The console output: "ERROR!  <reason>" lines of a failed login.
  std::function<void(std::string_view)> consoleOutput;
  std::chrono::milliseconds connectTimeout{5000};
  // A transfer that moves nothing for this long is given up and logged as "ftp upload
  // stalled: no data for N s" (or download); the pass of the cycle goes on.
  std::chrono::milliseconds stallTimeout{5000};
  // Where the link reports whether the server takes the login and answers ("connected",
  // "Not connected"); none in tests that do not look.
  LinkState* linkState = nullptr;
};

class FtpLink : public PressLink {
 public:
  // After the server could not be reached for a readback, the readback waits this long
  // before it tries again, so that an unreachable server does not hold every tick of the
  // cycle for the connect time-out.
  static constexpr std::chrono::seconds kReadbackRetryPause{15};

  explicit FtpLink(FtpLinkContext context);
  ~FtpLink() override;

  // Opens the link and checks the login; answers whether the server took it. On failure
  // the reason goes to the console output ("ERROR!  ...") and to the log, and the link
  // stays open, so that the transfers try again.
  bool open() override;
  void close() override;
  bool isOpen() const override { return open_; }
  // kFtpPasswordInClear once a login with "try" went to a server without TLS.
  std::string warning() const override;

  // Uploads every file of `localFolder` (not its sub-folders or links) into the send
  // folder under its own name. True when every one arrived. After an upload that
  // stalled, the others are not tried in this call.
  bool putFolder(const std::string& localFolder);
  // Uploads one file into the send folder as `remoteName`.
  bool putFile(const std::string& localPath, const std::string& remoteName);

  enum class Fetch { kFetched, kNone, kFailed };
  // When the readback folder holds "inkkeys.xml" in any letter case: stores it at
  // `localPath` and, once it is complete there, removes it from the server.
  Fetch fetchInkKeys(const std::string& localPath);

 private:
  // The session for the current settings; null (with the reason logged) when the
  // address cannot be used.
  platform::FtpClient* session();
  bool upload(const std::string& localPath, const std::string& remoteName);
  // `text` with the password blotted out, should a server have echoed it.
  std::string withoutPassword(std::string text) const;
  // The server answered, or could not be reached at all.
  void reportServer(bool answers);
  // Logs once per Start that a login with "try" went without TLS.
  void tellIfPasswordWentInClear();

  FtpLinkContext context_;
  bool open_ = false;
  std::string sessionPassword_;
  std::unique_ptr<platform::FtpClient> session_;
  std::vector<std::string> sendFolder_;
  std::vector<std::string> readbackFolder_;
  bool readbackFailing_ = false;
  platform::FtpTls tls_ = platform::FtpTls::kTry;
  bool passwordWentInClear_ = false;
  // The last incomplete readback told, so that each is told once.
  std::string toldIncomplete_;
  std::chrono::steady_clock::time_point readbackRetryAt_{};
};

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_FTP_LINK_H_
