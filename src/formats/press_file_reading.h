// The start every console reader shares: open the console's file, hand its text to the
// family's parser, and say in the log why nothing came of it.
#ifndef KESTAVO_FORMATS_PRESS_FILE_READING_H_
#define KESTAVO_FORMATS_PRESS_FILE_READING_H_

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::size_t kWholeFile = std::numeric_limits<std::size_t>::max();

// The press file's bytes (at most `maxBytes`), or nullopt after logging
// "couldn't open file <path>".
std::optional<std::string> openPressFile(const ConversionContext& context,
                                         std::string_view pressFile,
                                         std::size_t maxBytes = kWholeFile);

// Answers whether the text was understood; a parser that answers false has logged why.
using PressTextParser = std::function<bool(std::string_view text)>;

// Opens `pressFile` as above and runs `parse` on its text. Answers whether `parse`
// appended units to `readbackJob`; when it understood the text but appended none, logs
// "no ink keys in press file <path>".
bool readPressFile(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob, const PressTextParser& parse,
                   std::size_t maxBytes = kWholeFile);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_PRESS_FILE_READING_H_
