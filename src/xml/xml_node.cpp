// Tree operations: construction, destruction, lookups and copying.
#include "xml/xml_node.h"

#include <new>
#include <utility>

#include "xml/xml_pool.h"

namespace kestavo::xml {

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

XmlParseOptions& XmlParseOptions::defaults() {
  static XmlParseOptions options;
  return options;
}

const XmlPrintOptions& XmlPrintOptions::defaults() {
  static const XmlPrintOptions options;
  return options;
}

void* XmlAttribute::operator new(std::size_t size) {
  if (size != sizeof(XmlAttribute)) return ::operator new(size);
  return pool::allocate(pool::kAttributeBlocks, size);
}

void XmlAttribute::operator delete(void* block, std::size_t size) noexcept {
  if (size != sizeof(XmlAttribute)) return ::operator delete(block);
  pool::release(pool::kAttributeBlocks, block);
}

void* XmlNode::operator new(std::size_t size) {
  if (size != sizeof(XmlNode)) return ::operator new(size);
  return pool::allocate(pool::kNodeBlocks, size);
}

void XmlNode::operator delete(void* block, std::size_t size) noexcept {
  if (size != sizeof(XmlNode)) return ::operator delete(block);
  pool::release(pool::kNodeBlocks, block);
}

XmlNode::XmlNode(std::string nodeName, std::string nodeValue, int nodeType)
    : name(std::move(nodeName)), value(std::move(nodeValue)), type(nodeType) {}

XmlNode::~XmlNode() { destroySubtrees(children_); }

void XmlNode::clear() {
  destroySubtrees(children_);
  attributes_.clear();
}

XmlNode* XmlNode::findChild(std::string_view childName) const {
  for (const auto& child : children_) {
    if (child->name == childName) return child.get();
  }
  return nullptr;
}

XmlNode* XmlNode::childAt(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

std::vector<XmlNode*> XmlNode::children() const {
  std::vector<XmlNode*> list;
  list.reserve(children_.size());
  for (const auto& child : children_) list.push_back(child.get());
  return list;
}

XmlNode* XmlNode::findDescendant(std::string_view descendantName) const {
  for (const auto& child : children_) {
    if (child->name == descendantName) return child.get();
    if (XmlNode* found = child->findDescendant(descendantName)) return found;
  }
  return nullptr;
}

XmlNode* XmlNode::findDescendantWithAttribute(
    std::string_view descendantName, std::string_view attributeName,
    std::optional<std::string_view> attributeValue) const {
  for (const auto& child : children_) {
    if (child->name == descendantName) {
      const XmlAttribute* found = child->attribute(attributeName);
      if (found && (!attributeValue || found->value == *attributeValue)) return child.get();
    }
    if (XmlNode* found =
            child->findDescendantWithAttribute(descendantName, attributeName, attributeValue)) {
      return found;
    }
  }
  return nullptr;
}

const XmlAttribute* XmlNode::attribute(std::string_view attributeName) const {
  for (const auto& attr : attributes_) {
    if (attr->name == attributeName) return attr.get();
  }
  return nullptr;
}

XmlAttribute* XmlNode::attribute(std::string_view attributeName) {
  return const_cast<XmlAttribute*>(std::as_const(*this).attribute(attributeName));
}

std::optional<std::string> XmlNode::attributeValue(std::string_view attributeName) const {
  const XmlAttribute* found = attribute(attributeName);
  if (!found) return std::nullopt;
  return found->value;
}

std::optional<std::string> XmlNode::childAttributeValue(std::string_view childName,
                                                        std::string_view attributeName) const {
  const XmlNode* child = findChild(childName);
  if (!child) return std::nullopt;
  return child->attributeValue(attributeName);
}

XmlNode* XmlNode::addChild(std::string childName, std::string childValue) {
  auto child = std::make_unique<XmlNode>(std::move(childName), std::move(childValue), kElement);
  child->document = type == kDocument ? this : document;
  return appendChild(std::move(child));
}

XmlAttribute* XmlNode::addAttribute(std::string attributeName, std::string attributeValue) {
  if (attributes_.empty()) attributes_.reserve(pool::kSmallArray);
  attributes_.push_back(std::make_unique<XmlAttribute>(
      XmlAttribute{std::move(attributeName), std::move(attributeValue), this}));
  return attributes_.back().get();
}

XmlNode* XmlNode::appendChild(std::unique_ptr<XmlNode> child) {
  child->parent = this;
  if (!child->document) child->document = type == kDocument ? this : document;
  if (children_.empty()) children_.reserve(pool::kSmallArray);
  children_.push_back(std::move(child));
  return children_.back().get();
}

namespace {

// Copies everything but the parent link; `parent` becomes the copy's owner.
std::unique_ptr<XmlNode> deepCopy(const XmlNode& source, XmlNode* parent) {
  auto copy = std::make_unique<XmlNode>(source.name, source.value, source.type);
  copy->parent = parent;
  copy->document = source.document;
  for (std::size_t i = 0; i < source.attributeCount(); ++i) {
    const XmlAttribute& attr = source.attributeAt(i);
    copy->addAttribute(attr.name, attr.value);
  }
  for (XmlNode* child : source.children()) {
    XmlNode* childCopy = copy->appendChild(deepCopy(*child, copy.get()));
    childCopy->document = child->document;
  }
  return copy;
}

}  // namespace

// Trees can be deep (callers build them too, not only the parser). Shallow levels are
// destroyed by plain recursion, which is cheapest; below kRecursiveLevels the subtrees
// go through a work list instead of one stack frame per level.
void XmlNode::destroySubtrees(OwnedList<XmlNode>& nodes) {
  constexpr int kRecursiveLevels = 256;
  thread_local int level = 0;
  if (nodes.empty()) return;
  if (level < kRecursiveLevels) {
    ++level;
    nodes.clear();
    --level;
    return;
  }
  OwnedList<XmlNode> pending = std::move(nodes);
  nodes.clear();
  while (!pending.empty()) {
    std::unique_ptr<XmlNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children_) pending.push_back(std::move(child));
    node->children_.clear();
  }
}

void XmlNode::copyFrom(const XmlNode& other) {
  if (&other == this) return;
  // Build the copy aside first: `other` may be an ancestor or a descendant of this node.
  std::unique_ptr<XmlNode> copy = deepCopy(other, this);
  clear();
  name = std::move(copy->name);
  value = std::move(copy->value);
  type = copy->type;
  document = copy->document;
  attributes_ = std::move(copy->attributes_);
  for (auto& attr : attributes_) attr->parent = this;
  children_ = std::move(copy->children_);
  for (auto& child : children_) child->parent = this;
}

}  // namespace kestavo::xml
