/*
 * Runs curl_global_init once per process; std::call_once makes concurrent first callers wait.
 */
#include "platform/curl_once.h"

#include <curl/curl.h>

#include <mutex>

namespace kestavo::platform {

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace kestavo::platform
