// The texts shown to the user, looked up by key ("BT_QUIT", "MSG_16") in the chosen
// language file, falling back to the built-in English texts.
#ifndef KESTAVO_LOG_LANGUAGE_TABLE_H_
#define KESTAVO_LOG_LANGUAGE_TABLE_H_

#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "xml/xml_node.h"

namespace kestavo::log {

// Which element below a language file's root declares its language: start-up reads
// "sclang", the main window "ksvclang".
enum class LanguageLoad { kStartUp, kMainWindow };

class LanguageTable {
 public:
  LanguageTable();
  ~LanguageTable();
  LanguageTable(const LanguageTable&) = delete;
  LanguageTable& operator=(const LanguageTable&) = delete;

  // The one table that every caption and message of the process reads.
  static LanguageTable& instance();

  // Looks through "<appDataPath>\Language\*.xml" in listing order and takes the last
  // file whose declared language equals `languageName` ignoring case. True when one
  // was taken; otherwise the table keeps what it had. A file larger than a settings
  // file (read_limits.h), or one that is no regular file, gives no language.
  bool loadLanguage(std::string_view appDataPath, std::string_view languageName,
                    LanguageLoad load, platform::FileSystem& files = platform::realFileSystem());

  // The file's text of `key` with its entity references decoded, or the built-in
  // text when the file has none; empty for a key known nowhere.
  std::string languageText(std::string_view key) const;

  // Back to the built-in texts only.
  void clear();

 private:
  mutable std::shared_mutex mutex_;
  std::unique_ptr<xml::XmlNode> document_;
};

}  // namespace kestavo::log

#endif  // KESTAVO_LOG_LANGUAGE_TABLE_H_
