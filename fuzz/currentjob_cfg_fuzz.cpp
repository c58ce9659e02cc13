// Solvane's currentjob.cfg: arbitrary bytes as the file, read over the border key and
// template settings. Any crash, leak or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>

#include "config/current_job_settings.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = kestavo::fuzz::FuzzFolder::instance().write(
      "currentjob.cfg", std::string_view(reinterpret_cast<const char*>(data), size));
  kestavo::config::PressPaths paths;
  (void)kestavo::config::readCurrentJobSettings(path, paths);
  return 0;
}
