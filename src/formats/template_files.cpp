#include "formats/template_files.h"

#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::formats {

std::string templatePath(std::string_view folder, std::string_view format,
                         std::string_view templateName) {
  std::string path(folder);
  if (platform::equalsIgnoreCase(format, "Eltromat(*.elt)")) {
    path += "\\Templates\\";
  } else if (platform::equalsIgnoreCase(format, "Goss(*.FDW)")) {
    // The folder text is meant to end in a separator; without one the name would run
    // into the folder's last name.
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    path += "Templates\\";
  } else {
    path += "\\..\\Templates\\";
  }
  path += templateName;
  return path;
}

std::optional<std::string> loadTemplate(const ConversionContext& context,
                                        std::string_view path, TemplateFailureTexts texts,
                                        std::size_t maxBytes) {
  if (!platform::fileExists(path)) {
    context.log.writeLine(texts.missing);
    return std::nullopt;
  }
  std::optional<std::string> content = platform::readFile(path, maxBytes);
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
