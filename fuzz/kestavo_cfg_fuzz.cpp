// Kestavo.cfg as the settings and the main window read it: arbitrary bytes as the file,
// read by both, then written back and read again; and the tag index the readers use
// against the plain search for a few keys. Any crash, leak or undefined behaviour
// is a finding; odd values are expected.
#include <cstddef>
#include <cstdint>

#include "config/configuration.h"
#include "config/main_window_settings.h"
#include "config/tag_value.h"
#include "formats/format_registry.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestavo::fuzz::FuzzFiles& files = kestavo::fuzz::FuzzFiles::fresh();
  const std::string folder = files.folder("kestavo");
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = files.write("kestavo/Kestavo.cfg", bytes);

  // The one-pass index finds what the per-key search finds.
  const kestavo::config::TagIndex tags(bytes);
  for (const char* key : {"A", "LANG", "NO_UNITS", "SET_UNITS1_AS", "PRESS_FORMAT", "IP_PORT"}) {
    if (tags.value(key) != kestavo::config::tagValue(bytes, key)) __builtin_trap();
  }

  kestavo::config::Configuration configuration;
  (void)configuration.read(path, nullptr, files.system());
  (void)configuration.unitAs(1);
  (void)configuration.unitAs(configuration.NO_UNITS);
  (void)kestavo::config::settingsFileWarning(configuration, files.system());
  const std::string written = configuration.fileText();
  (void)kestavo::config::readMainWindowSettings(folder, kestavo::formats::pressFormatFacts(),
                                                files.system());

  // What was written reads back to the same text.
  files.write("kestavo/Kestavo.cfg", written);
  kestavo::config::Configuration again;
  (void)again.read(path, nullptr, files.system());
  if (again.fileText() != written) __builtin_trap();
  return 0;
}
