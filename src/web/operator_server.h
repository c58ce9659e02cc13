// The operator page's HTTP server: 127.0.0.1 only, on a thread of its own. It turns each
// request into a call of OperatorHandlers and nothing else.
#ifndef KESTAVO_WEB_OPERATOR_SERVER_H_
#define KESTAVO_WEB_OPERATOR_SERVER_H_

#include <memory>
#include <thread>

#include "web/handlers.h"

namespace kestavo::web {

class OperatorServer {
 public:
  explicit OperatorServer(OperatorHandlers& handlers);
  ~OperatorServer();
  OperatorServer(const OperatorServer&) = delete;
  OperatorServer& operator=(const OperatorServer&) = delete;

  // Binds 127.0.0.1:`port` and serves from a thread of its own; false when the port
  // cannot be bound (in use, not allowed).
  bool start(int port);
  // Ends serving; requests being answered are finished first. Safe to call twice.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
};

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_OPERATOR_SERVER_H_
