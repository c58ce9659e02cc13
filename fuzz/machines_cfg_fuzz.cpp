// The installation's machines.cfg: arbitrary bytes as the file, read into the main
// window's machine identity. Any crash, leak or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>

#include "config/machines_file.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = kestavo::fuzz::FuzzFolder::instance().write(
      "machines.cfg", std::string_view(reinterpret_cast<const char*>(data), size));
  kestavo::config::MainWindowSettings mainWindow;
  (void)kestavo::config::readMachines(path, mainWindow);
  return 0;
}
