// A console FTP server's folder listing, as the readback takes it: the names in it, and
// the one that is "inkkeys.xml" in some letter case. Any crash, leak or undefined
// behaviour is a finding, and so is a name that is not one usable path component.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "links/ftp_link.h"
#include "platform/files.h"
#include "platform/ftp_client.h"
#include "platform/text.h"

using namespace kestavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view listing(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> names = platform::ftpListingNames(listing);
  for (const std::string& name : names) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\n") != std::string::npos ||
        platform::pathInFolder("/readback", name).empty()) {
      __builtin_trap();
    }
  }
  const std::string* found = links::inkKeysEntry(names);
  if (found != nullptr && !platform::equalsIgnoreCase(*found, "inkkeys.xml")) __builtin_trap();
  return 0;
}
