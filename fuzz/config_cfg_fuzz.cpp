// Solvane's config.cfg: arbitrary bytes as the file, read into the folders and colour
// settings. Any crash, leak or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>

#include "config/configuration.h"
#include "config/press_paths.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestavo::fuzz::FuzzFiles& files = kestavo::fuzz::FuzzFiles::fresh();
  const std::string path =
      files.write("config.cfg", std::string_view(reinterpret_cast<const char*>(data), size));
  kestavo::config::Configuration configuration;
  kestavo::config::PressPaths paths;
  (void)kestavo::config::readPressPaths(path, files.path(), configuration, paths,
                                        files.system());
  return 0;
}
