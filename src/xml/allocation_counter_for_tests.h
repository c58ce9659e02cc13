// Counts the bytes a test process takes through operator new: how many are live now,
// and the most that were live at once since the last resetPeak(). The counts are the
// sizes asked for, so they read the same with and without a sanitizer.
//
// The replacement operators are defined here, not declared: include this header in one
// source file of a test program, never in a library.
#ifndef KESTAVO_XML_ALLOCATION_COUNTER_FOR_TESTS_H_
#define KESTAVO_XML_ALLOCATION_COUNTER_FOR_TESTS_H_

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace kestavo::testing {

namespace allocation_counter_detail {

inline std::atomic<std::size_t> live{0};
inline std::atomic<std::size_t> peak{0};

// Each block carries its size in front, so that every form of delete can count it.
constexpr std::size_t kFront = alignof(std::max_align_t);

inline void* take(std::size_t size) noexcept {
  void* raw = std::malloc(size + kFront);
  if (!raw) return nullptr;
  *static_cast<std::size_t*>(raw) = size;
  const std::size_t now = live.fetch_add(size, std::memory_order_relaxed) + size;
  std::size_t highest = peak.load(std::memory_order_relaxed);
  while (now > highest && !peak.compare_exchange_weak(highest, now, std::memory_order_relaxed)) {
  }
  return static_cast<char*>(raw) + kFront;
}

inline void give(void* block) noexcept {
  if (!block) return;
  void* raw = static_cast<char*>(block) - kFront;
  live.fetch_sub(*static_cast<std::size_t*>(raw), std::memory_order_relaxed);
  std::free(raw);
}

}  // namespace allocation_counter_detail

inline std::size_t liveBytes() {
  return allocation_counter_detail::live.load(std::memory_order_relaxed);
}

inline std::size_t peakBytes() {
  return allocation_counter_detail::peak.load(std::memory_order_relaxed);
}

inline void resetPeak() { allocation_counter_detail::peak.store(liveBytes()); }

}  // namespace kestavo::testing

void* operator new(std::size_t size) {
  if (void* block = kestavo::testing::allocation_counter_detail::take(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return kestavo::testing::allocation_counter_detail::take(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return kestavo::testing::allocation_counter_detail::take(size);
}
void operator delete(void* block) noexcept { kestavo::testing::allocation_counter_detail::give(block); }
void operator delete[](void* block) noexcept { kestavo::testing::allocation_counter_detail::give(block); }
void operator delete(void* block, std::size_t) noexcept {
  kestavo::testing::allocation_counter_detail::give(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  kestavo::testing::allocation_counter_detail::give(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  kestavo::testing::allocation_counter_detail::give(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  kestavo::testing::allocation_counter_detail::give(block);
}

#endif  // KESTAVO_XML_ALLOCATION_COUNTER_FOR_TESTS_H_
