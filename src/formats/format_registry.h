// The press formats: one descriptor per display name, in one table. Every decision that
// depends on the configured format - its extension, whether start-up accepts it, which
// conversion writes and reads its console file, how a send delivers it, where its
// readback file is looked for, which link Start opens and which steps of the command
// cycle are its own - is a lookup of a field of its descriptor.
//
// Adding a console family means: its own files, one row in format_registry.cpp, and its
// templates in Templates/.
//
// A format is found by its name without regard to ASCII letter case. "Müller Martini"
// is UTF-8 here; its non-ASCII letter is compared byte for byte, so "MüLLER martini"
// finds the row but "MÜLLER MARTINI" only passes the start-up test through the
// "LLER MARTINI" rule and finds no row.
#ifndef KESTAVO_FORMATS_FORMAT_REGISTRY_H_
#define KESTAVO_FORMATS_FORMAT_REGISTRY_H_

#include <array>
#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "config/press_format_facts.h"
#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"
#include "platform/folder_clearing.h"

namespace kestavo::formats {

// Turns `sendJob` into the console file in the context's output folder; true when the
// file was written. The job's key texts are in comma form already ("0.1,0.2"); a writer
// changes nothing of the job.
using ConsoleWriter = bool (*)(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
// Appends what the console file `pressFile` holds to `readbackJob` and answers whether
// it appended anything; a file that cannot be read or holds no keys is logged.
using ConsoleReader = bool (*)(const ConversionContext& context, std::string_view pressFile,
                               jobs::InkKeyJob& readbackJob);
// Empties a writer's output folder before it writes, within `roots`.
using FolderClearing = void (*)(std::string_view folder, const platform::ClearingRoots& roots);
// Writes the preset files of the sent job into `folder`.
using PresetWriter = bool (*)(const ConversionContext& context,
                              const jobs::InkKeyJob& sendJob, const std::string& folder);

// How a send hands the job to the console.
enum class Delivery {
  kNone,            // a send does not serve the format
  kConsoleFile,     // the format's writer makes a file
  kFloppyEmulator,  // the floppy-emulator cycle writes by sub-format; a send does nothing
  kCardLink,        // card data packages over the console card link
  kSerialBoard,     // the serial board link
  kFtpMirror,       // the job command went to the FTP server before the job was read
};

// Where the writer of a send puts its file.
enum class OutputFolder {
  kTransferFolder,       // the press transfer folder
  kTransferPressFolder,  // its "PRESS" sub-folder
};

// How the console's values come back.
enum class Readback {
  kNone,          // no readback
  kConsoleFile,   // the format's reader reads the press file
  kNothing,       // the format reads nothing back, by design
  kBySubFormat,   // the reader of the format that serves the Diskora sub-format
  kCardLink,      // from the card link's frames
  kSerialBoard,   // from the serial board
};

// Where the command cycle looks for the console's newest readback file ("<ext>" is the
// format's extension).
enum class ReadbackPlace {
  kReadbackFolder,             // "<press readback folder>\*.<ext>"
  // The newest "<transfer folder>\*.<ext>": the file the writer last wrote, which the
  // console rewrites with its values.
  kTransferFolderRewritten,
  kJobFolder,                  // "<transfer folder>\<job name>.mm\KonfigNT.<ext>"
  kKbaXmlFolder,               // "*.xml" in the KBA folder or its "repro" sub-folder
  kTransferFolderStaticName,   // "<transfer folder>\transfer.<ext>" under a static name
  kMachineNumberFolder,        // "<transfer folder>\<machine number>\*.<ext>" when set
};

// Which press link Start opens and Stop and Quit close.
enum class StartLink {
  kNone,
  kFloppyEmulatorTicker,  // the floppy-emulator cycle's ticker thread
  kSerialBoard,
  kCardLink,  // the front card, and the back card with USE_2_CARDS "ON"
  kFtp,
};

// A step of the command cycle that only this format takes.
enum class CycleStep {
  kNone,
  kOwnCycle,                  // the command cycle does nothing: the format has its own
  kSwitchBoxTransfers,        // job and synchronize commands with the switch box around them
  kSynchronizeFromStoreFolder,  // synchronize reads the newest file of "<transfer>\store"
  kSynchronizeAfterDelay,     // synchronize waits KBAXML_SYNC_DELAY, or asks screen control
  kCardCommands,              // scan, format and synchronize commands go to the card link
  kScanReadback,              // synchronize reads the press data at once, hands the scan over
  kNewInkKeysAsJob,           // "newinkkeys.xml" is sent as a job
  kTriggerFileRequest,        // synchronize or a new scan writes the trigger file "Trig_c"
  kReceiveProgramRequest,     // synchronize starts PATH_RECEIVECOMMANDPATH
  kScreenControlScanRequest,  // a new scan asks screen control for the press file
  kSerialBoardReceive,        // synchronize receives over the serial board
  kFtpInkKeys,                // the FTP server's "inkkeys.xml" is fetched
};

struct FormatDescriptor {
  std::string_view name{};  // the display name, exactly as shown and stored
  // The FormatExtension; empty for none. For a row whose extension is the Diskora
  // sub-format this is ignored.
  std::string_view extension{};
  bool extensionIsDiskoraSubFormat = false;
  // The extension of the console files, for a format whose FormatExtension is empty
  // although its writer names the files with one: the readback looks for these.
  std::string_view consoleFileExtension{};
  // The code by which a press entry of pressconnection.xml names this format; empty when
  // no code leads to it.
  std::string_view pressEntryCode{};
  bool acceptedAtStartup = false;
  // A name that older settings hold for this format and that start-up accepts too; it
  // finds no row.
  std::string_view startupAlias{};
  config::FixedNameFamily fixedNames = config::FixedNameFamily::kColGro;
  // The main window offers the KBA colour-code check box for it.
  bool kbaSheetfedOrWeb = false;

  // Sending.
  Delivery delivery = Delivery::kNone;
  ConsoleWriter writer = nullptr;  // null while the family is not built
  // The writer's true answer sets "successful transfered" and logs the send; otherwise
  // nothing is reported, whatever the answer.
  bool writerResultCounts = false;
  OutputFolder outputFolder = OutputFolder::kTransferFolder;
  // The "Temp" folder of the data folder is emptied once the writer has written the
  // console file: the writer first takes the console's last file from there, and a
  // failed write keeps it for the next try.
  bool emptiesTempAfterWriting = false;
  // Run on the output folder before writing; null for none.
  FolderClearing clearOutputFolder = nullptr;
  // The console or Solvane's preview needs this long after the job file is gone.
  std::chrono::seconds settleWait{0};
  // The template files the writer starts from, below "Templates".
  std::array<std::string_view, 2> templates{};
  // A job command is taken over without a send; the console gets these preset files.
  PresetWriter presetWriter = nullptr;
  // The job to send keeps the document's own name (card packages carry it).
  bool sendJobTakesDocumentName = false;

  // Reading back.
  Readback readback = Readback::kNone;
  ConsoleReader reader = nullptr;  // null while the family is not built
  // A format in whose files the console may answer instead, when the press connection's
  // readback format names it: then its files are looked for, and a press file of its
  // extension is read by its reader.
  std::string_view otherReadbackFormat{};
  // The Diskora sub-format ("COL", "GRO", ...) whose images this row's reader reads.
  std::string_view readsDiskoraSubFormat{};
  ReadbackPlace readbackPlace = ReadbackPlace::kReadbackFolder;
  // Another spelling of the name in older settings files (Latin-1), honoured only for
  // the default press input folder.
  std::string_view otherSpelling{};
  bool jobsInRegulationFolder = false;

  // Links and the command cycle.
  StartLink startLink = StartLink::kNone;
  CycleStep cycleStep = CycleStep::kNone;

  bool hasWriter() const { return writer != nullptr; }
  bool hasReader() const { return reader != nullptr; }
  bool is(CycleStep step) const { return cycleStep == step; }
  bool takesJobCommandsOver() const { return presetWriter != nullptr; }
};

// Every row, in the order of the format selector.
std::span<const FormatDescriptor> formatRegistry();

// The row whose name equals `name` ignoring ASCII case, or nullptr.
const FormatDescriptor* findFormat(std::string_view name);

// The row of `name`, or a row without any writer, reader, link or step of its own for a
// name the registry does not know, so that callers can always read fields.
const FormatDescriptor& formatOrNone(std::string_view name);

// The extension that belongs to `format`: the row's extension, the sub-format where the
// row says so, empty for an unknown name.
std::string formatExtension(std::string_view format, std::string_view diskoraSubFormat);

// The extension of the console files the readback looks for: the format's own
// consoleFileExtension where it has one, else formatExtension. `connectionReadbackFormat`
// is the press connection's readback format: where it names the row's other readback
// format, that format's extension.
std::string readbackExtension(std::string_view format, std::string_view diskoraSubFormat,
                              std::string_view connectionReadbackFormat = {});

// Whether start-up runs with this configured format.
bool isAcceptedAtStartup(std::string_view format);

// The row whose writer and reader serve the images of a Diskora sub-format (ignoring
// case), or nullptr ("PRE" and unknown sub-formats are neither written nor read).
const FormatDescriptor* formatOfDiskoraSubFormat(std::string_view subFormat);

// The registry as the settings and the job reader see it.
const config::PressFormatFacts& pressFormatFacts();

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_FORMAT_REGISTRY_H_
