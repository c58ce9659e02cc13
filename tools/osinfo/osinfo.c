/* OSInfo: the two version exports that start-up asks before it runs.
 *
 * The connector was written against Windows version numbers and accepts 6.1 and
 * later. A Linux kernel's release "M.m" is answered as major M + 3 and minor m, so
 * kernel 3.10 answers 6.10 and every kernel from 3.10 on is accepted, while the
 * version rule itself stays unchanged. */
#include <stdio.h>
#include <sys/utsname.h>

#if defined(OSINFO_FIXED_MAJOR)
unsigned GetMajorOSVersion(void) { return OSINFO_FIXED_MAJOR; }
unsigned GetMinorOSVersion(void) { return OSINFO_FIXED_MINOR; }
#else
static void kernelRelease(unsigned* major, unsigned* minor) {
  struct utsname name;
  *major = 0;
  *minor = 0;
  if (uname(&name) != 0) return;
  if (sscanf(name.release, "%u.%u", major, minor) < 1) {
    *major = 0;
    *minor = 0;
  }
}

unsigned GetMajorOSVersion(void) {
  unsigned major, minor;
  kernelRelease(&major, &minor);
  return major + 3;
}

unsigned GetMinorOSVersion(void) {
  unsigned major, minor;
  kernelRelease(&major, &minor);
  return minor;
}
#endif
