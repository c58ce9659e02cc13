#include "xml/xml_arena.h"

#include <algorithm>
#include <bit>
#include <new>

namespace kestavo::xml {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSharedBlocks = false;  // a block per object, so the sanitizer sees each one
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSharedBlocks = false;
#else
constexpr bool kSharedBlocks = true;
#endif
#else
constexpr bool kSharedBlocks = true;
#endif

// Nodes and attributes hold pointers and strings, nothing wider.
constexpr std::size_t kAlignment = alignof(void*);
constexpr std::size_t kHeader = (sizeof(void*) * 3 + kAlignment - 1) / kAlignment * kAlignment;

// A small tree (a status document) takes one small block; a large one soon takes blocks
// of a megabyte, few enough that their bookkeeping costs nothing.
constexpr std::size_t kFirstBlock = 4096;
constexpr std::size_t kLargestBlock = 1024 * 1024;
// Larger objects get a block of their own, which the largest child lists give back as
// soon as they are replaced.
constexpr std::size_t kOwnBlockAbove = 64 * 1024;

std::size_t roundUp(std::size_t size) { return (size + kAlignment - 1) / kAlignment * kAlignment; }

bool hasOwnBlock(std::size_t size) { return !kSharedBlocks || size > kOwnBlockAbove; }

}  // namespace

XmlArena::Block* XmlArena::newBlock(Block*& list, std::size_t size) {
  auto* block = static_cast<Block*>(::operator new(size));
  block->previous = nullptr;
  block->next = list;
  block->size = size;
  if (list) list->previous = block;
  list = block;
  heldBytes_ += size;
  return block;
}

void XmlArena::unlink(Block*& list, Block* block) noexcept {
  if (block->previous) {
    block->previous->next = block->next;
  } else {
    list = block->next;
  }
  if (block->next) block->next->previous = block->previous;
  heldBytes_ -= block->size;
}

void* XmlArena::allocate(std::size_t size) {
  size = roundUp(std::max<std::size_t>(size, 1));
  if (hasOwnBlock(size)) return reinterpret_cast<char*>(newBlock(ownBlocks_, kHeader + size)) + kHeader;
  if (static_cast<std::size_t>(end_ - cursor_) < size) {
    nextBlockSize_ = nextBlockSize_ == 0 ? kFirstBlock : std::min(nextBlockSize_ * 2, kLargestBlock);
    Block* block = newBlock(sharedBlocks_, nextBlockSize_);
    cursor_ = reinterpret_cast<char*>(block) + kHeader;
    end_ = reinterpret_cast<char*>(block) + block->size;
  }
  void* object = cursor_;
  cursor_ += size;
  return object;
}

void** XmlArena::allocatePointers(std::size_t capacity) {
  const int capacityClass = std::countr_zero(capacity);
  if (capacityClass < kCapacityClasses && freeArrays_[capacityClass]) {
    void** array = freeArrays_[capacityClass];
    freeArrays_[capacityClass] = static_cast<void**>(array[0]);
    return array;
  }
  return static_cast<void**>(allocate(capacity * sizeof(void*)));
}

void XmlArena::releasePointers(void** array, std::size_t capacity) noexcept {
  if (!array) return;
  const std::size_t size = roundUp(capacity * sizeof(void*));
  if (hasOwnBlock(size)) {
    Block* block = reinterpret_cast<Block*>(reinterpret_cast<char*>(array) - kHeader);
    unlink(ownBlocks_, block);
    ::operator delete(block);
    return;
  }
  const int capacityClass = std::countr_zero(capacity);
  if (capacityClass >= kCapacityClasses) return;
  array[0] = freeArrays_[capacityClass];
  freeArrays_[capacityClass] = array;
}

void XmlArena::release() noexcept {
  for (Block* list : {sharedBlocks_, ownBlocks_}) {
    while (list) {
      Block* block = list;
      list = block->next;
      ::operator delete(block);
    }
  }
  sharedBlocks_ = ownBlocks_ = nullptr;
  cursor_ = end_ = nullptr;
  nextBlockSize_ = 0;
  heldBytes_ = 0;
  for (void**& list : freeArrays_) list = nullptr;
}

}  // namespace kestavo::xml
