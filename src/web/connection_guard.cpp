/*
 * Tracks the page server's open connections to cap how many stay open and to shut those that wait
 * too long for a request head. The caller reports each event (opened, headArrived, answered,
 * closed) and shuts the sockets that opened and overdue return. A place marked shutting stays in
 * the map, is not counted, and is never returned again until closed removes it. nextDeadline tells
 * the caller when overdue should next be called.
 */
#include "web/connection_guard.h"

namespace kestavo::web {

ConnectionGuard::ConnectionGuard(std::size_t places, Clock::duration headDeadline)
    : places_(places), headDeadline_(headDeadline) {}

std::vector<ConnectionGuard::Socket> ConnectionGuard::opened(Connection connection, Socket socket,
                                                             Clock::time_point now) {
  // An existing entry for the same handle is replaced; each place gets an order one above the
  // last, so a lower order means accepted earlier.
  open_[connection] = Place{++accepted_, socket, now, false, false};
  std::size_t staying = 0;
  for (const auto& [handle, place] : open_) staying += place.shutting ? 0 : 1;
  std::vector<Socket> shut;
  while (staying > places_) {
    // The new connection itself is the youngest without the token, so it goes only when
    // every other place belongs to one that showed it.
    Place* oldest = nullptr;
    for (auto& [handle, place] : open_) {
      if (place.shutting || place.showedToken) continue;
      if (oldest == nullptr || place.order < oldest->order) oldest = &place;
    }
    // Every remaining place showed the token, so more than `places` stay open.
    if (oldest == nullptr) break;
    oldest->shutting = true;
    shut.push_back(oldest->socket);
    --staying;
  }
  return shut;
}

void ConnectionGuard::headArrived(Connection connection, bool showedToken) {
  const auto found = open_.find(connection);
  if (found == open_.end()) return;
  // No deadline runs while a request is handled; a token shown once counts for the rest of the
  // connection's life.
  found->second.waitingSince.reset();
  found->second.showedToken = found->second.showedToken || showedToken;
}

void ConnectionGuard::answered(Connection connection, Clock::time_point now) {
  const auto found = open_.find(connection);
  // The answer has gone: the connection waits again for its next head, with the deadline counted
  // from now.
  if (found != open_.end()) found->second.waitingSince = now;
}

void ConnectionGuard::closed(Connection connection) { open_.erase(connection); }

std::vector<ConnectionGuard::Socket> ConnectionGuard::overdue(Clock::time_point now) {
  std::vector<Socket> late;
  for (auto& [handle, place] : open_) {
    // A place is due at exactly waitingSince + headDeadline, so with a 5 s deadline a place
    // waiting since t is shut by a call at t + 5 s.
    if (place.shutting || !place.waitingSince || now < *place.waitingSince + headDeadline_) {
      continue;
    }
    place.shutting = true;
    late.push_back(place.socket);
  }
  return late;
}

std::optional<ConnectionGuard::Clock::time_point> ConnectionGuard::nextDeadline() const {
  std::optional<Clock::time_point> next;
  for (const auto& [handle, place] : open_) {
    if (place.shutting || !place.waitingSince) continue;
    const Clock::time_point due = *place.waitingSince + headDeadline_;
    // The earliest due time, which may already be past if overdue has not run; empty when nothing
    // waits.
    if (!next || due < *next) next = due;
  }
  return next;
}

}  // namespace kestavo::web
