// Which conversion writes and reads the console file of each press format.
//
// One row per display name of the format table (config/press_format_table.h), found by
// name ignoring ASCII case. The rows stand in the order in which a send tries the
// writers, so reading the table top to bottom is reading that chain. Formats whose
// family is not built yet have a row without writer or reader: asking them to write or
// read gives a log line and a false answer instead of silence.
#ifndef KESTAVO_FORMATS_CONSOLE_DISPATCH_H_
#define KESTAVO_FORMATS_CONSOLE_DISPATCH_H_

#include <span>
#include <string_view>

#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

// Turns `sendJob` into the console file in the context's output folder; true when the
// file was written.
using ConsoleWriter = bool (*)(const ConversionContext& context, jobs::InkKeyJob& sendJob);
// Appends what the console file `pressFile` holds to `readbackJob`; appends nothing when
// the file cannot be read.
using ConsoleReader = void (*)(const ConversionContext& context, std::string_view pressFile,
                               jobs::InkKeyJob& readbackJob);

// How a job reaches the console.
enum class Delivery {
  kConsoleFile,     // a writer of this folder makes a file
  kFloppyEmulator,  // "Diskora v2": the floppy-emulator cycle writes by sub-format
  kCardLink,        // card data packages over the console card link
  kSerialBoard,     // the serial board link
  kFtpMirror,       // the transfer folder goes to the FTP server as it is
  kNone,            // nothing in the press formats
};

// How the console's values come back.
enum class Readback {
  kConsoleFile,   // a reader of this folder reads the press file
  kNothing,       // the format reads nothing back, by design
  kBySubFormat,   // "Diskora v2": the reader of the Diskora sub-format's format
  kCardLink,      // from the card link's frames
  kSerialBoard,   // from the serial board
  kCommandCycle,  // the command cycle reads the file when it arrives
  kNone,          // no readback
};

struct FormatConversion {
  std::string_view name;
  Delivery delivery = Delivery::kNone;
  ConsoleWriter writer = nullptr;  // null while the family is not built
  Readback readback = Readback::kNone;
  ConsoleReader reader = nullptr;  // null while the family is not built
  // A second format whose reader runs after this one's ("Goss(*.DAT)" then "Goss(*.OFF)").
  std::string_view alsoReadAs;
  // The "Temp" folder of the data folder is emptied once the writer has written the
  // console file (the Ryobi names): the writer first takes the console's last file from
  // there, and a failed write keeps it for the next try.
  bool emptiesTempAfterWriting = false;
  // The output folder is cleared, sub-folders too, before writing ("Müller Martini").
  bool clearsOutputFolderFirst = false;
  // The writer's answer decides whether a send reports success.
  bool writerResultCounts = false;

  bool hasWriter() const { return writer != nullptr; }
  bool hasReader() const { return reader != nullptr; }
};

std::span<const FormatConversion> conversionTable();

// The row named `format` ignoring ASCII case, or nullptr.
const FormatConversion* findConversion(std::string_view format);

// Runs the pre-steps, the writer of `format` and, after a successful write, the emptying
// of "Temp". A format without a writer logs "no writer for press format <name>" and
// answers false.
bool writeConsoleFile(const ConversionContext& context, std::string_view format,
                      jobs::InkKeyJob& sendJob);

// Runs the reader of `format` on `pressFile` ("Diskora v2" by the context's sub-format).
// Answers whether a reader ran. A format whose reader is not built logs
// "no reader for press format <name>"; formats that read nothing back by design, or
// through a link or the command cycle, answer false silently.
bool readConsoleFile(const ConversionContext& context, std::string_view format,
                     std::string_view pressFile, jobs::InkKeyJob& readbackJob);

// The format whose reader serves a Diskora sub-format, or empty for none ("PRE" and
// unknown sub-formats read nothing).
std::string_view diskoraReadFormat(std::string_view subFormat);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_CONSOLE_DISPATCH_H_
