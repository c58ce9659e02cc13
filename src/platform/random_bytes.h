// Bytes from the system's cryptographic random source, for tokens that must not be
// guessed.
#ifndef KESTAVO_PLATFORM_RANDOM_BYTES_H_
#define KESTAVO_PLATFORM_RANDOM_BYTES_H_

#include <cstdint>
#include <span>

namespace kestavo::platform {

// Fills `bytes` whole; false when the source failed (nothing usable was written).
bool fillWithRandomBytes(std::span<std::uint8_t> bytes);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_RANDOM_BYTES_H_
