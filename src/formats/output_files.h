// Naming and writing console files, and clearing out old ones.
#ifndef KESTAVO_FORMATS_OUTPUT_FILES_H_
#define KESTAVO_FORMATS_OUTPUT_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/conversion_context.h"
#include "platform/folder_clearing.h"

namespace kestavo::formats {

// The failure texts of writers whose file cannot be created; each is followed by the path.
inline constexpr std::string_view kCouldNotCreateFileText = "coudn't create file ";
inline constexpr std::string_view kCouldNotOpenFileText = "couldn't open file ";

// `name` with `extension` (given with its dot) appended unless it already ends in it,
// ignoring case.
std::string withExtension(std::string_view name, std::string_view extension);

// `folder`, `separator` ("//" or "\" as the format has it) and `name` with `extension`.
// The name is made a safe single file name first (platform::safeFileNameComponent).
std::string outputPath(std::string_view folder, std::string_view separator,
                       std::string_view name, std::string_view extension);

// Writes `content` as the whole file at `path` (created or replaced). On failure logs
// `failureText` followed by the path and answers false.
bool writeConsoleText(const ConversionContext& context, std::string_view path,
                      std::string_view content,
                      std::string_view failureText = kCouldNotOpenFileText);

// The folders a writer may delete files in: the data folder and the context's
// clearable folders.
platform::ClearingRoots clearingRoots(const ConversionContext& context);

// Deletes every plain file "<folder>\*.<extension>" created at least `ageSeconds` ago;
// nothing when `folder` is not below clearingRoots(context).
void purgeOldFiles(const ConversionContext& context, std::string_view folder,
                   std::string_view extension, std::int64_t ageSeconds);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_OUTPUT_FILES_H_
