// The installation's machines.cfg: arbitrary bytes as the file, read into the main
// window's machine identity. Any crash, leak or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>

#include "config/machines_file.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestavo::fuzz::FuzzFiles& files = kestavo::fuzz::FuzzFiles::fresh();
  const std::string path =
      files.write("machines.cfg", std::string_view(reinterpret_cast<const char*>(data), size));
  kestavo::config::MainWindowSettings mainWindow;
  (void)kestavo::config::readMachines(path, mainWindow, files.system());
  return 0;
}
