// Solvane's config.cfg: arbitrary bytes as the file, read into the folders and colour
// settings. Any crash, leak or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>

#include "config/configuration.h"
#include "config/press_paths.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kestavo::fuzz::FuzzFolder& folder = kestavo::fuzz::FuzzFolder::instance();
  const std::string path =
      folder.write("config.cfg", std::string_view(reinterpret_cast<const char*>(data), size));
  kestavo::config::Configuration configuration;
  kestavo::config::PressPaths paths;
  (void)kestavo::config::readPressPaths(path, folder.path(), configuration, paths);
  return 0;
}
