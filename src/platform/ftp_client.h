// The FTP client through which press files reach a console's FTP server, over the
// system's internet client: libcurl on Linux, WinINet on Windows.
//
// Transfers are binary and in active mode (the server opens the data connection back to
// us). Each call uses the session's connection when it is still alive and opens a new one
// otherwise, so a server that went away and came back is simply reached again. Every
// step has a time-out: a server that cannot be reached, that never opens the data
// connection, or that stops moving bytes or answering mid-transfer, holds the caller for
// a bounded time only.
//
// The login goes to the client library apart from the address, and the URLs it builds
// carry no credentials, so no error text of this client can hold the password. Whether
// the session asks for TLS, and whether a server that refuses it is used in the clear, is
// the server's FtpTls setting. WinINet speaks no FTP over TLS: on Windows kTry is plain
// FTP and kRequire sends nothing.
#ifndef KESTAVO_PLATFORM_FTP_CLIENT_H_
#define KESTAVO_PLATFORM_FTP_CLIENT_H_

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestavo::platform {

// In rising order of protection for the password: compared to tell a lowering.
enum class FtpTls {
  kOff,      // plain FTP
  kTry,      // TLS where the server offers it, plain FTP where it does not
  kRequire,  // TLS or nothing: a server that refuses it gets no login and no file
};

struct FtpServer {
  std::string host;  // name, IPv4 address or bracketed IPv6 address
  int port = 21;
  std::string user;
  std::string password;
  FtpTls tls = FtpTls::kTry;
  std::chrono::milliseconds connectTimeout{5000};
  // How long a transfer may move no byte, the server may leave a command unanswered, or
  // may take to open an active-mode data connection, before the call is given up. A
  // console's server on the press network answers within a second; a few seconds of
  // nothing is a server that hangs, and every pass of the cycle waits that long.
  std::chrono::milliseconds stallTimeout{5000};
};

// The names of a folder listing as the server sent it: one name a line (LF or CRLF), a
// folder in front of a name dropped, no empty lines, "." or "..".
std::vector<std::string> ftpListingNames(std::string_view listing);

// Remote paths are relative to the login folder; their components are joined with "/".
class FtpClient {
 public:
  // Downloads larger than this are refused (ink-key files are a few kilobytes).
  static constexpr std::size_t kMaxDownloadBytes = 64u << 20;

  explicit FtpClient(FtpServer server);
  ~FtpClient();
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  // Each call answers false with the reason in `error` (when given) on failure.
  bool login(std::string* error);
  bool put(const std::vector<std::string>& remotePath, std::string_view bytes,
           std::string* error);
  // The names in the folder (no "." or ".."), as the server spells them.
  bool listNames(const std::vector<std::string>& remoteFolder, std::vector<std::string>* names,
                 std::string* error);
  bool get(const std::vector<std::string>& remotePath, std::string* bytes, std::string* error);
  bool remove(const std::vector<std::string>& remotePath, std::string* error);

  // Closes the connection the session holds, if any.
  void disconnect();

  // Whether the last call failed because the transfer stalled: the server announced it
  // and then moved no byte for the stall time-out (the error then reads "no data for
  // N s").
  bool lastCallStalled() const { return stalled_; }
  // Whether the last call failed because the server could not be reached or refused the
  // login: no connection to it to speak of, as opposed to a transfer that went wrong.
  bool lastCallUnreachable() const { return unreachable_; }
  // Whether a login of this client has sent the password without TLS: to a server that
  // did not offer it (kTry), or with TLS off. WinINet never speaks TLS.
  bool passwordSentInClear() const { return passwordSentInClear_; }

  // One call as the system's client library makes it; each system's file defines it.
  struct Request;

 private:
  bool perform(Request& request, std::string* error);
  // Answers the client library's result code; `reused` tells whether a cached connection
  // was used.
  int performOnce(Request& request, bool freshConnection, bool* reused, std::string* error);
  bool url(const std::vector<std::string>& path, bool folder, std::string* text,
           std::string* error) const;

  FtpServer server_;
  void* session_ = nullptr;  // the client library's session, kept between calls
  bool stalled_ = false;
  bool unreachable_ = false;
  bool passwordSentInClear_ = false;
};

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_FTP_CLIENT_H_
