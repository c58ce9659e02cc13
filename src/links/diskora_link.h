// The floppy-emulator link: starts the emulator program "\Diskora\Diskora.exe" below the
// data folder in its own folder, with one parameter text, waits for it and turns its
// exit code into the log line and the status file entries Solvane shows.
//
// The wait is bounded: an emulator that does not end within the configured minutes is
// ended and the run counts as failed, so that a hung emulator cannot hold the connector.
#ifndef KESTAVO_LINKS_DISKORA_LINK_H_
#define KESTAVO_LINKS_DISKORA_LINK_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "log/activity_log.h"
#include "platform/program_run.h"

namespace kestavo::links {

// The parameter texts of the two runs. The emulator is only ever asked to save the
// floppy from the floppy-emulator cycle, which does so on a synchronize command; the
// command cycle stands aside for that format, and the card format's synchronize goes to
// the console card, so there is no separate readback request.
inline constexpr std::string_view kDiskoraLoadParameters = "name=Machinery; action=1; message=0;";
inline constexpr std::string_view kDiskoraSaveParameters = "name=Machinery; action=2; message=0;";

// The text of an exit code of the emulator; empty for 0 and for codes it does not
// document.
std::string diskoraCodeText(int code);

struct DiskoraLinkContext {
  log::ActivityLog& log;
  std::string appDataPath;
  // How long one run may take before the program is ended.
  std::chrono::minutes waitLimit{10};
  platform::ProgramRunner& runner = platform::realProgramRunner();
};

class DiskoraLink {
 public:
  explicit DiskoraLink(DiskoraLinkContext context);

  // "<appData>\Diskora\Diskora.exe".
  std::string programPath() const;

  // Runs the emulator with `parameters` and answers its exit code; nothing when it did
  // not start, ended by a signal or ran past the limit (each logged). Writes no status.
  std::optional<int> runDiskora(std::string_view parameters);

  // Loads the "\send" folder into the emulated floppy. Logs "Writting Diskora return
  // code:<code>" and sets "successful transfered", or "not transfered" with the code's
  // text. Answers whether the load succeeded.
  bool load();
  // Saves the emulated floppy into "\rcv" (after a synchronize command): logs "Scan
  // receive command to diskora2 after synchronize", runs the program and logs "Reading
  // Diskora return code:<code>"; a failure sets "not transfered" with the code's text.
  // Answers whether the program ended with 0.
  bool save();

 private:
  // The status of a run that gave no exit code: one that did not start leaves the status
  // as it was; one that was ended or killed says so.
  void reportNoCode();

  DiskoraLinkContext context_;
  // Why the last run gave no exit code, for the status file; empty when it did not start.
  std::string lastFailure_;
};

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_DISKORA_LINK_H_
