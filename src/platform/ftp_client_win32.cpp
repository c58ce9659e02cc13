// The FTP client over WinINet, the system's own internet client. The connection handle is
// the session kept between calls; active mode is WinINet's default.
//
// WinINet's time-outs do not bound every wait: a server that announces a transfer ("150")
// and then opens no data connection can hold a call for half a minute or for good, and
// closing a handle from another thread does not always free it. Each attempt therefore
// runs on a thread of its own. The caller waits while bytes move and gives the attempt up
// once nothing moved for the stall bound; a given-up attempt takes its connection with
// it and frees it whenever WinINet lets its thread go.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/ftp_client.h"
#include "platform/utf16_win32.h"

namespace kestavo::platform {
namespace {

using win32::toUtf16;

long wholeSeconds(std::chrono::milliseconds span) {
  return std::max<long>(1, static_cast<long>((span.count() + 999) / 1000));
}

// A name that would end an FTP command line early could smuggle a second command in.
bool safeComponent(const std::string& component) {
  return component.find_first_of("\r\n") == std::string::npos;
}

// The failures after which a connection kept from an earlier call may simply have been
// closed by the server in the meantime.
bool mayBeStaleConnection(DWORD code) {
  switch (code) {
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET:
    case ERROR_FTP_DROPPED:
    case ERROR_INTERNET_INCORRECT_HANDLE_STATE:
    case ERROR_INTERNET_OPERATION_CANCELLED:
      return true;
    default:
      return false;
  }
}

bool isUnreachable(DWORD code) {
  return code == ERROR_INTERNET_NAME_NOT_RESOLVED || code == ERROR_INTERNET_CANNOT_CONNECT ||
         code == ERROR_INTERNET_LOGIN_FAILURE || code == ERROR_INTERNET_INCORRECT_PASSWORD ||
         code == ERROR_INTERNET_INCORRECT_USER_NAME;
}

// The server refused the login, so it was sent.
bool isLoginRefused(DWORD code) {
  return code == ERROR_INTERNET_LOGIN_FAILURE || code == ERROR_INTERNET_INCORRECT_PASSWORD;
}

// The server's last answer on this thread's connection ("226 Transfer complete."), as
// WinINet keeps it; empty when it keeps none.
std::string lastServerAnswer() {
  DWORD serverCode = 0;
  wchar_t answer[1024] = {};
  DWORD length = 1024;
  if (!InternetGetLastResponseInfoW(&serverCode, answer, &length) || length == 0) return {};
  std::string text = win32::fromUtf16(std::wstring_view(answer, std::min<DWORD>(length, 1023)));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The first digit of an answer's final line, which holds the verdict of a multi-line
// answer; '\0' for no answer.
char verdictOf(const std::string& answer) {
  if (answer.empty()) return '\0';
  const std::size_t line = answer.find_last_of('\n');
  return line == std::string::npos ? answer[0] : answer[line + 1];
}

// The system's text for a WinINet failure; for a refusal by the server, the server's own
// answer, which WinINet keeps apart.
std::string failureText(DWORD code) {
  if (code == ERROR_INTERNET_EXTENDED_ERROR) {
    if (std::string answer = lastServerAnswer(); !answer.empty()) return answer;
  }
  return win32::errorMessage(code, L"wininet.dll");
}

void setTimeout(HINTERNET handle, DWORD option, std::chrono::milliseconds span) {
  DWORD milliseconds = static_cast<DWORD>(std::max<long long>(1, span.count()));
  InternetSetOptionW(handle, option, &milliseconds, sizeof milliseconds);
}

// The WinINet handles of a session: the internet session and the connection to the server.
struct Session {
  HINTERNET internet = nullptr;
  HINTERNET connection = nullptr;
  ~Session() {
    if (connection != nullptr) InternetCloseHandle(connection);
    if (internet != nullptr) InternetCloseHandle(internet);
  }
};

}  // namespace

struct FtpClient::Request {
  enum class Kind { kLogin, kPut, kList, kGet, kRemove };
  Kind kind = Kind::kLogin;
  std::string url;              // the remote path, components joined with "/"
  std::string_view upload;      // what kPut sends
  std::string received;         // what kGet brought
  std::vector<std::string> names;  // what kList brought
  bool tooLarge = false;
  bool transferStarted = false;  // the server took the command that opens the data
};

namespace {

// One attempt at a request, shared by the caller and the thread that makes it.
struct Attempt {
  FtpServer server;
  FtpClient::Request request;
  std::string upload;            // the attempt's own copy of what kPut sends
  Session* session = nullptr;    // the kept connection, or a new one
  DWORD code = 0;
  bool connecting = false;       // the failure came while connecting or logging in
  bool passwordSent = false;     // a login went to the server, in the clear as all of WinINet's
  std::string failure;           // the system's text, read on the attempt's thread

  std::mutex mutex;
  std::condition_variable changed;
  std::chrono::steady_clock::time_point deadline;
  bool done = false;
  bool abandoned = false;

  // Bytes moved or an answer came: the attempt has another stall bound.
  void progress() {
    std::lock_guard<std::mutex> lock(mutex);
    deadline = std::chrono::steady_clock::now() + stallBound();
  }

  // A grace on top of the server's stall time-out, so that WinINet's own time-outs, which
  // give the precise error, come first wherever they work.
  std::chrono::milliseconds stallBound() const {
    return server.stallTimeout + server.stallTimeout / 2 + std::chrono::milliseconds(250);
  }

  void dropSession() {
    delete session;
    session = nullptr;
  }
};

void runAttempt(Attempt& attempt);

}  // namespace

FtpClient::FtpClient(FtpServer server) : server_(std::move(server)) {}

FtpClient::~FtpClient() { disconnect(); }

void FtpClient::disconnect() {
  delete static_cast<Session*>(session_);
  session_ = nullptr;
}

bool FtpClient::url(const std::vector<std::string>& path, bool folder, std::string* text,
                    std::string* error) const {
  text->clear();
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i].empty() || !safeComponent(path[i])) {
      if (error) *error = "unusable remote name";
      return false;
    }
    *text += path[i];
    if (i + 1 < path.size() || (folder && !text->empty())) *text += "/";
  }
  return true;
}

bool FtpClient::login(std::string* error) {
  Request request;
  request.kind = Request::Kind::kLogin;
  return perform(request, error);
}

bool FtpClient::put(const std::vector<std::string>& remotePath, std::string_view bytes,
                    std::string* error) {
  Request request;
  request.kind = Request::Kind::kPut;
  request.upload = bytes;
  return !remotePath.empty() && url(remotePath, false, &request.url, error) &&
         perform(request, error);
}

bool FtpClient::listNames(const std::vector<std::string>& remoteFolder,
                          std::vector<std::string>* names, std::string* error) {
  Request request;
  request.kind = Request::Kind::kList;
  if (!url(remoteFolder, true, &request.url, error) || !perform(request, error)) return false;
  *names = std::move(request.names);
  return true;
}

bool FtpClient::get(const std::vector<std::string>& remotePath, std::string* bytes,
                    std::string* error) {
  Request request;
  request.kind = Request::Kind::kGet;
  if (remotePath.empty() || !url(remotePath, false, &request.url, error) ||
      !perform(request, error)) {
    return false;
  }
  *bytes = std::move(request.received);
  return true;
}

bool FtpClient::remove(const std::vector<std::string>& remotePath, std::string* error) {
  Request request;
  request.kind = Request::Kind::kRemove;
  return !remotePath.empty() && url(remotePath, false, &request.url, error) &&
         perform(request, error);
}

bool FtpClient::perform(Request& request, std::string* error) {
  stalled_ = false;
  unreachable_ = false;
  if (server_.tls == FtpTls::kRequire) {
    if (error) *error = "FTP over TLS is not available on this system, and this session requires it; nothing was sent";
    return false;
  }
  bool reused = false;
  DWORD code = static_cast<DWORD>(performOnce(request, false, &reused, error));
  // A kept connection that the server closed meanwhile fails once; a new one decides.
  if (code != 0 && reused && mayBeStaleConnection(code)) {
    request.received.clear();
    request.names.clear();
    code = static_cast<DWORD>(performOnce(request, true, &reused, error));
  }
  return code == 0;
}

int FtpClient::performOnce(Request& request, bool freshConnection, bool* reused,
                           std::string* error) {
  if (freshConnection) disconnect();
  *reused = session_ != nullptr;
  auto attempt = std::make_shared<Attempt>();
  attempt->server = server_;
  attempt->request = request;
  attempt->upload = std::string(request.upload);
  attempt->request.upload = attempt->upload;
  attempt->session = static_cast<Session*>(session_);
  session_ = nullptr;
  attempt->deadline = std::chrono::steady_clock::now() + server_.connectTimeout +
                      attempt->stallBound();

  std::thread worker([attempt] {
    runAttempt(*attempt);
    Session* leftOver = nullptr;
    {
      std::lock_guard<std::mutex> lock(attempt->mutex);
      attempt->done = true;
      if (attempt->abandoned) std::swap(leftOver, attempt->session);
    }
    attempt->changed.notify_all();
    delete leftOver;
  });

  std::unique_lock<std::mutex> lock(attempt->mutex);
  while (!attempt->done && std::chrono::steady_clock::now() < attempt->deadline) {
    attempt->changed.wait_until(lock, attempt->deadline);
  }
  DWORD code = ERROR_INTERNET_TIMEOUT;
  bool connecting = false;
  std::string failure = "no answer for " + std::to_string(wholeSeconds(server_.stallTimeout)) + " s";
  if (!attempt->done) {
    // Given up: the thread keeps the attempt and its connection until WinINet lets it go.
    // A transfer given up is a stalled one.
    attempt->abandoned = true;
    lock.unlock();
    worker.detach();
    request.transferStarted = request.kind != Request::Kind::kLogin &&
                              request.kind != Request::Kind::kRemove;
  } else {
    lock.unlock();
    worker.join();
    session_ = attempt->session;
    request.received = std::move(attempt->request.received);
    request.names = std::move(attempt->request.names);
    request.tooLarge = attempt->request.tooLarge;
    request.transferStarted = attempt->request.transferStarted;
    code = attempt->code;
    connecting = attempt->connecting;
    if (attempt->passwordSent) passwordSentInClear_ = true;
    failure = std::move(attempt->failure);
  }

  stalled_ = code == ERROR_INTERNET_TIMEOUT && request.transferStarted;
  unreachable_ = isUnreachable(code) || (code == ERROR_INTERNET_TIMEOUT && connecting);
  if (code != 0 && error != nullptr) {
    if (request.tooLarge) {
      *error = "file larger than " + std::to_string(kMaxDownloadBytes) + " bytes";
    } else if (stalled_) {
      *error = "no data for " + std::to_string(wholeSeconds(server_.stallTimeout)) + " s";
    } else {
      *error = failure;
    }
  }
  return static_cast<int>(code);
}

namespace {

// Makes the attempt on the calling thread, connecting first when it has no connection.
void runAttempt(Attempt& attempt) {
  FtpClient::Request& request = attempt.request;
  const FtpServer& server = attempt.server;
  DWORD code = 0;
  if (attempt.session == nullptr) {
    auto session = std::make_unique<Session>();
    session->internet = InternetOpenW(L"Kestavo", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (session->internet != nullptr) {
      setTimeout(session->internet, INTERNET_OPTION_CONNECT_TIMEOUT, server.connectTimeout);
      for (DWORD option : {INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT,
                           INTERNET_OPTION_DATA_SEND_TIMEOUT, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT}) {
        setTimeout(session->internet, option, server.stallTimeout);
      }
      // No INTERNET_FLAG_PASSIVE: the server opens the data connection back to us.
      session->connection = InternetConnectW(
          session->internet, toUtf16(server.host).c_str(), static_cast<INTERNET_PORT>(server.port),
          toUtf16(server.user).c_str(), toUtf16(server.password).c_str(), INTERNET_SERVICE_FTP, 0, 0);
    }
    if (session->connection == nullptr) {
      code = GetLastError();
      attempt.connecting = true;
      attempt.passwordSent = isLoginRefused(code);
    } else {
      attempt.passwordSent = true;
      attempt.session = session.release();
      attempt.progress();
    }
  }

  if (code == 0) {
    HINTERNET connection = attempt.session->connection;
    const std::wstring path = toUtf16(request.url);
    switch (request.kind) {
      case FtpClient::Request::Kind::kLogin:
        break;
      case FtpClient::Request::Kind::kRemove:
        if (!FtpDeleteFileW(connection, path.c_str())) code = GetLastError();
        break;
      case FtpClient::Request::Kind::kList: {
        WIN32_FIND_DATAW entry{};
        const std::wstring pattern = path + L"*";
        HINTERNET find = FtpFindFirstFileW(connection, pattern.c_str(), &entry,
                                           INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
        if (find == nullptr) {
          code = GetLastError();
          if (code == ERROR_NO_MORE_FILES) code = 0;  // an empty folder
          break;
        }
        request.transferStarted = true;
        do {
          attempt.progress();
          std::string name = win32::fromUtf16(entry.cFileName);
          if (!name.empty() && name != "." && name != "..") request.names.push_back(std::move(name));
        } while (InternetFindNextFileW(find, &entry));
        if (GetLastError() != ERROR_NO_MORE_FILES) code = GetLastError();
        InternetCloseHandle(find);
        break;
      }
      case FtpClient::Request::Kind::kPut:
      case FtpClient::Request::Kind::kGet: {
        const bool put = request.kind == FtpClient::Request::Kind::kPut;
        HINTERNET file = FtpOpenFileW(connection, path.c_str(), put ? GENERIC_WRITE : GENERIC_READ,
                                      FTP_TRANSFER_TYPE_BINARY | INTERNET_FLAG_RELOAD, 0);
        if (file == nullptr) {
          code = GetLastError();
          break;
        }
        request.transferStarted = true;
        if (put) {
          std::size_t sent = 0;
          while (code == 0 && sent < request.upload.size()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(65536, request.upload.size() - sent));
            if (!InternetWriteFile(file, request.upload.data() + sent, chunk, &written) ||
                written == 0) {
              code = GetLastError() != 0 ? GetLastError() : ERROR_INTERNET_CONNECTION_ABORTED;
            }
            sent += written;
            attempt.progress();
          }
        } else {
          char buffer[16384];
          for (;;) {
            DWORD read = 0;
            if (!InternetReadFile(file, buffer, sizeof buffer, &read)) {
              code = GetLastError();
              break;
            }
            if (read == 0) break;
            if (request.received.size() + read > FtpClient::kMaxDownloadBytes) {
              request.tooLarge = true;
              code = ERROR_INTERNET_OPERATION_CANCELLED;
              break;
            }
            request.received.append(buffer, read);
            attempt.progress();
          }
        }
        // Closing the file handle ends the data connection and reads the server's
        // verdict on the transfer.
        if (!InternetCloseHandle(file) && code == 0) code = GetLastError();
        // A close that reports success is not yet the server's word: only a completion
        // answer is. One still at "150" (announced, never finished) is a stalled
        // transfer; wine's WinINet reports those as done.
        if (code == 0) {
          const char verdict = verdictOf(lastServerAnswer());
          if (verdict == '\0' || verdict == '1') {
            code = ERROR_INTERNET_TIMEOUT;
          } else if (verdict != '2') {
            code = ERROR_INTERNET_EXTENDED_ERROR;
          }
        }
        break;
      }
    }
  }

  attempt.code = code;
  if (code != 0) {
    // Read here: WinINet keeps the server's last answer per thread.
    attempt.failure = failureText(code);
    // A connection that failed mid-command is in no state to be kept.
    if (!attempt.connecting && !isUnreachable(code)) attempt.dropSession();
  }
}

}  // namespace

}  // namespace kestavo::platform
