// Kestavo.cfg as the settings and the main window read it: arbitrary bytes as the file,
// read by both, then written back and read again. Any crash, leak or undefined behaviour
// is a finding; odd values are expected.
#include <cstddef>
#include <cstdint>

#include "config/configuration.h"
#include "config/main_window_settings.h"
#include "formats/format_registry.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kestavo::fuzz::FuzzFolder& folder = kestavo::fuzz::FuzzFolder::instance();
  folder.clear();
  std::filesystem::create_directories(folder / "kestavo");
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = folder.write("kestavo/Kestavo.cfg", bytes);

  kestavo::config::Configuration configuration;
  (void)configuration.read(path);
  (void)configuration.unitAs(1);
  (void)configuration.unitAs(configuration.NO_UNITS);
  (void)kestavo::config::settingsFileWarning(configuration);
  const std::string written = configuration.fileText();
  (void)kestavo::config::readMainWindowSettings(folder / "kestavo",
                                                kestavo::formats::pressFormatFacts());

  // What was written reads back to the same text.
  folder.write("kestavo/Kestavo.cfg", written);
  kestavo::config::Configuration again;
  (void)again.read(path);
  if (again.fileText() != written) __builtin_trap();
  return 0;
}
