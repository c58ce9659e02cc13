// Recycles the fixed-size blocks of nodes and attributes. A parsed document is tens of
// thousands of small objects that are created and destroyed together; the general
// allocator spends more time on them than the parser spends on the text. Blocks are kept
// on per-thread free lists (handed to a shared list beyond a limit, so a thread that only
// frees cannot hoard them) and never returned to the system.
#ifndef KESTAVO_XML_XML_POOL_H_
#define KESTAVO_XML_XML_POOL_H_

#include <cstddef>
#include <new>

namespace kestavo::xml::pool {

enum Kind : int { kNodeBlocks = 0, kAttributeBlocks = 1, kSmallArrayBlocks = 2 };

void* allocate(Kind kind, std::size_t size);
void release(Kind kind, void* block) noexcept;

// Most nodes have a handful of children and attributes: their first array (of
// kSmallArray pointers) comes from the pool, larger ones from the general allocator.
inline constexpr std::size_t kSmallArray = 4;

template <typename T>
struct SmallArrayAllocator {
  using value_type = T;
  SmallArrayAllocator() = default;
  template <typename U>
  SmallArrayAllocator(const SmallArrayAllocator<U>&) {}

  T* allocate(std::size_t count) {
    if (count == kSmallArray && sizeof(T) == sizeof(void*)) {
      return static_cast<T*>(pool::allocate(kSmallArrayBlocks, kSmallArray * sizeof(void*)));
    }
    return static_cast<T*>(::operator new(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept {
    if (count == kSmallArray && sizeof(T) == sizeof(void*)) {
      pool::release(kSmallArrayBlocks, block);
    } else {
      ::operator delete(block);
    }
  }
  template <typename U>
  bool operator==(const SmallArrayAllocator<U>&) const {
    return true;
  }
};

}  // namespace kestavo::xml::pool

#endif  // KESTAVO_XML_XML_POOL_H_
