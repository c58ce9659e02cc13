// The FTP client over libcurl.
#include "platform/ftp_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/curl_once.h"

namespace kestavo::platform {
namespace {

long wholeSeconds(std::chrono::milliseconds span) {
  return std::max<long>(1, static_cast<long>((span.count() + 999) / 1000));
}

// A name that would end an FTP command line early could smuggle a second command in.
bool safeComponent(const std::string& component) {
  return component.find_first_of("\r\n") == std::string::npos;
}

// The failures after which a connection taken from the session's cache may simply have
// been closed by the server in the meantime.
bool mayBeStaleConnection(CURLcode code) {
  switch (code) {
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_PARTIAL_FILE:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
      return true;
    default:
      return false;
  }
}

// In active mode libcurl sets up a listening socket for the data connection, which has
// no peer yet; describing it fails and leaves this text in the error buffer, where the
// first text of a transfer stays whatever failed afterwards. It is never the cause.
bool describesTheListeningSocket(const std::string& text) {
  return text.find("inet_ntop() failed") != std::string::npos;
}

long sslLevel(FtpTls tls) {
  switch (tls) {
    case FtpTls::kOff:
      return CURLUSESSL_NONE;
    case FtpTls::kTry:
      return CURLUSESSL_TRY;
    case FtpTls::kRequire:
      break;
  }
  return CURLUSESSL_ALL;
}

}  // namespace

struct FtpClient::Request {
  enum class Kind { kLogin, kPut, kList, kGet, kRemove };
  Kind kind = Kind::kLogin;
  std::string url;
  std::string_view upload;  // what kPut sends
  std::size_t uploaded = 0;
  std::string received;     // what kList and kGet brought
  bool tooLarge = false;
  std::string command;      // what kRemove sends
  // The control connection as libcurl's commands and the server's replies show it: TLS
  // begins with a positive reply to AUTH, and each new connection asks again.
  bool authAsked = false;
  bool tlsOn = false;
  bool passwordInClear = false;

  static int watch(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    auto* request = static_cast<Request*>(user);
    const std::string_view text(data, size);
    if (type == CURLINFO_HEADER_OUT && text.starts_with("AUTH ")) {
      request->authAsked = true;
      request->tlsOn = false;
    } else if (type == CURLINFO_HEADER_OUT && text.starts_with("PASS ")) {
      if (!request->tlsOn) request->passwordInClear = true;
    } else if (type == CURLINFO_HEADER_IN && request->authAsked &&
               (text.starts_with("234") || text.starts_with("334"))) {
      request->tlsOn = true;
      request->authAsked = false;
    } else if (type == CURLINFO_HEADER_IN && request->authAsked) {
      request->authAsked = false;
    }
    return 0;
  }

  static std::size_t read(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<Request*>(user);
    const std::size_t bytes =
        std::min(size * count, request->upload.size() - request->uploaded);
    std::copy_n(request->upload.data() + request->uploaded, bytes, buffer);
    request->uploaded += bytes;
    return bytes;
  }
  static std::size_t write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<Request*>(user);
    const std::size_t bytes = size * count;
    if (request->received.size() + bytes > kMaxDownloadBytes) {
      request->tooLarge = true;
      return 0;  // makes libcurl abort the transfer
    }
    request->received.append(data, bytes);
    return bytes;
  }
};

FtpClient::FtpClient(FtpServer server) : server_(std::move(server)) { initialiseCurlOnce(); }

FtpClient::~FtpClient() { disconnect(); }

void FtpClient::disconnect() {
  if (session_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(session_));
  session_ = nullptr;
}

bool FtpClient::url(const std::vector<std::string>& path, bool folder, std::string* text,
                    std::string* error) const {
  *text = "ftp://" + server_.host + ":" + std::to_string(server_.port) + "/";
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i].empty() || !safeComponent(path[i])) {
      if (error) *error = "unusable remote name";
      return false;
    }
    char* escaped = curl_easy_escape(nullptr, path[i].data(), static_cast<int>(path[i].size()));
    if (escaped == nullptr) {
      if (error) *error = "out of memory";
      return false;
    }
    *text += escaped;
    curl_free(escaped);
    if (i + 1 < path.size() || folder) *text += "/";
  }
  return true;
}

bool FtpClient::login(std::string* error) {
  Request request;
  request.kind = Request::Kind::kLogin;
  return url({}, true, &request.url, error) && perform(request, error);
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
  *names = ftpListingNames(request.received);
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
  std::string checked;
  if (remotePath.empty() || !url(remotePath, false, &checked, error)) return false;
  // The command goes once the session stands in the file's folder, which a connection
  // reused from an earlier call may not have been in.
  const std::vector<std::string> folder(remotePath.begin(), remotePath.end() - 1);
  if (!url(folder, true, &request.url, error)) return false;
  request.command = "DELE " + remotePath.back();
  return perform(request, error);
}

bool FtpClient::perform(Request& request, std::string* error) {
  stalled_ = false;
  unreachable_ = false;
  bool reused = false;
  auto code = static_cast<CURLcode>(performOnce(request, false, &reused, error));
  // A cached connection that the server closed meanwhile fails once; a new one decides.
  if (code != CURLE_OK && reused && mayBeStaleConnection(code)) {
    request.uploaded = 0;
    request.received.clear();
    code = static_cast<CURLcode>(performOnce(request, true, &reused, error));
  }
  return code == CURLE_OK;
}

int FtpClient::performOnce(Request& request, bool freshConnection, bool* reused,
                           std::string* error) {
  if (session_ == nullptr) session_ = curl_easy_init();
  CURL* curl = static_cast<CURL*>(session_);
  if (curl == nullptr) {
    if (error) *error = "no FTP session";
    return CURLE_FAILED_INIT;
  }
  curl_easy_reset(curl);
  char message[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl, CURLOPT_USERNAME, server_.user.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, server_.password.c_str());
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(sslLevel(server_.tls)));
  curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");  // active mode
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(server_.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(server_.stallTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, wholeSeconds(server_.stallTimeout));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, wholeSeconds(server_.stallTimeout));
  if (freshConnection) curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
  // Only to see whether the login goes out under TLS; nothing is printed.
  curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Request::watch);
  curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &request);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);

  curl_slist* commands = nullptr;
  switch (request.kind) {
    case Request::Kind::kLogin:
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
      break;
    case Request::Kind::kPut:
      curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Request::read);
      curl_easy_setopt(curl, CURLOPT_READDATA, &request);
      curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE,
                       static_cast<curl_off_t>(request.upload.size()));
      break;
    case Request::Kind::kList:
      curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 1L);
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Request::write);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &request);
      break;
    case Request::Kind::kGet:
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Request::write);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &request);
      break;
    case Request::Kind::kRemove:
      commands = curl_slist_append(commands, request.command.c_str());
      curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands);
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
      break;
  }

  const CURLcode code = curl_easy_perform(curl);
  if (request.passwordInClear) passwordSentInClear_ = true;
  long newConnections = 0;
  curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &newConnections);
  *reused = newConnections == 0;
  // Timed out after the commands leading up to the transfer had been answered: the
  // server announced the transfer and then sent or took nothing (or never connected
  // back for it). A time-out before that is the connection's or the login's.
  curl_off_t beforeTransfer = 0;
  curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &beforeTransfer);
  stalled_ = code == CURLE_FTP_ACCEPT_TIMEOUT ||
             (code == CURLE_OPERATION_TIMEDOUT && beforeTransfer > 0);
  unreachable_ = code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT ||
                 code == CURLE_LOGIN_DENIED ||
                 (code == CURLE_OPERATION_TIMEDOUT && beforeTransfer == 0);
  curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_slist_free_all(commands);
  if (code != CURLE_OK && error != nullptr) {
    if (request.tooLarge) {
      *error = "file larger than " + std::to_string(kMaxDownloadBytes) + " bytes";
    } else if (stalled_) {
      *error = "no data for " + std::to_string(wholeSeconds(server_.stallTimeout)) + " s";
    } else if (code == CURLE_USE_SSL_FAILED) {
      *error = "the server refused TLS, which this session requires; nothing was sent";
    } else {
      const std::string text(message);
      *error = text.empty() || describesTheListeningSocket(text)
                   ? std::string(curl_easy_strerror(code))
                   : text;
      while (!error->empty() && (error->back() == '\n' || error->back() == '\r')) {
        error->pop_back();
      }
    }
  }
  return code;
}

}  // namespace kestavo::platform
