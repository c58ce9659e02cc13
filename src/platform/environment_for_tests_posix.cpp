/*
 * POSIX versions of the test environment helpers: setenv with overwrite, or unsetenv for a null
 * value. The guard copies getenv's old value when it is built, and its destructor puts that value
 * back, or unsets the variable when none was set.
 */
#include <cstdlib>

#include "platform/environment_for_tests.h"

namespace kestavo::platform {

bool setEnvironmentVariableForTests(const char* name, const char* value) {
  return (value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name)) == 0;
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
