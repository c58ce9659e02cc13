// Tree operations: construction, destruction, lookups and copying.
#include "xml/xml_node.h"

#include <algorithm>
#include <new>
#include <utility>

namespace kestavo::xml {

// A function-local static is built once, on the first call, and C++ makes that first construction
// thread-safe; every later call returns the same table.
const XmlEntityTable& XmlEntityTable::standard() {
  static const XmlEntityTable table{{
      {'&', "&amp;", 5},
      {'"', "&quot;", 6},
      {'\'', "&apos;", 6},
      {'<', "&lt;", 4},
      {'>', "&gt;", 4},
  }};
  return table;
}

// The instance is not const, so every load that takes the default argument writes its errors into
// this one shared object.
XmlParseOptions& XmlParseOptions::defaults() {
  static XmlParseOptions options;
  return options;
}

const XmlPrintOptions& XmlPrintOptions::defaults() {
  static const XmlPrintOptions options;
  return options;
}

// Nodes and attributes are placed straight into arena memory, so neither type may need stricter
// alignment than the arena gives.
static_assert(alignof(XmlNode) <= alignof(void*) && alignof(XmlAttribute) <= alignof(void*),
              "the arena aligns for pointers");

XmlNode::XmlNode(std::string nodeName, std::string nodeValue, int nodeType)
    : name(std::move(nodeName)), value(std::move(nodeValue)), type(nodeType) {}

// clear() must run while the arena still exists: it runs destructors of objects inside the arena
// and hands the list arrays back to it. Only an arena this node owns is deleted; a shared one
// belongs to the tree's top node.
XmlNode::~XmlNode() {
  clear();
  if (ownsArena_) delete arena_;
}

// Nodes made by newNode already carry their tree's arena, so only a top node or a loose node
// reaches startOwnArena here.
XmlArena& XmlNode::arena() {
  if (!arena_) startOwnArena();
  return *arena_;
}

// Returns early when this node already owns an arena, so a cleared node reuses the arena it has
// instead of making another.
void XmlNode::startOwnArena() {
  if (ownsArena_) return;
  arena_ = new XmlArena;
  ownsArena_ = true;
}

// The new node shares this tree's arena, so its own children and attributes come from the same
// blocks. inArena_ makes destroy() run only its destructor; the memory goes back when the arena is
// released.
XmlNode* XmlNode::newNode(std::string nodeName, std::string nodeValue, int nodeType) {
  XmlArena& memory = arena();
  auto* node = new (memory.allocate(sizeof(XmlNode)))
      XmlNode(std::move(nodeName), std::move(nodeValue), nodeType);
  node->arena_ = &memory;
  node->inArena_ = true;
  return node;
}

// Attributes are never freed one by one: destroyAttributes runs their destructors and the arena
// takes the memory back whole.
XmlAttribute* XmlNode::newAttribute(std::string attributeName, std::string attributeValue) {
  return new (arena().allocate(sizeof(XmlAttribute)))
      XmlAttribute{std::move(attributeName), std::move(attributeValue), this};
}

// A document pointer already set is kept. Otherwise a child of a document node points at that
// node, and any other child takes this node's document, which may be null.
XmlNode* XmlNode::adopt(XmlNode* child) {
  child->parent = this;
  if (!child->document) child->document = type == kDocument ? this : document;
  children_.push_back(arena(), child);
  return child;
}

// Nodes handed in through appendChild were made with new, so they are deleted; arena nodes only
// have their destructor run.
void XmlNode::destroy(XmlNode* node) noexcept {
  if (node->inArena_) {
    node->~XmlNode();
  } else {
    delete node;
  }
}

// The destructors free each attribute's strings. reset() hands the pointer array back to arena_
// for reuse by the next list of that capacity.
void XmlNode::destroyAttributes() noexcept {
  for (XmlAttribute* attr : attributes_) attr->~XmlAttribute();
  attributes_.reset(arena_);
}

// Trees can be deep (callers build them too, not only the parser). Shallow levels are
// destroyed by plain recursion, which is cheapest; below kRecursiveLevels the subtrees
// go through a work list instead of one stack frame per level. A node with an arena of
// its own destroys its subtree itself, before that arena goes.
void XmlNode::destroyChildren() noexcept {
  // level is shared by all nested calls on one thread. Each destroy() leads to ~XmlNode, then
  // clear(), then back here, so the count is the current depth of destruction.
  constexpr int kRecursiveLevels = 256;
  thread_local int level = 0;
  if (children_.empty()) return;
  if (level < kRecursiveLevels) {
    ++level;
    for (XmlNode* child : children_) destroy(child);
    children_.reset(arena_);
    --level;
    return;
  }
  // For a chain 200000 deep, the first 256 levels recurse. Below that, each pop pushes its single
  // child, so the vector holds about one entry instead of one stack frame per level.
  std::vector<XmlNode*> pending(children_.begin(), children_.end());
  children_.reset(arena_);
  while (!pending.empty()) {
    XmlNode* node = pending.back();
    pending.pop_back();
    // The children are moved to the work list and the node's own list is emptied, so its
    // destructor finds no children to recurse into. A node that owns an arena keeps its children
    // and destroys them itself, before that arena is deleted.
    if (!node->ownsArena_) {
      pending.insert(pending.end(), node->children_.begin(), node->children_.end());
      node->children_.reset(node->arena_);
    }
    destroy(node);
  }
}

// Children go first, then attributes, and only then is the arena released, because the destructors
// still touch objects inside it.
void XmlNode::clear() {
  destroyChildren();
  destroyAttributes();
  // Everything in an arena of its own belonged to this node's tree: it goes back whole.
  if (ownsArena_) arena_->release();
}

XmlNode* XmlNode::findChild(std::string_view childName) const {
  for (const auto& child : children_) {
    if (child->name == childName) return child;
  }
  return nullptr;
}

// The bounds check makes any index past the end answer nullptr, including the largest size_t.
XmlNode* XmlNode::childAt(std::size_t index) const {
  return index < children_.size() ? children_[index] : nullptr;
}

// Returns a snapshot: children added later do not appear in the returned vector.
std::vector<XmlNode*> XmlNode::children() const {
  std::vector<XmlNode*> list;
  list.reserve(children_.size());
  for (const auto& child : children_) list.push_back(child);
  return list;
}

// Depth-first in document order. A child's whole subtree is searched before its next sibling. The
// node itself is never compared, and the recursion goes as deep as the tree.
XmlNode* XmlNode::findDescendant(std::string_view descendantName) const {
  for (const auto& child : children_) {
    if (child->name == descendantName) return child;
    if (XmlNode* found = child->findDescendant(descendantName)) return found;
  }
  return nullptr;
}

// attribute() finds only the first attribute with that name, so a value is compared against that
// one alone. A child whose name matches but whose attribute does not is still searched below.
XmlNode* XmlNode::findDescendantWithAttribute(
    std::string_view descendantName, std::string_view attributeName,
    std::optional<std::string_view> attributeValue) const {
  for (const auto& child : children_) {
    if (child->name == descendantName) {
      const XmlAttribute* found = child->attribute(attributeName);
      if (found && (!attributeValue || found->value == *attributeValue)) return child;
    }
    if (XmlNode* found =
            child->findDescendantWithAttribute(descendantName, attributeName, attributeValue)) {
      return found;
    }
  }
  return nullptr;
}

// Linear scan; with duplicate names, the earliest attribute shadows the later ones.
const XmlAttribute* XmlNode::attribute(std::string_view attributeName) const {
  for (const auto& attr : attributes_) {
    if (attr->name == attributeName) return attr;
  }
  return nullptr;
}

XmlAttribute* XmlNode::attribute(std::string_view attributeName) {
  return const_cast<XmlAttribute*>(std::as_const(*this).attribute(attributeName));
}

// The value is copied out, so it stays valid after the tree changes.
std::optional<std::string> XmlNode::attributeValue(std::string_view attributeName) const {
  const XmlAttribute* found = attribute(attributeName);
  if (!found) return std::nullopt;
  return found->value;
}

// Only the first direct child with that name is consulted. If that child lacks the attribute, the
// result is nullopt even when a later sibling has it.
std::optional<std::string> XmlNode::childAttributeValue(std::string_view childName,
                                                        std::string_view attributeName) const {
  const XmlNode* child = findChild(childName);
  if (!child) return std::nullopt;
  return child->attributeValue(attributeName);
}

// document is set before adopt(), so adopt keeps it. Under a loose node it stays null.
XmlNode* XmlNode::addChild(std::string childName, std::string childValue) {
  XmlNode* child = newNode(std::move(childName), std::move(childValue), kElement);
  child->document = type == kDocument ? this : document;
  return adopt(child);
}

XmlAttribute* XmlNode::addAttribute(std::string attributeName, std::string attributeValue) {
  XmlAttribute* attr = newAttribute(std::move(attributeName), std::move(attributeValue));
  attributes_.push_back(arena(), attr);
  return attr;
}

// A node that already owns an arena keeps it and frees its own subtree on destruction. The node
// itself was made with new, so destroy() will delete it.
XmlNode* XmlNode::appendChild(std::unique_ptr<XmlNode> child) {
  XmlArena& memory = arena();
  // Its own children, if it had none yet, come from this tree's arena.
  if (!child->arena_) child->arena_ = &memory;
  return adopt(child.release());
}

void XmlNode::copyFrom(const XmlNode& other) {
  if (&other == this) return;
  // Built aside first, in an arena of its own: `other` may be an ancestor or a descendant
  // of this node, and the old tree's arena goes back whole before the copy moves in.
  XmlNode copy;
  // The copy's nodes live in a fresh arena, independent of the arena that clear() is about to
  // release.
  copy.startOwnArena();
  for (const XmlAttribute* attr : other.attributes_) copy.addAttribute(attr->name, attr->value);
  // A work list, not recursion: trees can be deeper than the stack allows.
  std::vector<std::pair<const XmlNode*, XmlNode*>> pending{{&other, &copy}};
  while (!pending.empty()) {
    const auto [source, target] = pending.back();
    pending.pop_back();
    for (const XmlNode* child : source->children_) {
      XmlNode* childCopy = target->newNode(child->name, child->value, child->type);
      // Set before adopt(), so the copy points at the source's document rather than one inferred
      // from its new place in the tree.
      childCopy->document = child->document;
      target->adopt(childCopy);
      for (const XmlAttribute* attr : child->attributes_) {
        childCopy->addAttribute(attr->name, attr->value);
      }
      pending.emplace_back(child, childCopy);
    }
  }
  // Saved before clear(), because `other` may be a descendant that clear() destroys.
  std::string copiedName = other.name;
  std::string copiedValue = other.value;
  const int copiedType = other.type;
  XmlNode* copiedDocument = other.document;

  // Any arena this node owned is gone after this. The copy's arena takes its place and is owned
  // even if this node used to share its tree's arena.
  clear();
  if (ownsArena_) delete arena_;
  name = std::move(copiedName);
  value = std::move(copiedValue);
  type = copiedType;
  document = copiedDocument;
  arena_ = copy.arena_;
  ownsArena_ = true;
  attributes_ = copy.attributes_;
  children_ = copy.children_;
  // Emptied so that the local copy's destructor frees nothing and leaves the moved arena alone.
  copy.attributes_ = {};
  copy.children_ = {};
  copy.arena_ = nullptr;
  copy.ownsArena_ = false;
  // The top-level attributes and children still point at the local copy; deeper nodes already
  // point at their copied parents.
  for (XmlAttribute* attr : attributes_) attr->parent = this;
  for (XmlNode* child : children_) child->parent = this;
}

}  // namespace kestavo::xml
