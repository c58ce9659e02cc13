// Sets (or, for a null value, removes) one environment variable of this process for as
// long as it lives, and puts back what was there before.
#ifndef KESTAVO_PLATFORM_ENVIRONMENT_FOR_TESTS_H_
#define KESTAVO_PLATFORM_ENVIRONMENT_FOR_TESTS_H_

#include <optional>
#include <string>

namespace kestavo::platform {

class EnvironmentVariableForTests {
 public:
  EnvironmentVariableForTests(const char* name, const char* value);
  ~EnvironmentVariableForTests();
  EnvironmentVariableForTests(const EnvironmentVariableForTests&) = delete;
  EnvironmentVariableForTests& operator=(const EnvironmentVariableForTests&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// The same without the restoring, for tests that set a variable for the rest of their
// run: true when it took.
bool setEnvironmentVariableForTests(const char* name, const char* value);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_ENVIRONMENT_FOR_TESTS_H_
