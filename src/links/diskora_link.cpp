/*
 * Runs the floppy emulator program and turns how it ended into log lines and status entries.
 * runDiskora does the run and returns an exit code, or nothing, keeping a reason in lastFailure_.
 * load and save call it and map the code through diskoraCodeText, while reportNoCode turns a kept
 * reason into a status. lastFailure_ is reset at the start of each run, so it describes the latest
 * run.
 */
#include "links/diskora_link.h"

#include <array>
#include <mutex>
#include <utility>

#include "platform/event_loop.h"
#include "platform/text.h"

namespace kestavo::links {
namespace {

constexpr std::array<std::string_view, 11> kCodeTexts = {
    "bad commandline",
    "bad script",
    "user stop requested",
    "can't create TCP/IP socket",
    "can't set TCP/IP socket options",
    "can't set TCP/IP socket as nonblocking",
    "can't bind address to TCP/IP socket",
    "can't connect to TCP/IP socket",
    "error during emulator data transmission",
    "error in source data on PC (loading)",
    "error in extracting data to PC (saving)",
};

}  // namespace

std::string diskoraCodeText(int code) {
  // Codes -1 to -11 map to the table in order: -1 gives index 0, -8 gives index 7 and -11 gives
  // index 10. Zero, positive codes and codes below -11 give an empty text.
  if (code >= 0 || -code > static_cast<int>(kCodeTexts.size())) return {};
  return std::string(kCodeTexts[static_cast<std::size_t>(-code - 1)]);
}

DiskoraLink::DiskoraLink(DiskoraLinkContext context) : context_(std::move(context)) {}

std::string DiskoraLink::programPath() const {
  return context_.appDataPath + "\\Diskora\\Diskora.exe";
}

std::optional<int> DiskoraLink::runDiskora(std::string_view parameters) {
  const platform::LoopWork work("waiting for the floppy emulator");
  lastFailure_.clear();
  const std::string program = programPath();
  const platform::ProgramRun run = context_.runner.run(
      {.program = program,
       .workingFolder = context_.appDataPath + "\\Diskora",
       .arguments = {std::string(parameters)},
       .limit = std::chrono::duration_cast<std::chrono::milliseconds>(context_.waitLimit)});
  switch (run.ended) {
    case platform::ProgramRun::Ended::kExited:
      return run.exitCode;
    case platform::ProgramRun::Ended::kNotStarted:
      context_.log.writeLine(platform::cformat("Diskora not started:%d ", run.startError) +
                             program);
      return std::nullopt;
    case platform::ProgramRun::Ended::kTimedOut:
      lastFailure_ = platform::cformat("Diskora did not end within %d minutes and was stopped",
                                       static_cast<int>(context_.waitLimit.count()));
      context_.log.writeLine(lastFailure_ + ":" + program);
      return std::nullopt;
    case platform::ProgramRun::Ended::kSignalled:
      lastFailure_ = platform::cformat("Diskora ended by signal %d", run.exitCode);
      context_.log.writeLine(lastFailure_ + ":" + program);
      return std::nullopt;
  }
  // Reached only if run.ended holds a value outside the four cases above.
  return std::nullopt;
}

void DiskoraLink::reportNoCode() {
  if (lastFailure_.empty()) return;
  context_.log.setStatus("not transfered", lastFailure_);
}

bool DiskoraLink::load() {
  const std::optional<int> code = runDiskora(kDiskoraLoadParameters);
  if (!code) {
    reportNoCode();
    return false;
  }
  // The return-code line and the status change are written while the log lock is held, so they
  // stay together.
  std::lock_guard<std::recursive_mutex> lock(context_.log.logLock());
  context_.log.writeLine(platform::cformat("Writting Diskora return code:%d", *code));
  if (*code == 0) {
    context_.log.setStatus("successful transfered");
    return true;
  }
  context_.log.setStatus("not transfered", diskoraCodeText(*code));
  return false;
}

bool DiskoraLink::save() {
  // Logged before the run, so it appears even when the program fails to start.
  context_.log.writeLine("Scan receive command to diskora2 after synchronize");
  const std::optional<int> code = runDiskora(kDiskoraSaveParameters);
  if (!code) {
    reportNoCode();
    return false;
  }
  std::lock_guard<std::recursive_mutex> lock(context_.log.logLock());
  context_.log.writeLine(platform::cformat("Reading Diskora return code:%d", *code));
  if (*code == 0) return true;
  context_.log.setStatus("not transfered", diskoraCodeText(*code));
  return false;
}

}  // namespace kestavo::links
