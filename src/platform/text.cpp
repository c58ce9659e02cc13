#include "platform/text.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kestavo::platform {
namespace detail {

// Switches this thread to the C locale; the answer goes back to leaveCLocale.
void* enterCLocale();
void leaveCLocale(void* previous);
// strtod in the C locale.
double strtodC(const char* text);

}  // namespace detail

namespace {

// Number texts must not depend on a locale that someone set for the whole process:
// console files expect a decimal point. The system's calls for that live in
// text_posix.cpp and text_win32.cpp.
class ScopedCLocale {
 public:
  ScopedCLocale() : previous_(detail::enterCLocale()) {}
  ~ScopedCLocale() { detail::leaveCLocale(previous_); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  void* previous_;
};

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// strtol and strtod need a terminated string; the views handed to us often are not.
// Short texts stay on the stack.
template <typename Parse>
auto withTerminatedCopy(std::string_view text, Parse parse) {
  char small[128];
  if (text.size() < sizeof(small)) {
    std::memcpy(small, text.data(), text.size());
    small[text.size()] = '\0';
    return parse(static_cast<const char*>(small));
  }
  std::string copy(text);
  return parse(copy.c_str());
}

}  // namespace

std::string cformat(const char* format, ...) {
  ScopedCLocale locale;
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(small, sizeof(small), format, args);
  va_end(args);
  std::string result;
  if (length < 0) {
    va_end(again);
    return result;
  }
  if (static_cast<std::size_t>(length) < sizeof(small)) {
    result.assign(small, static_cast<std::size_t>(length));
  } else {
    result.resize(static_cast<std::size_t>(length));
    std::vsnprintf(result.data(), result.size() + 1, format, again);
  }
  va_end(again);
  return result;
}

std::string toLower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = lowerAscii(c);
  return result;
}

std::string toUpper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upperAscii(c);
  return result;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

std::size_t findIgnoreCase(std::string_view haystack, std::string_view needle) {
  if (needle.size() > haystack.size()) return std::string_view::npos;
  for (std::size_t start = 0; start + needle.size() <= haystack.size(); ++start) {
    if (equalsIgnoreCase(haystack.substr(start, needle.size()), needle)) return start;
  }
  return std::string_view::npos;
}

int atoiC(std::string_view text) {
  return withTerminatedCopy(text, [](const char* s) {
    const int savedErrno = errno;
    const long value = std::strtol(s, nullptr, 10);
    errno = savedErrno;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
  });
}

double atofC(std::string_view text) {
  return withTerminatedCopy(text, [](const char* s) {
    const int savedErrno = errno;
    const double value = detail::strtodC(s);
    errno = savedErrno;
    return value;
  });
}

std::string trim(std::string_view text) {
  constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kWhiteSpace);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace kestavo::platform
