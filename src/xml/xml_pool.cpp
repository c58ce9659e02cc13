#include "xml/xml_pool.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace kestavo::xml::pool {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;  // let the sanitizer see every allocation
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif
#else
constexpr bool kPooling = true;
#endif

constexpr int kKinds = kLargeArrayBlocks + 1;
constexpr std::size_t kSlabBlocks = 256;
constexpr std::size_t kLocalLimit = 32768;  // blocks a thread keeps before sharing
constexpr std::size_t kBatch = 4096;

// Free blocks are kept as arrays of addresses, not as lists threaded through the blocks:
// taking or handing over a block then never reads the (cold) block itself.
using Stack = std::vector<void*>;

struct Shared {
  std::mutex lock;
  Stack free[kKinds];
  std::vector<void*> slabs;  // keeps every slab reachable
};

Shared& shared() {
  static Shared* instance = new Shared;  // outlives every thread's exit handler
  return *instance;
}

struct ThreadCache {
  Stack free[kKinds];
};

// Plain pointers, so they stay usable while the thread's other objects go away.
thread_local ThreadCache* threadCache = nullptr;
thread_local bool threadExited = false;

void moveBlocks(Stack& from, Stack& to, std::size_t count) {
  count = std::min(count, from.size());
  to.insert(to.end(), from.end() - static_cast<std::ptrdiff_t>(count), from.end());
  from.resize(from.size() - count);
}

struct ThreadExit {
  bool armed = false;
  ~ThreadExit() {
    if (armed && threadCache) {
      Shared& s = shared();
      std::lock_guard<std::mutex> guard(s.lock);
      for (int kind = 0; kind < kKinds; ++kind) {
        moveBlocks(threadCache->free[kind], s.free[kind], threadCache->free[kind].size());
      }
      delete threadCache;
      threadCache = nullptr;
    }
    threadExited = true;
  }
};
thread_local ThreadExit threadExit;

ThreadCache* cacheOfThisThread() {
  if (threadCache || threadExited) return threadCache;
  threadExit.armed = true;  // constructs, and so registers, this thread's exit handler
  threadCache = new ThreadCache;
  for (Stack& stack : threadCache->free) stack.reserve(kLocalLimit + 1);
  return threadCache;
}

void* allocateSlowly(Kind kind, std::size_t size) {
  ThreadCache* cache = cacheOfThisThread();
  if (!cache) return ::operator new(size);
  Stack& local = cache->free[kind];
  Shared& s = shared();
  std::lock_guard<std::mutex> guard(s.lock);
  moveBlocks(s.free[kind], local, kBatch);
  if (local.empty()) {
    char* slab = static_cast<char*>(::operator new(size* kSlabBlocks));
    s.slabs.push_back(slab);
    for (std::size_t i = kSlabBlocks; i-- > 0;) local.push_back(slab + i * size);
  }
  void* block = local.back();
  local.pop_back();
  return block;
}

}  // namespace

void* allocate(Kind kind, std::size_t size) {
  if (!kPooling) return ::operator new(size);
  if (ThreadCache* cache = threadCache; cache && !cache->free[kind].empty()) {
    void* block = cache->free[kind].back();
    cache->free[kind].pop_back();
    return block;
  }
  return allocateSlowly(kind, size);
}

void release(Kind kind, void* block) noexcept {
  if (!block) return;
  if (!kPooling) {
    ::operator delete(block);
    return;
  }
  try {
    ThreadCache* cache = cacheOfThisThread();
    Shared& s = shared();
    if (!cache) {
      std::lock_guard<std::mutex> guard(s.lock);
      s.free[kind].push_back(block);
      return;
    }
    Stack& local = cache->free[kind];
    local.push_back(block);  // within the reserved capacity
    if (local.size() > kLocalLimit) {
      std::lock_guard<std::mutex> guard(s.lock);
      moveBlocks(local, s.free[kind], kBatch);
    }
  } catch (...) {
    // Out of memory for the bookkeeping: the block is simply not reused.
  }
}

}  // namespace kestavo::xml::pool
