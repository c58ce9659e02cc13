// A language file: arbitrary bytes as the one file of the Language folder, loaded for
// the language it may declare (the first byte picks the start-up or the main window's
// load) and asked for built-in keys, a key the file may hold and a key taken from the
// input. Any crash, leak or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "log/language_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestavo::fuzz::FuzzFiles& files = kestavo::fuzz::FuzzFiles::fresh();
  kestavo::fuzz::InputBytes input(data, size);
  const auto load = (input.take() & 1) != 0 ? kestavo::log::LanguageLoad::kMainWindow
                                            : kestavo::log::LanguageLoad::kStartUp;
  const std::string_view text = input.rest();
  files.folder("Language");
  files.write("Language/english.xml", text);

  kestavo::log::LanguageTable table;
  (void)table.loadLanguage(files.path(), "English", load, files.system());
  for (const char* key : {"BT_QUIT", "MSG_16", "MSG_p38", "MSG_l9", "UNKNOWN_KEY", ""}) {
    (void)table.languageText(key);
  }
  // A key from the input: the name of an element it may hold.
  const std::size_t open = text.find('<', text.size() / 2);
  if (open != std::string_view::npos) {
    const std::size_t end = text.find_first_of(" >/", open + 1);
    (void)table.languageText(text.substr(open + 1, end == std::string_view::npos
                                                       ? std::string_view::npos
                                                       : end - open - 1));
  }
  return 0;
}
