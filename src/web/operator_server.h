// The operator page's HTTP server: 127.0.0.1 only, served by one thread of the server
// library's own. It turns each request into a call of OperatorHandlers and nothing else.
//
// What a caller without the token can make it spend is bounded: a connection holds at most
// kConnectionBytes however much it sends, at most kMaxConnections are open at once, one
// that sends nothing for kIdleSeconds is closed, and a refused request is answered as soon
// as its head has arrived, before any body is read. Slow clients cost no thread: the one
// thread waits for all connections at once. Nor can such a caller keep the operator out: a
// request head that is not whole kHeadDeadline after its connection began to wait for it
// ends the connection, and a connection that finds every place taken gets the place of the
// oldest one that has not shown the token (ConnectionGuard).
#ifndef KESTAVO_WEB_OPERATOR_SERVER_H_
#define KESTAVO_WEB_OPERATOR_SERVER_H_

#include <chrono>
#include <cstddef>
#include <memory>

#include "web/handlers.h"

namespace kestavo::web {

class OperatorServer {
 public:
  static constexpr std::size_t kConnectionBytes = 64 * 1024;
  static constexpr unsigned kMaxConnections = 64;
  static constexpr unsigned kIdleSeconds = 10;
  // A browser sends its whole head at once; a few seconds leave room for a loaded machine.
  static constexpr std::chrono::milliseconds kHeadDeadline{4000};
  // Far above any settings form; a larger body of a caller with the token gets 413.
  static constexpr std::size_t kMaxBodyBytes = 256 * 1024;

  // `headDeadline` other than kHeadDeadline for tests only.
  explicit OperatorServer(OperatorHandlers& handlers,
                          std::chrono::milliseconds headDeadline = kHeadDeadline);
  ~OperatorServer();
  OperatorServer(const OperatorServer&) = delete;
  OperatorServer& operator=(const OperatorServer&) = delete;

  // Binds 127.0.0.1:`port` and serves from a thread of its own; false when the port
  // cannot be bound (in use, not allowed).
  bool start(int port);
  // Ends serving and closes every connection, whatever the clients do; waits for a
  // handler that is running to return. Safe to call twice.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_OPERATOR_SERVER_H_
