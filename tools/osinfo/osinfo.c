/* OSInfo: the two version exports that start-up asks before it runs.
 *
 * The connector was written against Windows version numbers and accepts 6.1 and
 * later. On Windows the library answers the real version, from RtlGetVersion (which,
 * unlike GetVersionEx, is not held at 6.2 for programs without a compatibility
 * manifest). A Linux kernel's release "M.m" is answered as major M + 3 and minor m, so
 * kernel 3.10 answers 6.10 and every kernel from 3.10 on is accepted, while the
 * version rule itself stays unchanged. */
#include <stdio.h>

#ifdef _WIN32
#include <windows.h>
#define OSINFO_EXPORT __declspec(dllexport)
#else
#include <sys/utsname.h>
#define OSINFO_EXPORT __attribute__((visibility("default")))
#endif

#if defined(OSINFO_FIXED_MAJOR)
OSINFO_EXPORT unsigned GetMajorOSVersion(void) { return OSINFO_FIXED_MAJOR; }
OSINFO_EXPORT unsigned GetMinorOSVersion(void) { return OSINFO_FIXED_MINOR; }
#else
#ifdef _WIN32
typedef LONG(WINAPI* RtlGetVersionFunction)(OSVERSIONINFOW*);

static void systemVersion(unsigned* major, unsigned* minor) {
  OSVERSIONINFOW info;
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  RtlGetVersionFunction getVersion =
      ntdll != NULL ? (RtlGetVersionFunction)(void*)GetProcAddress(ntdll, "RtlGetVersion") : NULL;
  *major = 0;
  *minor = 0;
  ZeroMemory(&info, sizeof info);
  info.dwOSVersionInfoSize = sizeof info;
  if (getVersion == NULL || getVersion(&info) != 0) return;
  *major = info.dwMajorVersion;
  *minor = info.dwMinorVersion;
}
#else
static void systemVersion(unsigned* major, unsigned* minor) {
  struct utsname name;
  *major = 0;
  *minor = 0;
  if (uname(&name) != 0) return;
  if (sscanf(name.release, "%u.%u", major, minor) < 1) {
    *major = 0;
    *minor = 0;
    return;
  }
  *major += 3;
}
#endif

OSINFO_EXPORT unsigned GetMajorOSVersion(void) {
  unsigned major, minor;
  systemVersion(&major, &minor);
  return major;
}

OSINFO_EXPORT unsigned GetMinorOSVersion(void) {
  unsigned major, minor;
  systemVersion(&major, &minor);
  return minor;
}
#endif
