// The memory of one tree. Its nodes, attributes and child lists are carved out of a few
// large blocks that belong to the node at the top of the tree, and go back whole when that
// node is cleared or destroyed: a parsed document is hundreds of thousands of small
// objects, and given back one by one they would stay with the allocator, scattered
// between the objects that outlive the document, instead of going back to the system.
#ifndef KESTAVO_XML_XML_ARENA_H_
#define KESTAVO_XML_XML_ARENA_H_

#include <cstddef>
#include <cstdint>

namespace kestavo::xml {

class XmlArena {
 public:
  XmlArena() = default;
  ~XmlArena() { release(); }
  XmlArena(const XmlArena&) = delete;
  XmlArena& operator=(const XmlArena&) = delete;

  // `size` bytes aligned for any object; lives until release().
  void* allocate(std::size_t size);

  // An array of `capacity` pointers (a power of two). Arrays handed back are used again
  // for the next array of their capacity, so a list that grows leaves no garbage behind;
  // the largest ones, which have blocks of their own, go back to the system at once.
  void** allocatePointers(std::size_t capacity);
  void releasePointers(void** array, std::size_t capacity) noexcept;

  // Gives every block back. Everything allocated before is gone.
  void release() noexcept;

  // Bytes taken from the system and not yet given back.
  std::size_t heldBytes() const { return heldBytes_; }
  // Those of them that are taken: all but the free rest of the newest block.
  std::size_t usedBytes() const { return heldBytes_ - static_cast<std::size_t>(end_ - cursor_); }

 private:
  struct Block {
    Block* previous;  // in its list
    Block* next;
    std::size_t size;  // with this header
  };

  static constexpr int kCapacityClasses = 40;

  Block* newBlock(Block*& list, std::size_t size);
  void unlink(Block*& list, Block* block) noexcept;

  Block* sharedBlocks_ = nullptr;  // the newest first
  Block* ownBlocks_ = nullptr;
  char* cursor_ = nullptr;         // free space of the newest shared block
  char* end_ = nullptr;
  std::size_t nextBlockSize_ = 0;
  std::size_t heldBytes_ = 0;
  void** freeArrays_[kCapacityClasses] = {};  // linked through their first entry
};

}  // namespace kestavo::xml

#endif  // KESTAVO_XML_XML_ARENA_H_
