#include "platform/temporary_names.h"

#include <charconv>
#include <cstdint>

namespace kestavo::platform {
namespace {

constexpr std::string_view kEnding = ".tmp";

// A whole number of plain decimal digits as the writer prints it: no sign, no leading
// zero, within 32 bits (a process id on both systems).
std::optional<unsigned long> printedNumber(std::string_view digits) {
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string temporaryNameFor(std::string_view name, unsigned long processId,
                             unsigned long count) {
  if (name.size() > kTemporaryNameKept) name = name.substr(0, kTemporaryNameKept);
  return "." + std::string(name) + "." + std::to_string(processId) + "-" +
         std::to_string(count) + std::string(kEnding);
}

std::optional<unsigned long> temporaryNameOwner(std::string_view name) {
  if (name.size() <= kEnding.size() || name.front() != '.' ||
      name.substr(name.size() - kEnding.size()) != kEnding) {
    return std::nullopt;
  }
  name.remove_suffix(kEnding.size());
  const std::size_t lastDot = name.rfind('.');
  // At least one character of the file's own name between the two dots.
  if (lastDot == std::string_view::npos || lastDot < 2) return std::nullopt;
  const std::string_view stamp = name.substr(lastDot + 1);
  const std::size_t dash = stamp.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::optional<unsigned long> processId = printedNumber(stamp.substr(0, dash));
  if (!processId || *processId == 0 || !printedNumber(stamp.substr(dash + 1))) {
    return std::nullopt;
  }
  return processId;
}

}  // namespace kestavo::platform
