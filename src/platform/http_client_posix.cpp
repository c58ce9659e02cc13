// The HTTP client over libcurl.
#include "platform/http_client.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "platform/curl_once.h"

namespace kestavo::platform {
namespace {

constexpr std::size_t kMaxAnswerBytes = 16u << 20;

// What the libcurl callbacks need to see of one request.
struct Exchange {
  const HttpRequest* request = nullptr;
  const HttpProgress* progress = nullptr;
  std::string body;
  bool bodyTooLarge = false;
  bool resolving = false;
  bool responseStarted = false;

  void report(const std::string& text) const {
    if (*progress) (*progress)(text);
  }
};

std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t bytes = size * count;
  if (exchange->body.size() + bytes > kMaxAnswerBytes) {
    exchange->bodyTooLarge = true;
    return 0;  // makes libcurl abort the transfer
  }
  exchange->body.append(data, bytes);
  return bytes;
}

std::size_t noteHeader(char*, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  if (!exchange->responseStarted) {
    exchange->responseStarted = true;
    exchange->report("Request sent");
    exchange->report("Response received");
  }
  return size * count;
}

int noteResolverStart(void*, void*, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  exchange->resolving = true;
  exchange->report("Resolving name for " + exchange->request->host);
  return 0;
}

// Opening the socket ourselves lets us tell the stage and keep the socket from leaking
// into programs that this process starts.
curl_socket_t openSocket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* exchange = static_cast<Exchange*>(user);
  if (exchange->resolving) exchange->report("Resolved name for " + exchange->request->host);
  exchange->report("Connecting to socket address");
  const int fd =
      ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  return fd < 0 ? CURL_SOCKET_BAD : fd;
}

int closeSocket(void* user, curl_socket_t fd) {
  auto* exchange = static_cast<Exchange*>(user);
  exchange->report("Closing the connection to the server");
  const int result = ::close(fd);
  exchange->report("Connection to the server closed");
  return result;
}

int noteConnected(void* user, char*, char*, int, int) {
  auto* exchange = static_cast<Exchange*>(user);
  exchange->report("Connected to socket address");
  exchange->report("Sending request...");
  return CURL_PREREQFUNC_OK;
}

std::string urlOf(const HttpRequest& request) {
  std::string host = request.host;
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  std::string object = request.path;
  if (object.empty() || object.front() != '/') object.insert(0, "/");
  if (!request.query.empty()) object += "?" + request.query;
  return "http://" + host + ":" + std::to_string(request.port) + object;
}

curl_slist* headerList() {
  curl_slist* list = nullptr;
  for (const std::string& line : httpHeaderBlock()) list = curl_slist_append(list, line.c_str());
  // An empty "Expect:" only stops libcurl from adding "Expect: 100-continue" to larger
  // bodies, which would make the peer's answer wait for an extra round trip.
  return curl_slist_append(list, "Expect:");
}

std::string hex8(long value) {
  char text[16];
  std::snprintf(text, sizeof text, "%8.8lX", static_cast<unsigned long>(value) & 0xFFFFFFFFul);
  return text;
}

}  // namespace

HttpResponse httpCall(const HttpRequest& request, const HttpProgress& progress) {
  initialiseCurlOnce();
  HttpResponse response;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    response.error = "cannot create an HTTP session";
    return response;
  }
  Exchange exchange;
  exchange.request = &request;
  exchange.progress = &progress;
  char errorText[CURL_ERROR_SIZE] = {};
  curl_slist* headers = headerList();
  const std::string url = urlOf(request);

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  // The peers live on this machine; a proxy from the environment must not step in.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(request.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.transferTimeout.count()));
  if (!request.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
  }
  if (!request.body.empty()) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
  }
  if (request.deleteVerb) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");

  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, noteHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_RESOLVER_START_FUNCTION, noteResolverStart);
  curl_easy_setopt(curl, CURLOPT_RESOLVER_START_DATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openSocket);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, noteConnected);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &exchange);

  const CURLcode result = curl_easy_perform(curl);
  if (result == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    response.ok = true;
  } else if (exchange.bodyTooLarge) {
    response.error = "answer larger than " + std::to_string(kMaxAnswerBytes) + " bytes";
    response.failureCode = static_cast<int>(result);
  } else {
    response.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
    response.failureCode = static_cast<int>(result);
  }
  // Closing the session closes its connection; the close callback still reports.
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);

  if (response.ok) {
    exchange.report("Request complete");
  } else {
    exchange.report("Request complete, dwResult = " + hex8(0) +
                    ", dwError = " + hex8(static_cast<long>(result)));
  }
  // A failed exchange gives no answer, not a part of one.
  if (response.ok) response.body = std::move(exchange.body);
  return response;
}

}  // namespace kestavo::platform
