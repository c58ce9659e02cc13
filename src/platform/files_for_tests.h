// What tests do to files beyond what the program itself does: make links and named
// pipes, set write times, lengths and permission bits. Each answers false where the
// system cannot do it (a test then skips with its reason).
#ifndef KESTAVO_PLATFORM_FILES_FOR_TESTS_H_
#define KESTAVO_PLATFORM_FILES_FOR_TESTS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"

namespace kestavo::platform {

// Whether this system lets a test make symbolic links (Windows: only with the right
// privilege or developer mode, and not under every emulator).
bool linksCanBeMadeForTests();
// A symbolic link at `link` to `target` (a file or a folder).
bool makeLinkForTests(const std::string& target, const std::string& link);

// Whether named pipes can be dropped into a folder (POSIX only).
bool namedPipesCanBeMadeForTests();
bool makeNamedPipeForTests(const std::string& path);

bool setWriteTimeForTests(const std::string& path, FileTime time);
// Cuts or extends (sparse, where the file system can) a file to `length` bytes.
bool setFileLengthForTests(const std::string& path, std::uint64_t length);

// The permission bits as chmod takes them, of the file itself; nullopt when missing.
std::optional<unsigned> permissionBitsForTests(const std::string& path);
bool setPermissionBitsForTests(const std::string& path, unsigned mode);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_FILES_FOR_TESTS_H_
