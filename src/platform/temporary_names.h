// The names of the temporary files that a whole-file write makes beside its file
// (FileSystem::writeFile), and how such a file is known again by its name alone: a
// process killed between creating and renaming one leaves it behind, and a console that
// lists its folder sees it.
#ifndef KESTAVO_PLATFORM_TEMPORARY_NAMES_H_
#define KESTAVO_PLATFORM_TEMPORARY_NAMES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestavo::platform {

// The longest part of the file's own name that a temporary name keeps, so that the
// ending fits within the longest name a file system takes.
inline constexpr std::size_t kTemporaryNameKept = 200;

// ".<name>.<process id>-<count>.tmp": hidden, with an ending no console or Solvane
// looks for, and unique between processes and within one.
std::string temporaryNameFor(std::string_view name, unsigned long processId,
                             unsigned long count);

// The process id in `name` when `name` is exactly such a temporary name (a name of at
// least one character, a process id and a count in plain decimal digits without leading
// zeros, the id not 0); nothing for every other name.
std::optional<unsigned long> temporaryNameOwner(std::string_view name);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_TEMPORARY_NAMES_H_
