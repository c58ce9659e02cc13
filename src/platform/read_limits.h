// How many bytes the program takes from a file that another program or a person put in
// one of its folders. A larger file is refused unread (platform::kFileTooLarge), so that
// one runaway or hostile file cannot exhaust the memory; the size is judged on the
// opened file, not on a listing taken before.
#ifndef KESTAVO_PLATFORM_READ_LIMITS_H_
#define KESTAVO_PLATFORM_READ_LIMITS_H_

#include <cstdint>

namespace kestavo::platform {

inline constexpr std::uint64_t kMiB = 1024 * 1024;

// A job document or command file from Solvane (job.xml, newinkkeys.xml, synchronize.xml,
// currentjob.xml, currentkeys.xml) and the ink-key files fetched for it. The largest
// real jobs (eight units of two sides, a few hundred keys, preview data) are a few
// hundred kilobytes, so 8 MiB leaves them a margin of twenty times and more. The bound is
// also what a document may cost in memory: its tree takes up to 16 times its text
// (xml::kTreeBytesPerTextByte), so a document at the limit stays near 150 MB, where 64 MiB
// of it took more than a gigabyte.
inline constexpr std::uint64_t kJobDocumentLimit = 8 * kMiB;

// A console's file read back from the press folders, and a console template. One bound
// for every format: the largest console file of any family holds a value per key and
// unit with its labels, well under a megabyte even for 24 units of 200 keys, and binary
// formats are smaller still; 16 MiB is a margin of more than ten times over all of them
// while a file beyond it can only be something else.
inline constexpr std::uint64_t kConsoleFileLimit = 16 * kMiB;

// A settings file (Kestavo.cfg, config.cfg, machines.cfg, currentjob.cfg,
// pressconnection.xml, configcard.cfg, the floppy emulator's files) and a language file.
inline constexpr std::uint64_t kSettingsFileLimit = 1 * kMiB;

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_READ_LIMITS_H_
