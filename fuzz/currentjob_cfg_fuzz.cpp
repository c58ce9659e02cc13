// Solvane's currentjob.cfg: arbitrary bytes as the file, read over the border key and
// template settings. Any crash, leak or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>

#include "config/current_job_settings.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestavo::fuzz::FuzzFiles& files = kestavo::fuzz::FuzzFiles::fresh();
  const std::string path = files.write(
      "currentjob.cfg", std::string_view(reinterpret_cast<const char*>(data), size));
  kestavo::config::PressPaths paths;
  (void)kestavo::config::readCurrentJobSettings(path, paths, files.system());
  return 0;
}
