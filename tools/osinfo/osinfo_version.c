/* Commissioning aid: prints what an OSInfo library answers.
 * Usage: osinfo-version [path/to/OSInfo.so] */
#include <dlfcn.h>
#include <stdio.h>

typedef unsigned (*VersionFunction)(void);

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "./OSInfo.so";
  void* library = dlopen(path, RTLD_NOW);
  if (library == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    return 1;
  }
  VersionFunction major = (VersionFunction)dlsym(library, "GetMajorOSVersion");
  VersionFunction minor = (VersionFunction)dlsym(library, "GetMinorOSVersion");
  if (major == NULL || minor == NULL) {
    fprintf(stderr, "%s lacks GetMajorOSVersion or GetMinorOSVersion\n", path);
    return 1;
  }
  unsigned a = major(), b = minor();
  printf("%u.%u %s\n", a, b, (a == 6 && b >= 1) || a > 6 ? "accepted" : "refused");
  return 0;
}
