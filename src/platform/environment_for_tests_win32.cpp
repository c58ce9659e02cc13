#include <cstdlib>

#include "platform/environment_for_tests.h"

namespace kestavo::platform {

// The C runtime's copy, which getenv reads, and the system's own both change; an empty
// value removes the variable.
bool setEnvironmentVariableForTests(const char* name, const char* value) {
  return ::_putenv_s(name, value != nullptr ? value : "") == 0;
}

EnvironmentVariableForTests::EnvironmentVariableForTests(const char* name, const char* value)
    : name_(name) {
  if (const char* old = std::getenv(name)) saved_ = old;
  setEnvironmentVariableForTests(name, value);
}

EnvironmentVariableForTests::~EnvironmentVariableForTests() {
  setEnvironmentVariableForTests(name_.c_str(), saved_ ? saved_->c_str() : nullptr);
}

}  // namespace kestavo::platform
