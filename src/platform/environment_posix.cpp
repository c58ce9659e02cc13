/*
 * Reads the variable with getenv, matching its name exactly, and copies the value; an unset
 * variable gives none.
 */
#include <cstdlib>

#include "platform/environment.h"

namespace kestavo::platform {

std::optional<std::string> environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace kestavo::platform
