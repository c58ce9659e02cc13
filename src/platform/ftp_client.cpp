#include "platform/ftp_client.h"

namespace kestavo::platform {

std::vector<std::string> ftpListingNames(std::string_view listing) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    if (end == std::string_view::npos) end = listing.size();
    std::string name(listing.substr(start, end - start));
    if (!name.empty() && name.back() == '\r') name.pop_back();
    // Some servers answer a listing with the folder in front of each name.
    if (const std::size_t slash = name.find_last_of('/'); slash != std::string::npos) {
      name.erase(0, slash + 1);
    }
    if (!name.empty() && name != "." && name != "..") names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

}  // namespace kestavo::platform
