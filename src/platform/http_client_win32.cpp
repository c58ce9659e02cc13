// The HTTP client over WinINet, the system's own internet client.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>

#include "platform/http_client.h"
#include "platform/utf16_win32.h"

namespace kestavo::platform {
namespace {

using win32::fromUtf16;
using win32::toUtf16;

constexpr std::size_t kMaxAnswerBytes = 16u << 20;

// A WinINet handle that closes itself; closing the request handle ends its connection.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle = nullptr) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_ != nullptr) InternetCloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

// What the status callback needs to see of one request.
struct Exchange {
  const HttpRequest* request = nullptr;
  const HttpProgress* progress = nullptr;
  bool responseReported = false;

  void report(const std::string& text) const {
    if (*progress) (*progress)(text);
  }
};

// WinINet tells each stage of a request through this callback; the texts are the ones
// the Linux client gives for the same stages.
void CALLBACK noteStatus(HINTERNET, DWORD_PTR context, DWORD status, void*, DWORD) {
  auto* exchange = reinterpret_cast<Exchange*>(context);
  if (exchange == nullptr) return;
  switch (status) {
    case INTERNET_STATUS_RESOLVING_NAME:
      exchange->report("Resolving name for " + exchange->request->host);
      break;
    case INTERNET_STATUS_NAME_RESOLVED:
      exchange->report("Resolved name for " + exchange->request->host);
      break;
    case INTERNET_STATUS_CONNECTING_TO_SERVER:
      exchange->report("Connecting to socket address");
      break;
    case INTERNET_STATUS_CONNECTED_TO_SERVER:
      exchange->report("Connected to socket address");
      break;
    case INTERNET_STATUS_SENDING_REQUEST:
      exchange->report("Sending request...");
      break;
    case INTERNET_STATUS_REQUEST_SENT:
      exchange->report("Request sent");
      break;
    case INTERNET_STATUS_RESPONSE_RECEIVED:
      // Said once: WinINet tells it again for every block of the body.
      if (!exchange->responseReported) exchange->report("Response received");
      exchange->responseReported = true;
      break;
    case INTERNET_STATUS_CLOSING_CONNECTION:
      exchange->report("Closing the connection to the server");
      break;
    case INTERNET_STATUS_CONNECTION_CLOSED:
      exchange->report("Connection to the server closed");
      break;
    default:
      break;
  }
}

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    unsigned value = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      value = value << 8 | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      text += k <= count ? kDigits[(value >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return text;
}

std::string objectOf(const HttpRequest& request) {
  std::string object = request.path;
  if (object.empty() || object.front() != '/') object.insert(0, "/");
  if (!request.query.empty()) object += "?" + request.query;
  return object;
}

std::string hex8(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "%8.8lX", value & 0xFFFFFFFFul);
  return text;
}

void setTimeout(HINTERNET handle, DWORD option, std::chrono::milliseconds span) {
  DWORD milliseconds = static_cast<DWORD>(std::max<long long>(1, span.count()));
  InternetSetOptionW(handle, option, &milliseconds, sizeof milliseconds);
}

// The status code and the announced body length of an answer; -1 when none is announced.
bool answerHead(HINTERNET request, long* status, long long* announcedLength) {
  DWORD code = 0;
  DWORD size = sizeof code;
  if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size,
                      nullptr)) {
    return false;
  }
  // A peer that closed without a status line leaves WinINet reading nothing as an answer
  // of the oldest HTTP; that is no answer.
  if (code < 100 || code > 999) {
    SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
    return false;
  }
  *status = static_cast<long>(code);
  wchar_t length[32] = {};
  DWORD lengthSize = sizeof length;
  *announcedLength = HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, length, &lengthSize,
                                    nullptr)
                         ? std::wcstoll(length, nullptr, 10)
                         : -1;
  return true;
}

}  // namespace

HttpResponse httpCall(const HttpRequest& request, const HttpProgress& progress) {
  HttpResponse response;
  Exchange exchange;
  exchange.request = &request;
  exchange.progress = &progress;
  const auto context = reinterpret_cast<DWORD_PTR>(&exchange);
  const auto started = std::chrono::steady_clock::now();
  DWORD failure = 0;
  std::string failureText;
  std::string body;

  {
    // No agent of WinINet's own: the header block names it. The peers live on this
    // machine; a proxy from the system's settings must not step in.
    InternetHandle session(InternetOpenW(nullptr, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    if (!session) {
      response.error = "cannot create an HTTP session";
      return response;
    }
    InternetSetStatusCallbackW(session.get(), noteStatus);
    setTimeout(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, request.connectTimeout);
    setTimeout(session.get(), INTERNET_OPTION_SEND_TIMEOUT, request.transferTimeout);
    setTimeout(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, request.transferTimeout);
    DWORD noRetries = 0;
    InternetSetOptionW(session.get(), INTERNET_OPTION_CONNECT_RETRIES, &noRetries, sizeof noRetries);

    InternetHandle connection(InternetConnectW(
        session.get(), toUtf16(request.host).c_str(), static_cast<INTERNET_PORT>(request.port),
        nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, context));
    const char* verb = request.deleteVerb ? "DELETE" : request.body.empty() ? "GET" : "POST";
    // A redirect is answered as it stands, as libcurl does: followed, it would carry the
    // Authorization header to wherever the answer points.
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                        INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI |
                        INTERNET_FLAG_NO_AUTH | INTERNET_FLAG_KEEP_CONNECTION |
                        INTERNET_FLAG_NO_AUTO_REDIRECT;
    InternetHandle exchangeHandle(
        connection ? HttpOpenRequestW(connection.get(), toUtf16(verb).c_str(),
                                      toUtf16(objectOf(request)).c_str(), L"HTTP/1.1", nullptr,
                                      nullptr, flags, context)
                   : nullptr);
    if (!exchangeHandle) {
      failure = GetLastError();
    } else {
      // Set on the request too: not every WinINet passes the session's time-outs down.
      setTimeout(exchangeHandle.get(), INTERNET_OPTION_SEND_TIMEOUT, request.transferTimeout);
      setTimeout(exchangeHandle.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, request.transferTimeout);
      // One line at a time, added and never merged, so that the block goes out line for
      // line with its duplicate names.
      std::string headers;
      for (const std::string& line : httpHeaderBlock()) {
        const std::wstring wide = toUtf16(line + "\r\n");
        HttpAddRequestHeadersW(exchangeHandle.get(), wide.c_str(),
                               static_cast<DWORD>(wide.size()), HTTP_ADDREQ_FLAG_ADD);
      }
      if (!request.user.empty()) {
        // Sent with the first request: the peers answer without a challenge.
        const std::wstring line =
            toUtf16("Authorization: Basic " + base64(request.user + ":" + request.password) + "\r\n");
        HttpAddRequestHeadersW(exchangeHandle.get(), line.c_str(), static_cast<DWORD>(line.size()),
                               HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
      }
      const BOOL sent = HttpSendRequestW(
          exchangeHandle.get(), nullptr, 0,
          request.body.empty() ? nullptr : const_cast<char*>(request.body.data()),
          static_cast<DWORD>(request.body.size()));
      long long announced = -1;
      if (!sent || !answerHead(exchangeHandle.get(), &response.status, &announced)) {
        failure = GetLastError();
        if (failure == ERROR_HTTP_INVALID_SERVER_RESPONSE) failureText = "no answer from the server";
        response.status = 0;
      } else {
        char buffer[16384];
        for (;;) {
          const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now() - started);
          if (spent >= request.transferTimeout) {
            failure = ERROR_INTERNET_TIMEOUT;
            break;
          }
          setTimeout(exchangeHandle.get(), INTERNET_OPTION_RECEIVE_TIMEOUT,
                     request.transferTimeout - spent);
          DWORD read = 0;
          if (!InternetReadFile(exchangeHandle.get(), buffer, sizeof buffer, &read)) {
            failure = GetLastError();
            break;
          }
          if (read == 0) break;
          if (body.size() + read > kMaxAnswerBytes) {
            failure = ERROR_INTERNET_DISCONNECTED;
            failureText = "answer larger than " + std::to_string(kMaxAnswerBytes) + " bytes";
            break;
          }
          body.append(buffer, read);
        }
        // WinINet ends a body that the peer cut short as if it were whole.
        if (failure == 0 && announced >= 0 && static_cast<long long>(body.size()) < announced) {
          failure = ERROR_INTERNET_CONNECTION_RESET;
          failureText = "answer ended after " + std::to_string(body.size()) + " of " +
                        std::to_string(announced) + " bytes";
        }
      }
    }
    if (failure != 0) response.status = 0;
    // The handles close here, the connection with them; the callback still reports.
  }

  if (failure == 0) {
    response.ok = true;
    response.body = std::move(body);
    exchange.report("Request complete");
  } else {
    response.failureCode = static_cast<int>(failure);
    response.error = !failureText.empty() ? failureText : win32::errorMessage(failure, L"wininet.dll");
    exchange.report("Request complete, dwResult = " + hex8(0) + ", dwError = " + hex8(failure));
  }
  return response;
}

}  // namespace kestavo::platform
