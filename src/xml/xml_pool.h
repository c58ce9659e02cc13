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

enum Kind : int {
  kNodeBlocks = 0,
  kAttributeBlocks = 1,
  kSmallArrayBlocks = 2,   // kSmallArray pointers
  kMediumArrayBlocks = 3,  // twice as many
  kLargeArrayBlocks = 4,   // four times as many
};

void* allocate(Kind kind, std::size_t size);
void release(Kind kind, void* block) noexcept;

// Most nodes have a handful of children and attributes: their first arrays (of
// kSmallArray pointers, and the two doublings after it, which elements of workflow
// documents with their 5 to 15 attributes go through) come from the pool, larger ones
// from the general allocator.
inline constexpr std::size_t kSmallArray = 4;

// The pool kind for an array of `count` pointers, or -1 for the general allocator.
constexpr int arrayKind(std::size_t count) {
  return count == kSmallArray       ? kSmallArrayBlocks
         : count == 2 * kSmallArray ? kMediumArrayBlocks
         : count == 4 * kSmallArray ? kLargeArrayBlocks
                                    : -1;
}

template <typename T>
struct SmallArrayAllocator {
  using value_type = T;
  SmallArrayAllocator() = default;
  template <typename U>
  SmallArrayAllocator(const SmallArrayAllocator<U>&) {}

  T* allocate(std::size_t count) {
    const int kind = sizeof(T) == sizeof(void*) ? arrayKind(count) : -1;
    if (kind >= 0) {
      return static_cast<T*>(pool::allocate(static_cast<Kind>(kind), count * sizeof(void*)));
    }
    return static_cast<T*>(::operator new(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept {
    const int kind = sizeof(T) == sizeof(void*) ? arrayKind(count) : -1;
    if (kind >= 0) {
      pool::release(static_cast<Kind>(kind), block);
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
