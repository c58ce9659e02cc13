// The card side-settings file configcard.cfg: arbitrary bytes as the file, read where the
// card link and the floppy-emulator link read it (beside the installation folder) and
// turned into the card's receive polls and the emulator's time-out and retry count. Any
// crash, leak or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "links/card_settings.h"
#include "links/card_side_settings.h"
#include "links/diskora_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestavo::fuzz::FuzzFiles& files = kestavo::fuzz::FuzzFiles::fresh();
  // The file system in memory takes ".." as a name: the folder the reader climbs to is
  // made by that name.
  files.folder("kestavo/..");
  files.write("kestavo/../configcard.cfg",
              std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string text = kestavo::links::readCardSideSettings(files.system(), files / "kestavo");
  (void)kestavo::links::cardSettingsFrom(text);
  (void)kestavo::links::diskoraSettingValues("192.168.1.1", text);
  (void)kestavo::links::cardSideSettingValue(text, "NO TRYINGS=");
  return 0;
}
