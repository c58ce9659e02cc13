// A small XML document library: a tree of nodes in memory, a forgiving single-pass
// parser over text already in memory, and a printer that writes indented text with
// CR LF line ends. No namespaces, no DTDs, no character encodings: text is 8-bit.
// Every XML file of the program is read and written with it; callers do their own
// file input and output.
#ifndef KESTAVO_XML_XML_NODE_H_
#define KESTAVO_XML_XML_NODE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml_arena.h"

namespace kestavo::xml {

struct XmlEntity {
  char character;
  std::string reference;  // "&amp;" ...
  std::size_t length;     // reference.size()
};

// Ordered: when decoding, the first entry whose reference starts at a position wins.
struct XmlEntityTable {
  std::vector<XmlEntity> entries;

  // The program's table: & " ' < > in this order.
  static const XmlEntityTable& standard();
};

struct XmlParseOptions {
  bool trimValue = false;
  bool decodeEntities = true;
  const XmlEntityTable* entities = &XmlEntityTable::standard();
  char escapeChar = '\\';
  bool forceParse = false;
  // Set by the first error of a parse; later errors leave them alone.
  bool errorOccurred = false;
  std::size_t errorPosition = 0;
  // 1 not closed, 2 missing end tag, 3 end tag mismatch, 4 attribute error,
  // 5 nested deeper than kMaxDepth elements, 6 more nodes and attributes than the text's
  // size allows (kTreeBytesPerTextByte)
  int errorCode = 0;
  std::string errorText;

  // The process-wide instance with the defaults. Callers never change its settings,
  // so its error fields keep the first error seen since start.
  static XmlParseOptions& defaults();
};

struct XmlPrintOptions {
  bool newLines = true;
  bool encodeEntities = true;
  char quoteChar = '"';
  const XmlEntityTable* entities = &XmlEntityTable::standard();
  // Depth at which printing starts. A print counts its own depth from here and never
  // changes this field, so threads can share one instance.
  int indentLevel = 0;

  static const XmlPrintOptions& defaults();
};

class XmlNode;

// Elements nested deeper than this fail to load (code 5) instead of exhausting the stack.
inline constexpr int kMaxDepth = 2000;

// The node budget of a load: the tree it builds (its arena, and the strings too long to
// live inside their nodes) may take at most this many bytes per byte of the text it reads,
// plus kTreeBytesFloor, so that a short text still has room for a deep or dense tree; one
// node or attribute beyond that fails the load (code 6). A node takes about 150 bytes and
// an attribute about 90, while a text can hold a node in four bytes ("<b/>") and an
// attribute in two (" a"): without a budget such a text takes 40 times its size. Documents
// shaped like job tickets and workflow messages take 2 to 5 bytes per byte; 16 leaves
// room for far denser ones while it bounds what a text built to exhaust the memory gets.
inline constexpr std::size_t kTreeBytesPerTextByte = 16;
inline constexpr std::size_t kTreeBytesFloor = 1024 * 1024;

struct XmlAttribute {
  std::string name;
  std::string value;
  XmlNode* parent = nullptr;
};

enum XmlNodeType : int {
  kElement = 0,
  kProcessingInstruction = 1,
  kComment = 2,
  kCData = 3,
  kDocument = 4,
};

class XmlNode {
 public:
  XmlNode() = default;
  explicit XmlNode(std::string name, std::string value = {}, int type = kElement);
  ~XmlNode();
  XmlNode(const XmlNode&) = delete;
  XmlNode& operator=(const XmlNode&) = delete;

  std::string name;   // "#COMMENT", "#CDATA", or the target of a processing instruction
  std::string value;  // first stretch of character data, or comment / CDATA content
  XmlNode* parent = nullptr;
  int type = kElement;
  XmlNode* document = nullptr;

  // Clears this node and parses the first element of `text` from `start` into it. The
  // tree gets an arena of its own (see xml_arena.h), given back whole when this node is
  // cleared, loaded again or destroyed.
  // Answers the position just after the element, or nullopt on error (the error is
  // recorded in `options` unless an earlier one is there already). The partial tree
  // stays. Called on a document node, the processing instructions and comments before
  // the first element become its children, followed by that element.
  std::optional<std::size_t> load(std::string_view text,
                                  XmlParseOptions& options = XmlParseOptions::defaults(),
                                  std::size_t start = 0);

  std::string print(const XmlPrintOptions& options = XmlPrintOptions::defaults()) const;
  std::string text(const XmlPrintOptions& options = XmlPrintOptions::defaults()) const;

  XmlNode* findChild(std::string_view childName) const;
  XmlNode* childAt(std::size_t index) const;
  std::size_t childCount() const { return children_.size(); }
  std::vector<XmlNode*> children() const;

  XmlNode* findDescendant(std::string_view descendantName) const;
  XmlNode* findDescendantWithAttribute(
      std::string_view descendantName, std::string_view attributeName,
      std::optional<std::string_view> attributeValue = std::nullopt) const;

  const XmlAttribute* attribute(std::string_view attributeName) const;
  XmlAttribute* attribute(std::string_view attributeName);
  std::optional<std::string> attributeValue(std::string_view attributeName) const;
  std::optional<std::string> childAttributeValue(std::string_view childName,
                                                 std::string_view attributeName) const;
  std::size_t attributeCount() const { return attributes_.size(); }
  const XmlAttribute& attributeAt(std::size_t index) const { return *attributes_[index]; }

  // The child belongs to this node's document, or to this node when it is a document.
  XmlNode* addChild(std::string childName, std::string childValue = {});
  XmlAttribute* addAttribute(std::string attributeName, std::string attributeValue);

  // Appends an already built node (used by the parser and by callers that build
  // comments or processing instructions); this node takes ownership.
  XmlNode* appendChild(std::unique_ptr<XmlNode> child);

  // Clears this node, then copies name, value, type, document and attributes of `other`
  // and deep-copies its children. `parent` stays: it names the node that owns this one.
  // `other` may be this node's ancestor or descendant.
  void copyFrom(const XmlNode& other);

  // Drops all children and attributes.
  void clear();

 private:
  // Owned pointers to objects in the tree's arena (a node handed to appendChild stays
  // where it was made), in an array from the same arena.
  template <typename T>
  class List {
   public:
    T* const* begin() const { return items_; }
    T* const* end() const { return items_ + size_; }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    T* operator[](std::size_t index) const { return items_[index]; }
    void push_back(XmlArena& arena, T* item) {
      if (size_ == capacity_) grow(arena);
      items_[size_++] = item;
    }
    // Forgets the items (their owner destroys them) and hands the array back.
    void reset(XmlArena* arena) noexcept {
      if (arena) arena->releasePointers(reinterpret_cast<void**>(items_), capacity_);
      items_ = nullptr;
      size_ = 0;
      capacity_ = 0;
    }

   private:
    void grow(XmlArena& arena) {
      // Most nodes have a handful of children and attributes.
      const std::uint32_t capacity = capacity_ == 0 ? 4 : capacity_ * 2;
      T** items = reinterpret_cast<T**>(arena.allocatePointers(capacity));
      for (std::uint32_t i = 0; i < size_; ++i) items[i] = items_[i];
      arena.releasePointers(reinterpret_cast<void**>(items_), capacity_);
      items_ = items;
      capacity_ = capacity;
    }

    T** items_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
  };

  // The arena of this node's tree; a node of no tree yet starts one of its own.
  XmlArena& arena();
  // A node in this tree's arena, not yet in any list.
  XmlNode* newNode(std::string nodeName = {}, std::string nodeValue = {}, int nodeType = kElement);
  XmlAttribute* newAttribute(std::string attributeName, std::string attributeValue);
  // Takes `child` (made by newNode or handed to appendChild) as the last child.
  XmlNode* adopt(XmlNode* child);
  // Makes this node the owner of a fresh arena, once its children and attributes are gone.
  void startOwnArena();

  static void destroy(XmlNode* node) noexcept;
  void destroyChildren() noexcept;
  void destroyAttributes() noexcept;

  List<XmlNode> children_;
  List<XmlAttribute> attributes_;
  XmlArena* arena_ = nullptr;
  bool inArena_ = false;    // this node's memory belongs to an arena
  bool ownsArena_ = false;  // arena_ is this node's own

  friend class XmlParser;
  friend class XmlPrinter;
};

}  // namespace kestavo::xml

#endif  // KESTAVO_XML_XML_NODE_H_
