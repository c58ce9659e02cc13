/*
 * Builds output paths for console files, writes those files with a log line on failure, and
 * deletes aged files only inside the folders the context permits. outputPath passes the job's name
 * through platform::safeFileNameComponent before withExtension, so the extension check sees the
 * sanitised name. purgeOldFiles asks clearingRoots first and touches nothing outside those roots.
 */
#include "formats/output_files.h"

#include <chrono>

#include "platform/file_name.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::formats {

std::string withExtension(std::string_view name, std::string_view extension) {
  std::string result(name);
  // The suffix compare ignores case, so "job.csv" with ".CSV" stays "job.csv"; a name shorter than
  // the extension, such as "", always gets it appended.
  const bool endsInIt =
      name.size() >= extension.size() &&
      platform::equalsIgnoreCase(name.substr(name.size() - extension.size()), extension);
  if (!endsInIt) result += extension;
  return result;
}

std::string outputPath(std::string_view folder, std::string_view separator,
                       std::string_view name, std::string_view extension) {
  std::string path(folder);
  path += separator;
  // The name comes from the job: it must stay one file in `folder`.
  path += withExtension(platform::safeFileNameComponent(name), extension);
  return path;
}

bool writeConsoleText(const ConversionContext& context, std::string_view path,
                      std::string_view content, std::string_view failureText) {
  if (!context.files->writeFile(path, content)) {
    // lastError is read right after the failed write, so a link refused by the platform logs
    // "refused link <path>" instead of failureText.
    std::string line(platform::isRefusedLink(context.files->lastError()) ? "refused link " : failureText);
    line += path;
    context.log.writeLine(line);
    return false;
  }
  return true;
}

platform::ClearingRoots clearingRoots(const ConversionContext& context) {
  platform::ClearingRoots roots = context.clearable;
  roots.add(context.appDataPath);
  return roots;
}

void purgeOldFiles(const ConversionContext& context, std::string_view folder,
                   std::string_view extension, std::int64_t ageSeconds) {
  if (!clearingRoots(context).allow(folder)) return;
  std::string pattern(folder);
  pattern += "\\*.";
  pattern += extension;
  const auto now = context.clock.now();
  for (const platform::FileInfo& file : context.files->findFiles(pattern)) {
    if (file.isDirectory) continue;
    const auto age =
        std::chrono::duration_cast<std::chrono::seconds>(now - file.creationTime).count();
    // Age counts from creation time on the context's clock; with ageSeconds 0 every match is
    // deleted, while a file created 30 s before now survives an ageSeconds of 3600.
    if (age >= ageSeconds) context.files->deleteFile(file.path);
  }
}

}  // namespace kestavo::formats
