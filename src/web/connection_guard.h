// Who keeps a place among the operator page's connections. The server library's time-out
// counts only silence, so a caller without the token who sends a byte of a request head now
// and then could hold a place for ever, and with every place held keep the operator out.
// Here a request head must be whole within a deadline of its own, counted from the moment
// the connection waits for it; and when a new connection finds every place taken, the
// oldest connection that has not shown the access token gives its place up, so a request
// with the token always gets in.
//
// Plain bookkeeping, not thread-safe: the server calls it under one lock and closes what
// it answers.
#ifndef KESTAVO_WEB_CONNECTION_GUARD_H_
#define KESTAVO_WEB_CONNECTION_GUARD_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kestavo::web {

class ConnectionGuard {
 public:
  using Clock = std::chrono::steady_clock;
  using Socket = std::intptr_t;
  // The server library's own handle of a connection; unique while it is open.
  using Connection = const void*;

  ConnectionGuard(std::size_t places, Clock::duration headDeadline);

  // A connection was accepted and now waits for its first head. Answers the sockets to
  // shut so that no more than `places` stay: none while there is room.
  std::vector<Socket> opened(Connection connection, Socket socket, Clock::time_point now);
  // Its request head is whole; `showedToken` when it carried the access token, which
  // keeps the connection's place from then on.
  void headArrived(Connection connection, bool showedToken);
  // Its request was answered; it waits for the next head from `now`.
  void answered(Connection connection, Clock::time_point now);
  void closed(Connection connection);

  // The sockets whose head is late at `now`, each answered once.
  std::vector<Socket> overdue(Clock::time_point now);
  // When the next head falls due; none while no connection waits for one.
  std::optional<Clock::time_point> nextDeadline() const;

 private:
  struct Place {
    std::uint64_t order = 0;  // of acceptance: the oldest has the smallest
    Socket socket = 0;
    std::optional<Clock::time_point> waitingSince;  // none while a head is being answered
    bool showedToken = false;
    bool shutting = false;  // already answered to be shut; gone at closed()
  };

  std::size_t places_;
  Clock::duration headDeadline_;
  std::uint64_t accepted_ = 0;
  std::map<Connection, Place> open_;
};

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_CONNECTION_GUARD_H_
