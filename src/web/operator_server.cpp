#include "web/operator_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <string>

namespace kestavo::web {
namespace {

constexpr char kLocalAddress[] = "127.0.0.1";
// Far above any settings form; bounds what a request can make the server hold.
constexpr std::size_t kMaxRequestBytes = 256 * 1024;

const httplib::Headers& safetyHeaders() {
  static const httplib::Headers kHeaders = {
      {"Cache-Control", "no-store"},
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Referrer-Policy", "no-referrer"},
      {"Content-Security-Policy",
       "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
       "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'"},
  };
  return kHeaders;
}

Request requestFrom(const httplib::Request& in) {
  Request request;
  request.method = in.method;
  request.path = in.path;
  if (in.method == "GET" && in.has_param("token")) request.queryToken = in.get_param_value("token");
  request.cookieHeader = in.get_header_value("Cookie");
  request.tokenHeader = in.get_header_value("X-Kestavo-Token");
  if (in.method == "POST" &&
      in.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
    httplib::Params fields;
    httplib::detail::parse_query_text(in.body, fields);
    for (const auto& [name, value] : fields) request.form[name] = value;
  }
  return request;
}

}  // namespace

struct OperatorServer::Impl {
  explicit Impl(OperatorHandlers& h) : handlers(h) {}
  OperatorHandlers& handlers;
  httplib::Server server;
};

OperatorServer::OperatorServer(OperatorHandlers& handlers)
    : impl_(std::make_unique<Impl>(handlers)) {
  httplib::Server& server = impl_->server;
  server.set_default_headers(safetyHeaders());
  // The library's own choice, SO_REUSEPORT, would let a second program (another
  // installation on the same port) listen beside this one and take some of its requests.
  server.set_socket_options([](int socket) {
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server.set_payload_max_length(kMaxRequestBytes);
  // A browser's idle connection must not hold the program's end for long.
  server.set_keep_alive_timeout(1);
  const httplib::Server::Handler answer = [this](const httplib::Request& in,
                                                 httplib::Response& out) {
    const Response response = impl_->handlers.handle(requestFrom(in));
    out.status = response.status;
    if (!response.location.empty()) out.set_header("Location", response.location);
    if (!response.setCookie.empty()) out.set_header("Set-Cookie", response.setCookie);
    out.set_content(response.body, response.contentType.c_str());
  };
  server.Get(".*", answer);
  server.Post(".*", answer);
  server.Put(".*", answer);
  server.Delete(".*", answer);
  server.Patch(".*", answer);
  server.Options(".*", answer);
}

OperatorServer::~OperatorServer() { stop(); }

bool OperatorServer::start(int port) {
  // The library writes to its sockets without MSG_NOSIGNAL: a browser that closes its
  // connection early would otherwise end the whole program with SIGPIPE. Nothing in the
  // program wants that signal (started programs get it back as default).
  std::signal(SIGPIPE, SIG_IGN);
  if (!impl_->server.bind_to_port(kLocalAddress, port)) return false;
  thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
  // stop() does nothing to a server that is not listening yet, so it could never end
  // one stopped this early: wait until it listens (it does at once; the bound is a guard).
  for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void OperatorServer::stop() {
  impl_->server.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace kestavo::web
