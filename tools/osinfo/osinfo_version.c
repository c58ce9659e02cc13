/* Commissioning aid: prints what an OSInfo library answers.
 * Usage: osinfo-version [path/to/OSInfo.so or OSInfo.dll] */
#include <stdio.h>

#ifdef _WIN32
#include <windows.h>
/* The default library is looked for in the current folder. */
#define DEFAULT_LIBRARY ".\\OSInfo.dll"
#else
#include <dlfcn.h>
#define DEFAULT_LIBRARY "./OSInfo.so"
#endif

typedef unsigned (*VersionFunction)(void);

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : DEFAULT_LIBRARY;
#ifdef _WIN32
  HMODULE library = LoadLibraryA(path);
  if (library == NULL) {
    fprintf(stderr, "cannot load %s: error %lu\n", path, (unsigned long)GetLastError());
    return 1;
  }
  VersionFunction major = (VersionFunction)(void*)GetProcAddress(library, "GetMajorOSVersion");
  VersionFunction minor = (VersionFunction)(void*)GetProcAddress(library, "GetMinorOSVersion");
#else
  /* RTLD_NOW resolves every symbol while loading, so a library with unresolved needs fails here. */
  void* library = dlopen(path, RTLD_NOW);
  if (library == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    return 1;
  }
  VersionFunction major = (VersionFunction)dlsym(library, "GetMajorOSVersion");
  VersionFunction minor = (VersionFunction)dlsym(library, "GetMinorOSVersion");
#endif
  if (major == NULL || minor == NULL) {
    fprintf(stderr, "%s lacks GetMajorOSVersion or GetMinorOSVersion\n", path);
    return 1;
  }
  /* This is the start-up rule of 6.1 or later: 6.0 is refused, while 6.10 and 7.0 are accepted.
     Either verdict ends with 0; only a load or lookup failure ends with 1. */
  unsigned a = major(), b = minor();
  printf("%u.%u %s\n", a, b, (a == 6 && b >= 1) || a > 6 ? "accepted" : "refused");
  return 0;
}
