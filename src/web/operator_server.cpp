#include "web/operator_server.h"

#include <microhttpd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/loopback_address.h"
#include "web/connection_guard.h"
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

ConnectionGuard::Socket socketOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  return info != nullptr ? static_cast<ConnectionGuard::Socket>(info->connect_fd) : -1;
}

void shutDown(const std::vector<ConnectionGuard::Socket>& sockets) {
  for (const ConnectionGuard::Socket socket : sockets) {
    if (socket >= 0) platform::shutDownConnection(socket);
  }
}

}  // namespace

struct OperatorServer::Impl {
  Impl(OperatorHandlers& h, std::chrono::milliseconds headDeadline)
      : handlers(h), guard(kMaxConnections, headDeadline) {}

  static void noteConnection(void* self, MHD_Connection* connection, void**,
                             MHD_ConnectionNotificationCode code) {
    auto* impl = static_cast<Impl*>(self);
    // The socket is shut under the lock that closed() takes, which the library calls
    // before it closes the socket: a number of a connection that has gone is never used.
    std::lock_guard lock(impl->guardMutex);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      shutDown(impl->guard.opened(connection, socketOf(connection), std::chrono::steady_clock::now()));
      impl->guardWake.notify_one();
    } else {
      impl->guard.closed(connection);
    }
  }

  static void endExchange(void* self, MHD_Connection* connection, void** state,
                          MHD_RequestTerminationCode) {
    delete static_cast<Exchange*>(*state);
    *state = nullptr;
    auto* impl = static_cast<Impl*>(self);
    std::lock_guard lock(impl->guardMutex);
    impl->guard.answered(connection, std::chrono::steady_clock::now());
    impl->guardWake.notify_one();
  }

  void headArrived(MHD_Connection* connection, bool showedToken) {
    std::lock_guard lock(guardMutex);
    guard.headArrived(connection, showedToken);
  }

  // Ends the connections whose head is late, waking when the next one falls due.
  void watchHeads() {
    std::unique_lock lock(guardMutex);
    while (watching) {
      shutDown(guard.overdue(std::chrono::steady_clock::now()));
      if (const auto next = guard.nextDeadline()) {
        guardWake.wait_until(lock, *next);
      } else {
        guardWake.wait(lock);
      }
    }
  }

  void stopWatching() {
    {
      std::lock_guard lock(guardMutex);
      watching = false;
    }
    guardWake.notify_one();
    if (watcher.joinable()) watcher.join();
  }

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
      if (exchange->targetTooLong) {
        headArrived(connection, false);
        return queue(connection, plainAnswer(414, "address too long"));
      }
      MHD_get_connection_values(connection, MHD_HEADER_KIND, keepHeader, &exchange->headers);
      const std::optional<Response> refusal =
          handlers.screen(requestFrom(method, exchange->target, exchange->headers, {}));
      headArrived(connection, !refusal);
      if (refusal) return queue(connection, *refusal);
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
  std::mutex guardMutex;
  std::condition_variable guardWake;
  ConnectionGuard guard;
  bool watching = false;
  std::thread watcher;
};

OperatorServer::OperatorServer(OperatorHandlers& handlers, std::chrono::milliseconds headDeadline)
    : impl_(std::make_unique<Impl>(handlers, headDeadline)) {}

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
  impl_->watching = true;
  impl_->watcher = std::thread([impl = impl_.get()] { impl->watchHeads(); });
  impl_->daemon = MHD_start_daemon(
      flags, static_cast<std::uint16_t>(port), nullptr, nullptr, &Impl::answer, impl_.get(),
      MHD_OPTION_SOCK_ADDR, static_cast<const sockaddr*>(address.socketAddress()),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, kLibraryBytes,
      // One more than the guard's places, so that a connection beyond them is accepted and
      // can be given the place of one without the token.
      MHD_OPTION_CONNECTION_LIMIT, kMaxConnections + 1,
      MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds,
      MHD_OPTION_STRICT_FOR_CLIENT, 1,
      MHD_OPTION_URI_LOG_CALLBACK, &beginExchange, nullptr,
      MHD_OPTION_NOTIFY_COMPLETED, &Impl::endExchange, impl_.get(),
      MHD_OPTION_NOTIFY_CONNECTION, &Impl::noteConnection, impl_.get(),
      MHD_OPTION_END);
  if (impl_->daemon == nullptr) impl_->stopWatching();
  return impl_->daemon != nullptr;
}

void OperatorServer::stop() {
  impl_->stopWatching();
  if (impl_->daemon == nullptr) return;
  MHD_stop_daemon(impl_->daemon);
  impl_->daemon = nullptr;
}

}  // namespace kestavo::web
