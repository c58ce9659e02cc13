#include "web/operator_server.h"

#include <microhttpd.h>

#include <string>
#include <utility>

#include "platform/loopback_address.h"
#include "web/request_text.h"

namespace kestavo::web {
namespace {

// The request target is copied out of the connection's memory (the library rewrites it
// there); a longer one is refused, so the copy and the connection together stay within
// kConnectionBytes.
constexpr std::size_t kMaxTargetBytes = 8 * 1024;
constexpr std::size_t kLibraryBytes = OperatorServer::kConnectionBytes - kMaxTargetBytes;

constexpr std::pair<const char*, const char*> kSafetyHeaders[] = {
    {"Cache-Control", "no-store"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
};

// One request while it arrives.
struct Exchange {
  std::string target;
  bool targetTooLong = false;
  bool headSeen = false;
  HeaderLines headers;
  std::string body;
  bool bodyTooLarge = false;
};

Response plainAnswer(int status, std::string body) {
  Response response;
  response.status = status;
  response.contentType = "text/plain; charset=utf-8";
  response.body = std::move(body);
  return response;
}

MHD_Result queue(MHD_Connection* connection, const Response& response) {
  MHD_Response* out = MHD_create_response_from_buffer(
      response.body.size(), const_cast<char*>(response.body.data()), MHD_RESPMEM_MUST_COPY);
  if (out == nullptr) return MHD_NO;
  for (const auto& [name, value] : kSafetyHeaders) MHD_add_response_header(out, name, value);
  MHD_add_response_header(out, "Content-Security-Policy", response.securityPolicy.c_str());
  MHD_add_response_header(out, "Content-Type", response.contentType.c_str());
  if (!response.location.empty()) {
    MHD_add_response_header(out, "Location", response.location.c_str());
  }
  const MHD_Result queued =
      MHD_queue_response(connection, static_cast<unsigned>(response.status), out);
  MHD_destroy_response(out);
  return queued;
}

MHD_Result keepHeader(void* lines, MHD_ValueKind, const char* name, const char* value) {
  static_cast<HeaderLines*>(lines)->emplace_back(name, value != nullptr ? value : "");
  return MHD_YES;
}

// Called once the request line has arrived, before the library parses and rewrites it.
void* beginExchange(void*, const char* uri, MHD_Connection*) {
  auto* exchange = new Exchange;
  const std::string_view target(uri);
  if (target.size() > kMaxTargetBytes) {
    exchange->targetTooLong = true;
  } else {
    exchange->target = std::string(target);
  }
  return exchange;
}

void endExchange(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
  delete static_cast<Exchange*>(*state);
  *state = nullptr;
}

}  // namespace

struct OperatorServer::Impl {
  explicit Impl(OperatorHandlers& h) : handlers(h) {}

  static MHD_Result answer(void* self, MHD_Connection* connection, const char*,
                           const char* method, const char*, const char* uploadData,
                           std::size_t* uploadSize, void** state) {
    return static_cast<Impl*>(self)->answer(connection, method, uploadData, uploadSize, state);
  }

  MHD_Result answer(MHD_Connection* connection, const char* method, const char* uploadData,
                    std::size_t* uploadSize, void** state) {
    auto* exchange = static_cast<Exchange*>(*state);
    if (exchange == nullptr) return MHD_NO;
    if (!exchange->headSeen) {
      // The head is complete and nothing of a body has been read yet.
      exchange->headSeen = true;
      if (exchange->targetTooLong) return queue(connection, plainAnswer(414, "address too long"));
      MHD_get_connection_values(connection, MHD_HEADER_KIND, keepHeader, &exchange->headers);
      if (const std::optional<Response> refusal =
              handlers.screen(requestFrom(method, exchange->target, exchange->headers, {}))) {
        return queue(connection, *refusal);
      }
      return MHD_YES;
    }
    if (*uploadSize != 0) {
      if (exchange->body.size() + *uploadSize > kMaxBodyBytes) {
        exchange->bodyTooLarge = true;
        std::string().swap(exchange->body);
      }
      if (!exchange->bodyTooLarge) exchange->body.append(uploadData, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    if (exchange->bodyTooLarge) return queue(connection, plainAnswer(413, "request too large"));
    return queue(connection, handlers.handle(requestFrom(method, exchange->target,
                                                         exchange->headers, exchange->body)));
  }

  OperatorHandlers& handlers;
  MHD_Daemon* daemon = nullptr;
};

OperatorServer::OperatorServer(OperatorHandlers& handlers)
    : impl_(std::make_unique<Impl>(handlers)) {}

OperatorServer::~OperatorServer() { stop(); }

bool OperatorServer::start(int port) {
  // A browser that closes its connection early must not end the whole program. The
  // library sends without the signal where the system lets it.
  platform::ignoreBrokenPipes();
  const platform::LoopbackAddress address(port);
  // One thread of the library's own waits for every connection at once (with the best
  // waiting call the system has), so a slow client holds a connection, never a thread.
  // The listening socket keeps the library's default: the address may be bound again
  // while connections of an ended run linger, but never shared with a second listener
  // (no SO_REUSEPORT), which would take some of this page's requests.
  const unsigned flags = MHD_USE_AUTO | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_ITC;
  impl_->daemon = MHD_start_daemon(
      flags, static_cast<std::uint16_t>(port), nullptr, nullptr, &Impl::answer, impl_.get(),
      MHD_OPTION_SOCK_ADDR, static_cast<const sockaddr*>(address.socketAddress()),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, kLibraryBytes,
      MHD_OPTION_CONNECTION_LIMIT, kMaxConnections,
      MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds,
      MHD_OPTION_STRICT_FOR_CLIENT, 1,
      MHD_OPTION_URI_LOG_CALLBACK, &beginExchange, nullptr,
      MHD_OPTION_NOTIFY_COMPLETED, &endExchange, nullptr,
      MHD_OPTION_END);
  return impl_->daemon != nullptr;
}

void OperatorServer::stop() {
  if (impl_->daemon == nullptr) return;
  MHD_stop_daemon(impl_->daemon);
  impl_->daemon = nullptr;
}

}  // namespace kestavo::web
