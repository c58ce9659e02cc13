#include <ctime>

namespace kestavo::platform::detail {

bool localFields(std::time_t seconds, std::tm* fields) {
  return ::localtime_r(&seconds, fields) != nullptr;
}

}  // namespace kestavo::platform::detail
