// For the POSIX sources that start programs: the signal set-up a started program needs.
#ifndef KESTAVO_PLATFORM_PROGRAM_SPAWN_POSIX_H_
#define KESTAVO_PLATFORM_PROGRAM_SPAWN_POSIX_H_

#include <spawn.h>

namespace kestavo::platform {

// Makes a spawned program start with no signal blocked and SIGTERM, SIGINT, SIGPIPE and
// SIGHUP at their defaults: this program blocks or ignores them for its own quit handling
// and its page's connections, which a started program must not inherit. Answers the
// posix_spawn flags that this needs.
short spawnWithOwnSignals(posix_spawnattr_t& attributes);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_PROGRAM_SPAWN_POSIX_H_
