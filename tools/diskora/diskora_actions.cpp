/*
 * Carries out the file actions of the emulator program: loading the plain files of a load folder
 * into the floppy folder, saving the floppy's files into a save folder and an add folder, and a
 * TCP reachability check of the emulator. Every copy goes through copyWhole, so a target is
 * replaced in one rename. The actions report through the returned exit code plus a `problem` text,
 * and they stop at the first failure. Files already copied at that point stay where they are.
 */
#include "diskora_actions.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/socket_compat.h"

namespace diskora {
namespace {

namespace fs = std::filesystem;

// Not recursive. is_regular_file follows links, so the is_symlink test is what keeps linked files
// out. On the first error the loop ends, and the caller gets the files gathered so far with
// `error` set.
std::vector<fs::path> plainFiles(const fs::path& folder, std::error_code& error) {
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error) && !it->is_symlink(error)) files.push_back(it->path());
  }
  return files;
}

// Readers of `to` see the old file or the new one whole, never a part.
bool copyWhole(const fs::path& from, const fs::path& to, std::error_code& error) {
  // For "/f/A.DAT" the copy goes first to "/f/.A.DAT.diskora-tmp". That is the same folder, so the
  // rename that follows stays on one file system and replaces any existing target.
  const fs::path temporary = to.parent_path() / ("." + to.filename().string() + ".diskora-tmp");
  fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
  if (!error) fs::rename(temporary, to, error);
  if (!error) return true;
  std::error_code ignored;
  // The temporary file is removed on failure, while `error` keeps the copy's or the rename's
  // cause.
  fs::remove(temporary, ignored);
  return false;
}

// Creates one level only, so the parent must exist. create_directory answers false for a folder
// that already exists (for example, one made meanwhile), hence the second is_directory test.
bool ensureFolder(const fs::path& folder, std::error_code& error) {
  if (fs::is_directory(folder, error)) return true;
  return fs::create_directory(folder, error) || fs::is_directory(folder, error);
}

// ("cannot load", "/l/A.DAT", e) gives "cannot load /l/A.DAT: " followed by e's message, and
// nothing after the path when e is clear.
std::string described(const std::string& what, const fs::path& path, const std::error_code& e) {
  return what + " " + path.string() + (e ? ": " + e.message() : std::string());
}

}  // namespace

int loadFloppy(const Script& script, const Settings& settings, std::string& problem) {
  if (script.loadFolder.empty()) {
    problem = "script names no load folder";
    return kBadScript;
  }
  std::error_code error;
  const std::vector<fs::path> files = plainFiles(script.loadFolder, error);
  // An empty load folder is a failure too, so the floppy is never emptied without being refilled.
  if (error || files.empty()) {
    problem = described("nothing to load from", script.loadFolder, error);
    return kLoadFailed;
  }
  const fs::path floppy = settings.floppyFolder;
  if (!ensureFolder(floppy, error)) {
    problem = described("no floppy folder", floppy, error);
    return kLoadFailed;
  }
  // A loaded floppy holds the new files only.
  for (const fs::path& old : plainFiles(floppy, error)) fs::remove(old, error);
  // The loop stops at the first failed copy, and files copied before it stay on the floppy.
  for (const fs::path& file : files) {
    if (!copyWhole(file, floppy / file.filename(), error)) {
      problem = described("cannot load", file, error);
      return kLoadFailed;
    }
  }
  return kSuccess;
}

int saveFloppy(const Script& script, const Settings& settings, std::string& problem) {
  if (script.saveFolder.empty() && script.saveAddFolder.empty()) {
    problem = "script names no save folder";
    return kBadScript;
  }
  std::error_code error;
  const std::vector<fs::path> files = plainFiles(settings.floppyFolder, error);
  if (error) {
    problem = described("cannot read the floppy", settings.floppyFolder, error);
    return kSaveFailed;
  }
  // The save folder replaces existing files and the add folder does not; an empty folder name
  // skips that pass.
  for (const auto& [folder, replace] :
       {std::pair{script.saveFolder, true}, std::pair{script.saveAddFolder, false}}) {
    if (folder.empty()) continue;
    if (!ensureFolder(folder, error)) {
      problem = described("no save folder", folder, error);
      return kSaveFailed;
    }
    for (const fs::path& file : files) {
      const fs::path target = fs::path(folder) / file.filename();
      // In the add folder an existing file of the same name is left as it is.
      if (!replace && fs::exists(target, error)) continue;
      if (!copyWhole(file, target, error)) {
        problem = described("cannot save", target, error);
        return kSaveFailed;
      }
    }
  }
  return kSuccess;
}

int checkEmulator(const Settings& settings, std::string& problem) {
  addrinfo hints{};
  // AF_UNSPEC lets the address resolve to IPv4 or IPv6.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(settings.emulatorPort);
  // On Windows the network must be started before getaddrinfo.
  if (!tools::startNetwork()) {
    problem = "no network";
    // This is the exit code -4 of this namespace, not tools::kNoSocket.
    return kNoSocket;
  }
  if (settings.emulatorAddress.empty() ||
      getaddrinfo(settings.emulatorAddress.c_str(), port.c_str(), &hints, &found) != 0) {
    problem = "emulator address not usable: '" + settings.emulatorAddress + "'";
    return kCannotConnect;
  }
  // A time-out of 0 or below becomes 5 s, so 5000 ms; a time-out of 3 gives 3000 ms.
  const int timeoutMs = (settings.connectionTimeout > 0 ? settings.connectionTimeout : 5) * 1000;
  int result = kCannotConnect;
  // With connectionRetry 2 there are at most 3 attempts, each to the first address found.
  for (int attempt = 0; attempt <= settings.connectionRetry && result != kSuccess; ++attempt) {
    const tools::SocketHandle fd = tools::newSocket(found->ai_family, found->ai_socktype, 0);
    if (fd == tools::kNoSocket) {
      result = kNoSocket;
      break;
    }
    tools::setNonBlocking(fd);
    // On a non-blocking socket connect either succeeds at once (error 0) or reports that it is
    // still going on.
    int error = connect(fd, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0
                    ? 0
                    : tools::socketError();
    if (tools::connectPending(error)) {
      pollfd waiting{fd, POLLOUT, 0};
      // The error stays "timed out" unless poll reports the socket writable within the time-out.
      error = tools::kTimedOut;
      if (tools::pollSockets(&waiting, 1, timeoutMs) == 1) {
        tools::SocketLength length = sizeof error;
        // SO_ERROR gives the outcome of the background connect, 0 when it succeeded.
        getsockopt(fd, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
      }
    }
    // Only reachability is checked, so each attempt's socket is closed straight away.
    tools::closeSocket(fd);
    if (error == 0) {
      result = kSuccess;
    } else {
      problem = "cannot connect to " + settings.emulatorAddress + ":" + port + ": " +
                tools::socketErrorText(error);
    }
  }
  freeaddrinfo(found);
  return result;
}

}  // namespace diskora
