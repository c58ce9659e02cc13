// What the command cycle hands its commands to. Each collaborator is a small interface
// so that the cycle can be run without the press links behind it; a collaborator that
// the installation does not have is left null, and the cycle logs a line saying so
// instead of acting.
#ifndef KESTAVO_CYCLE_CYCLE_COLLABORATORS_H_
#define KESTAVO_CYCLE_CYCLE_COLLABORATORS_H_

#include <string>
#include <vector>
#include <string_view>

namespace kestavo::cycle {

// What became of a job command after one attempt to send it.
enum class JobOutcome {
  // Its work is done: it went to the press, or it was judged and given up (a job the
  // press cannot take). It has been removed, or should have been.
  kDone,
  // The console file could not be written, or the link did not take the job: it stays
  // where it is, to be sent again.
  kNotDelivered,
  // It could not be read or parsed and may still be incomplete: it stays, and is judged
  // as it is once it has stayed unchanged for a while.
  kUnreadable,
};

struct JobAttempt {
  // An earlier attempt found this same, unchanged job unreadable: now it is judged as
  // it is (given up) instead of being kept for another look.
  bool judgeUnreadable = false;
  // An earlier attempt of this same job was not delivered: the status and the send
  // times already say so, and are left alone if it fails again.
  bool repeat = false;
};

// Sends the job of a job command file to the press.
class JobSending {
 public:
  virtual ~JobSending() = default;
  virtual JobOutcome sendJobToPress(const std::string& jobFile, JobAttempt attempt) = 0;
};

// What became of one attempt to read a press file back.
enum class SaveOutcome {
  // The ink-key file was written, or held back on purpose (the RIDEZA sync delay): the
  // file is done with.
  kPublished,
  // The file gave no readback, or not a whole one: nothing went to Solvane, and the
  // same file is not read again until it changes.
  kNotRead,
  // The file was read whole, but the ink-key file could not be written: the writer keeps
  // the readback and writes it later.
  kNotWritten,
};

// Reads a press file with the reader of the configured format and hands the result to
// Solvane.
class PressSaving {
 public:
  virtual ~PressSaving() = default;
  virtual SaveOutcome saveFromPress(const std::string& pressFile) = 0;
};

// The current-job reader as the cycle uses it.
class JobReading {
 public:
  virtual ~JobReading() = default;
  // Takes over a job command without sending it (Müller Martini presses).
  virtual bool loadJobCommand(const std::string& jobFile) = 0;
  // Reads Solvane's current job as the preview and Solvane's current keys.
  virtual void refreshPreview() = 0;
};

// Writes readbackJob as an ink-key file for Solvane.
class ReadbackWriting {
 public:
  virtual ~ReadbackWriting() = default;
  virtual void writeInkKeys(const std::string& path) = 0;
  // Whether a readback waits because its ink-key file could not be written.
  virtual bool inkKeysPending() const { return false; }
  // Writes the readback that waits; true once it is written.
  virtual bool writePendingInkKeys() { return true; }
};

// Fills readbackJob from the files the press left, with the reader of the configured
// format (used where the cycle itself decides when to read: Harris presses).
class PressDataReading {
 public:
  virtual ~PressDataReading() = default;
  virtual void readPressData() = 0;
};

// The console card link, as far as commands start its requests.
class CardLinkControl {
 public:
  virtual ~CardLinkControl() = default;
  // Stops a request that is still running, if any.
  virtual void stopRequest() = 0;
  virtual void startScanRequest() = 0;
  // Hands a "formatdiskora.xml" command (its log copy) to the card.
  virtual void formatMedium(const std::string& commandCopy) = 0;
  enum class DataRequest {
    kNotStarted,  // the card did not take it; its connection is opened anew
    kStarted,     // taken: its readback was published, or comes by itself
    kIncomplete,  // its readback came without every unit (said already); nothing published
  };
  // Starts the request for the console's current data on card 0 (the first) or 1.
  virtual DataRequest startDataRequest(int card) = 0;
};

// The serial board link: receives the console's values and converts them into
// readbackJob with the board's reader.
class SerialBoardReceiving {
 public:
  // kIncomplete: the board answered, but not every unit whole (see missingUnits).
  enum class Result { kData, kIncomplete, kNoData, kNotConnected };
  virtual ~SerialBoardReceiving() = default;
  virtual Result receive(int units, int keys) = 0;
  // The units, numbered from 1, that the last receive did not bring whole.
  virtual std::vector<int> missingUnits() const = 0;
  // Converts what the last receive brought into readbackJob.
  virtual void convertIntoReadbackJob() = 0;
};

// The FTP server's side of the readback.
class FtpReadback {
 public:
  virtual ~FtpReadback() = default;
  virtual bool isOpen() const = 0;
  // When the server's folder holds "inkkeys.xml": stores it at `localPath`, removes it
  // from the server and answers true.
  virtual bool fetchInkKeys(const std::string& localPath) = 0;
};

class SwitchBox {
 public:
  virtual ~SwitchBox() = default;
  virtual void switchOn() = 0;
  virtual void switchOff() = 0;
};

// Commands for the screen-control program.
class ScreenControl {
 public:
  virtual ~ScreenControl() = default;
  // The "Synchronize" command; `jobName` may be empty.
  virtual void requestSynchronize(std::string_view jobName) = 0;
};

// The Perretta press file and the screen-control "Synchronize" command naming it: a
// separate collaborator, because it needs the Perretta console writer.
class PerrettaScreenControl {
 public:
  virtual ~PerrettaScreenControl() = default;
  virtual void requestPerrettaSynchronize(std::string_view jobName) = 0;
};

// Starts a program the way the shell's "open" verb does, without waiting for it.
class ProgramStarting {
 public:
  virtual ~ProgramStarting() = default;
  virtual void open(const std::string& program) = 0;
};

// Tells the run what the cycle learnt of the press connection, with the operator's text.
class ConnectionDisplay {
 public:
  virtual ~ConnectionDisplay() = default;
  virtual void showLinkState(bool connected, std::string_view text) = 0;
};

// Every collaborator; null where this build or the installation has none. A command
// whose handler is null is not dropped silently: its log copy is kept and a line says
// so.
struct CycleCollaborators {
  JobSending* sender = nullptr;
  PressSaving* saver = nullptr;
  JobReading* jobReader = nullptr;
  ReadbackWriting* readbackWriter = nullptr;
  PressDataReading* harrisReader = nullptr;
  CardLinkControl* cardLink = nullptr;
  SerialBoardReceiving* serialBoard = nullptr;
  FtpReadback* ftp = nullptr;
  SwitchBox* switchBox = nullptr;
  ScreenControl* screenControl = nullptr;
  PerrettaScreenControl* perrettaScreenControl = nullptr;
  ProgramStarting* programStarter = nullptr;
  ConnectionDisplay* connectionDisplay = nullptr;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_CYCLE_COLLABORATORS_H_
