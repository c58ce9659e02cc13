// Where console templates are found and how they are read.
#ifndef KESTAVO_FORMATS_TEMPLATE_FILES_H_
#define KESTAVO_FORMATS_TEMPLATE_FILES_H_

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "formats/conversion_context.h"

namespace kestavo::formats {

// Where a family's templates lie relative to the folder it starts from.
enum class TemplatePlace {
  kBesideFolder,     // "<folder>\..\Templates\<name>": almost every family
  kInFolder,         // "<folder>\Templates\<name>"
  kAfterFolderText,  // "<folder>Templates\<name>": the folder text ends in a separator
                     // (one is put in when it does not)
};

// The full path of the template `templateName` below `folder` (the program's working
// folder, or the data folder for the families that keep their templates there).
std::string templatePath(std::string_view folder, std::string_view templateName,
                         TemplatePlace place = TemplatePlace::kBesideFolder);

// The log texts of a template that cannot be opened or holds nothing. Most writers use
// the defaults; a few have their own texts (constants below).
struct TemplateFailureTexts {
  std::string_view missing = "missing template";
  std::string_view empty = "empty template";
};

inline constexpr TemplateFailureTexts kEpgJobTemplateTexts{"could not open template",
                                                          "empty template"};
inline constexpr TemplateFailureTexts kMillerTemplateTexts{"missing template",
                                                          "emoty template"};
inline constexpr TemplateFailureTexts kGmiLookupTemplateTexts{"lookup missing template",
                                                             "empty template"};
inline constexpr TemplateFailureTexts kRyobiRm1TemplateTexts{"missing template handle",
                                                            "empty template"};
inline constexpr TemplateFailureTexts kPerrettaFs2200TemplateTexts{"missing template",
                                                                  "Perretta file is empty!"};
inline constexpr std::string_view kGmiXmlCorruptTemplateText =
    "template is corrupted. no xml structure";
inline constexpr std::string_view kPerrettaKeyCountText = "Different keys in template!";

// The template's bytes (at most `maxBytes`), or nullopt after logging the missing or
// empty text.
std::optional<std::string> loadTemplate(
    const ConversionContext& context, std::string_view path, TemplateFailureTexts texts = {},
    std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_TEMPLATE_FILES_H_
