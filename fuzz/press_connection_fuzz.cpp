// pressconnection.xml: arbitrary bytes as the document, read over settings that came
// from an empty Kestavo.cfg in this process's folder (a Kestavo element makes the reader
// write that file). Any crash, leak or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>

#include "config/configuration.h"
#include "config/main_window_settings.h"
#include "config/press_connection.h"
#include "formats/format_registry.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestavo::fuzz::FuzzFiles& files = kestavo::fuzz::FuzzFiles::fresh();
  const std::string settingsPath = files.write("Kestavo.cfg", "");
  const std::string path = files.write(
      "pressconnection.xml", std::string_view(reinterpret_cast<const char*>(data), size));

  kestavo::config::Configuration configuration;
  (void)configuration.read(settingsPath, nullptr, files.system());
  kestavo::config::MainWindowSettings mainWindow;
  kestavo::config::PressConnection connection;
  (void)kestavo::config::readPressConnection(path, files.path(),
                                             kestavo::formats::pressFormatFacts(),
                                             configuration, mainWindow, connection, nullptr,
                                             files.system());
  return 0;
}
