/*
 * Builds template paths in three placements and loads a template, logging one of two texts when it
 * cannot be used.
 */
#include "formats/template_files.h"

#include "platform/files.h"
#include "platform/read_limits.h"
#include "platform/text.h"

namespace kestavo::formats {

// For folder "C:\App" and name "t.ry4": kInFolder gives "C:\App\Templates\t.ry4" and kBesideFolder
// gives "C:\App\..\Templates\t.ry4". kAfterFolderText gives "C:\App\Templates\t.ry4" for both
// "C:\App" and "C:\App\", and "\Templates\t.ry4" for an empty folder.
std::string templatePath(std::string_view folder, std::string_view templateName,
                         TemplatePlace place) {
  std::string path(folder);
  switch (place) {
    case TemplatePlace::kInFolder:
      path += "\\Templates\\";
      break;
    case TemplatePlace::kAfterFolderText:
      // The folder text is meant to end in a separator; without one the name would run
      // into the folder's last name.
      if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
      path += "Templates\\";
      break;
    case TemplatePlace::kBesideFolder:
      path += "\\..\\Templates\\";
      break;
  }
  path += templateName;
  return path;
}

// Returns the content only when it exists, can be read and is not empty. A failed read logs the
// same `missing` text as an absent file, an empty file logs `empty`, and each failure writes
// exactly one line.
std::optional<std::string> loadTemplate(const ConversionContext& context,
                                        std::string_view path, TemplateFailureTexts texts,
                                        std::size_t maxBytes) {
  if (!context.files->fileExists(path)) {
    context.log.writeLine(texts.missing);
    return std::nullopt;
  }
  std::optional<std::string> content = context.files->readFile(path, maxBytes, platform::kConsoleFileLimit);
  if (!content) {
    context.log.writeLine(texts.missing);
    return std::nullopt;
  }
  if (content->empty()) {
    context.log.writeLine(texts.empty);
    return std::nullopt;
  }
  return content;
}

}  // namespace kestavo::formats
