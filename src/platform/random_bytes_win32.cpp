/*
 * Fills the span from the system-preferred generator; BCryptGenRandom answers 0 on success.
 */
#include <windows.h>
#include <bcrypt.h>

#include "platform/random_bytes.h"

namespace kestavo::platform {

bool fillWithRandomBytes(std::span<std::uint8_t> bytes) {
  return BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

}  // namespace kestavo::platform
