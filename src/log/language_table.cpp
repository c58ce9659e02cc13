/*
 * Keeps at most one parsed language document behind a shared mutex and answers text lookups from
 * it, falling back to the built-in English table. loadLanguage lists the Language folder through
 * the given file system, parses every .xml file and reads the language name from the element
 * chosen by the load kind. It swaps in the last match under an exclusive lock, while parsing
 * happens before the lock, so readers are not blocked meanwhile. languageText reads under a shared
 * lock, decodes entity references, and turns to the built-in text when the result is empty.
 */
#include "log/language_table.h"

#include <mutex>
#include <optional>

#include "log/built_in_texts.h"
#include "platform/files.h"
#include "platform/read_limits.h"
#include "platform/text.h"

namespace kestavo::log {
namespace {

const char* declaringElement(LanguageLoad load) {
  return load == LanguageLoad::kStartUp ? "sclang" : "ksvclang";
}

// Parses one language file; nothing when it cannot be read or is not a document.
std::unique_ptr<xml::XmlNode> parseLanguageFile(platform::FileSystem& files,
                                                const std::string& path) {
  const std::optional<std::string> content =
      files.readWholeFile(path, platform::kSettingsFileLimit);
  if (!content) return nullptr;
  auto root = std::make_unique<xml::XmlNode>();
  xml::XmlParseOptions options;
  // A parse that succeeds but leaves the root unnamed counts as no document.
  if (!root->load(*content, options) || root->name.empty()) return nullptr;
  return root;
}

std::string declaredLanguage(const xml::XmlNode& root, LanguageLoad load) {
  const std::optional<std::string> name =
      root.childAttributeValue(declaringElement(load), "name");
  // An absent attribute yields an empty name, which the caller never accepts as a match.
  return name ? platform::toUpper(platform::trim(*name)) : std::string();
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string result;
  result.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t found = text.find(from); found != std::string::npos;
       found = text.find(from, start)) {
    result.append(text, start, found - start);
    result.append(to);
    // Scanning resumes past each replacement, so text inserted from `to` is never matched again
    // within one call.
    start = found + from.size();
  }
  result.append(text, start, std::string::npos);
  text = std::move(result);
}

// The printer encodes what the parser decoded, so the references are undone here one
// after another: "&amp;lt;" in the file ends as "<".
std::string decodeReferences(std::string text) {
  replaceAll(text, "&quot;", "\"");
  replaceAll(text, "&apos;", "'");
  replaceAll(text, "&amp;", "&");
  replaceAll(text, "&lt;", "<");
  replaceAll(text, "&gt;", ">");
  return text;
}

}  // namespace

LanguageTable::LanguageTable() = default;
LanguageTable::~LanguageTable() = default;

LanguageTable& LanguageTable::instance() {
  static LanguageTable table;
  return table;
}

bool LanguageTable::loadLanguage(std::string_view appDataPath, std::string_view languageName,
                                 LanguageLoad load, platform::FileSystem& files) {
  const std::string pattern = std::string(appDataPath) + "\\Language\\*.xml";
  std::unique_ptr<xml::XmlNode> chosen;
  for (const platform::FileInfo& entry : files.findFiles(pattern)) {
    if (entry.isDirectory) continue;
    const std::string lowerPath = platform::toLower(entry.path);
    // The extension is checked again on each listed path, ignoring case. Paths shorter than four
    // characters are skipped first so the compare stays in range.
    if (lowerPath.size() < 4 || lowerPath.compare(lowerPath.size() - 4, 4, ".xml") != 0) {
      continue;
    }
    std::unique_ptr<xml::XmlNode> root = parseLanguageFile(files, entry.path);
    if (!root) continue;
    const std::string language = declaredLanguage(*root, load);
    // There is no break, so a later match replaces an earlier one and the last file in listing
    // order wins.
    if (!language.empty() && platform::equalsIgnoreCase(language, languageName)) {
      chosen = std::move(root);
    }
  }
  if (!chosen) return false;
  // The exclusive lock covers only the swap; the previous document is freed while it is held.
  std::unique_lock lock(mutex_);
  document_ = std::move(chosen);
  return true;
}

std::string LanguageTable::languageText(std::string_view key) const {
  std::string text;
  {
    std::shared_lock lock(mutex_);
    if (document_) {
      // The root itself may carry the key; otherwise the first descendant found supplies the text.
      const xml::XmlNode* node =
          document_->name == key ? document_.get() : document_->findDescendant(key);
      if (node) text = decodeReferences(node->text());
    }
  }
  // An empty text in the file also falls back, so a blank entry never hides the built-in text.
  if (text.empty()) text = builtInText(key);
  return text;
}

void LanguageTable::clear() {
  std::unique_lock lock(mutex_);
  document_.reset();
}

}  // namespace kestavo::log
