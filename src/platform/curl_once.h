// libcurl's process-wide set-up, which must run once before the first transfer and is
// not safe to run from two threads at once.
#ifndef KESTAVO_PLATFORM_CURL_ONCE_H_
#define KESTAVO_PLATFORM_CURL_ONCE_H_

namespace kestavo::platform {

void initialiseCurlOnce();

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_CURL_ONCE_H_
