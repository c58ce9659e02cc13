// Running the conversion of a press format: the pre-steps its descriptor names, then its
// writer or reader (formats/format_registry.h).
#ifndef KESTAVO_FORMATS_CONSOLE_DISPATCH_H_
#define KESTAVO_FORMATS_CONSOLE_DISPATCH_H_

#include <string_view>

#include "formats/conversion_context.h"
#include "formats/format_registry.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

// Puts the job's key texts in comma form, then runs the pre-steps, the writer of
// `format` on a copy of the job whose broken keys ("brokenkeys.txt") are closed and,
// after a successful write, the emptying of "Temp". A format without a
// writer logs "no writer for press format <name>" and answers false, changing and
// clearing nothing.
bool writeConsoleFile(const ConversionContext& context, std::string_view format,
                      jobs::InkKeyJob& sendJob);

// Runs the reader of `format` on `pressFile` (for a format read by sub-format, the
// reader of the format that serves the context's Diskora sub-format; for a press file of
// the extension of the format's other readback format, that format's reader). Answers whether
// anything was read. A format whose reader is not built logs "no reader for press
// format <name>"; formats that read nothing back by design, or through a link or the
// command cycle, answer false silently.
bool readConsoleFile(const ConversionContext& context, std::string_view format,
                     std::string_view pressFile, jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_CONSOLE_DISPATCH_H_
