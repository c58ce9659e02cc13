// The forgiving single-pass parser behind XmlNode::load. It reads a string_view in place;
// the only copies are the names and values that end up in the tree.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "xml/xml_node.h"

namespace kestavo::xml {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// What a list entry costs, for nodes and attributes in another tree's arena: the list's
// array doubles as it grows, so it holds up to two entries per item.
constexpr std::size_t kListEntryBytes = 2 * sizeof(void*);

// Character classes for the loops that run over every name and every stretch of white
// space: one table lookup per character instead of a chain of comparisons.
enum : std::uint8_t { kSpace = 1, kEndsAttributeName = 2, kEndsElementName = 4 };

constexpr std::array<std::uint8_t, 256> makeCharacterClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    std::uint8_t bits = 0;
    if (ch == ' ' || (ch >= '\t' && ch <= '\r')) bits |= kSpace | kEndsAttributeName;
    if (ch == '=') bits |= kEndsAttributeName;
    if (ch == ' ' || ch == '/' || ch == '>' || ch == '\t' || ch == '\r' || ch == '\n') {
      bits |= kEndsElementName;
    }
    classes[static_cast<std::size_t>(c)] = bits;
  }
  return classes;
}

constexpr std::array<std::uint8_t, 256> kCharacterClasses = makeCharacterClasses();

bool isIn(char c, std::uint8_t characterClass) {
  return (kCharacterClasses[static_cast<unsigned char>(c)] & characterClass) != 0;
}

bool isSpace(char c) { return isIn(c, kSpace); }

bool isBlank(std::string_view s) {
  for (char c : s) {
    if (!isSpace(c)) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view s) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end && isSpace(s[begin])) ++begin;
  while (end > begin && isSpace(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

void trimInPlace(std::string& s) {
  std::string_view kept = trimmed(s);
  std::size_t begin = static_cast<std::size_t>(kept.data() - s.data());
  s.erase(begin + kept.size());
  s.erase(0, begin);
}

template <typename... Args>
std::string formatted(const char* format, Args... args) {
  int size = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

// Where the next occurrence of one character is, for a parse that moves forward through
// the text: the last answer is kept and serves every later question from a position
// between where that search started and what it found.
class NextOccurrence {
 public:
  NextOccurrence(std::string_view text, char c) : text_(text), c_(c) {}

  std::size_t from(std::size_t pos) {
    if (pos < searchedFrom_ || pos > found_) {
      searchedFrom_ = pos;
      found_ = text_.find(c_, pos);
    }
    return found_;
  }

 private:
  std::string_view text_;
  char c_;
  std::size_t searchedFrom_ = kNone;
  std::size_t found_ = 0;
};

}  // namespace

class XmlParser {
 public:
  // `arena` is the one the loaded tree is built in.
  XmlParser(std::string_view text, XmlParseOptions& options, std::size_t start, XmlArena& arena)
      : text_(text),
        options_(options),
        escape_(options.escapeChar),
        nextEscape_(text, options.escapeChar),
        nextSingleStart_(text, '\0'),
        budget_(kTreeBytesFloor +
                kTreeBytesPerTextByte * (text.size() - std::min(text.size(), start))),
        arena_(arena) {
    if (options.decodeEntities && options.entities) {
      for (const XmlEntity& entity : options.entities->entries) {
        if (entity.reference.empty()) continue;
        unsigned char first = static_cast<unsigned char>(entity.reference[0]);
        if (!referenceStart_[first]) ++distinctStarts_;
        referenceStart_[first] = true;
        singleStart_ = entity.reference[0];
      }
    }
    nextSingleStart_ = NextOccurrence(text, singleStart_);
  }

  ~XmlParser() {
    if (spare_) XmlNode::destroy(spare_);
  }

  std::optional<std::size_t> loadDocument(XmlNode& document, std::size_t pos) {
    XmlNode* root = document.newNode();
    root->parent = &document;
    root->document = &document;
    std::optional<std::size_t> end = loadElement(*root, pos, 0);
    if (root->name.empty()) {
      XmlNode::destroy(root);
    } else {
      document.adopt(root);
    }
    return end;
  }

  std::optional<std::size_t> loadElement(XmlNode& node, std::size_t pos, int depth) {
    node.clear();
    node.name.clear();
    node.value.clear();
    if (pos > text_.size()) return std::nullopt;

    // Prolog: processing instructions, comments and CDATA sections before the element.
    for (;;) {
      pos = text_.find('<', pos);
      if (pos == kNone) return std::nullopt;
      if (at(pos + 1) == '/') return pos;  // the parent's end tag
      if (at(pos + 1) == '?') {
        std::optional<std::size_t> next = readProcessingInstruction(node, pos);
        if (!next) return std::nullopt;
        pos = *next;
        continue;
      }
      std::optional<std::size_t> next;
      if (startsWith(pos, "<!--")) {
        next = readSection(node, pos, 4, "-->", "#COMMENT", kComment);
      } else if (startsWith(pos, "<![CDATA[")) {
        next = readSection(node, pos, 9, "]]>", "#CDATA", kCData);
      } else {
        break;
      }
      if (!next) return std::nullopt;
      pos = *next;
      // Inside an element one section is one child; the parent goes on from here.
      if (node.parent && node.parent->type != kDocument) return pos;
    }

    node.type = kElement;
    std::size_t nameBegin = pos + 1;
    std::size_t nameEnd = nameBegin;
    while (nameEnd < text_.size() && !isIn(text_[nameEnd], kEndsElementName)) ++nameEnd;
    node.name.assign(text_.substr(nameBegin, nameEnd - nameBegin));
    if (depth >= kMaxDepth) {
      return fail(pos, 5, formatted("<%s> is nested too deeply", node.name.c_str()));
    }
    if (!spend(pos, heapBytes(node.name))) return std::nullopt;

    std::optional<std::size_t> tagEnd = readAttributes(node, nameEnd, '/');
    if (!tagEnd) return std::nullopt;
    pos = *tagEnd;
    if (text_[pos] == '/') {
      if (at(pos + 1) == '>') return pos + 2;
      return fail(pos, 1, "Element must be closed.");
    }
    ++pos;  // past '>'

    std::size_t dataEnd = scanTo(pos, '<');
    if (dataEnd == kNone) {
      return fail(pos, 2,
                  formatted("%s must be closed with </%s>", node.name.c_str(), node.name.c_str()));
    }
    copyValue(text_.substr(pos, dataEnd - pos), node.value);
    if (!spend(pos, heapBytes(node.value))) return std::nullopt;
    pos = dataEnd;

    while (pos < text_.size()) {
      if (text_[pos] != '<') {
        // Only the first stretch of character data is the value; white space between
        // children does not count as a first stretch.
        dataEnd = scanTo(pos, '<');
        if (isBlank(node.value)) {
          if (dataEnd == kNone) return fail(pos, 2, itMustBeClosed(node));
          std::string_view stretch = text_.substr(pos, dataEnd - pos);
          if (!node.children_.empty() && at(dataEnd + 1) == '/') {
            stretch = withoutPrintedLayout(stretch);
          }
          copyValue(stretch, node.value);
          if (!spend(pos, heapBytes(node.value))) return std::nullopt;
        }
        if (dataEnd == kNone) break;
        pos = dataEnd;
        continue;
      }
      if (at(pos + 1) == '/') {
        EndTag endTag = readEndTag(node, pos);
        if (endTag.failed) return std::nullopt;
        if (endTag.closesElement) {
          dropLayoutWhiteSpace(node);
          return endTag.after;
        }
        pos = endTag.after;
        continue;
      }

      // What comes back without a name (a comment, the end of the text, an element without
      // one) is no child; the first such node serves as the next one.
      XmlNode* child = spare_ ? std::exchange(spare_, nullptr) : node.newNode();
      child->parent = &node;
      child->document = node.document;
      std::optional<std::size_t> next = loadElement(*child, pos, depth + 1);
      if (child->name.empty()) {
        if (spare_) {
          XmlNode::destroy(child);
        } else {
          child->clear();
          spare_ = child;
        }
      } else {
        node.children_.push_back(*node.arena_, child);
      }
      if (!next) return std::nullopt;
      pos = *next > pos ? *next : pos + 1;
    }
    dropLayoutWhiteSpace(node);
    return text_.size();
  }

 private:
  char at(std::size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }

  bool startsWith(std::size_t pos, std::string_view prefix) const {
    return text_.substr(pos, prefix.size()) == prefix;
  }

  std::size_t skipSpace(std::size_t pos) const {
    while (pos < text_.size() && isSpace(text_[pos])) ++pos;
    return pos;
  }

  // Position of the next `c` from `pos`, where a character after the escape character
  // does not count. Each stretch is searched once, so long escaped runs stay linear.
  std::size_t scanTo(std::size_t pos, char c) const {
    std::size_t candidate = text_.find(c, pos);
    if (escape_ == '\0' || escape_ == c) return candidate;
    while (candidate != kNone) {
      const std::size_t found = nextEscape_.from(pos);
      if (found >= candidate) return candidate;
      pos = found + 2;
      if (pos > candidate) candidate = text_.find(c, pos);
    }
    return kNone;
  }

  // End of an unquoted attribute value: the first white space or '>', escapes honoured.
  std::size_t scanToValueEnd(std::size_t pos) const {
    while (pos < text_.size()) {
      char c = text_[pos];
      if (c == escape_ && escape_ != '\0') {
        pos += 2;
        continue;
      }
      if (isSpace(c) || c == '>') return pos;
      ++pos;
    }
    return text_.size();
  }

  std::optional<std::size_t> readAttributes(XmlNode& node, std::size_t pos, char stop) {
    for (;;) {
      pos = skipSpace(pos);
      if (pos < text_.size() && (text_[pos] == '>' || text_[pos] == stop)) return pos;
      std::size_t nameEnd = pos;
      while (nameEnd < text_.size() && !isIn(text_[nameEnd], kEndsAttributeName)) ++nameEnd;
      if (nameEnd >= text_.size()) return fail(pos, 4, attributeError(node));
      const std::string_view name = text_.substr(pos, nameEnd - pos);
      pos = skipSpace(nameEnd);
      if (at(pos) != '=') {
        if (!addParsedAttribute(node, name, {})) return std::nullopt;
        continue;
      }
      pos = skipSpace(pos + 1);
      std::string_view value;
      char quote = at(pos);
      if (quote == '"' || quote == '\'') {
        std::size_t close = scanTo(pos + 1, quote);
        if (close == kNone) {
          if (!addParsedAttribute(node, name, {})) return std::nullopt;
          return fail(pos, 4, attributeError(node));
        }
        value = text_.substr(pos + 1, close - pos - 1);
        pos = close + 1;
      } else {
        std::size_t end = scanToValueEnd(pos);
        value = text_.substr(pos, end - pos);
        pos = end;
      }
      const bool asItStands = isTakenAsItStands(value);
      XmlAttribute* attr = addParsedAttribute(node, name, asItStands ? value : std::string_view());
      if (!attr) return std::nullopt;
      if (!asItStands) {
        copyValue(value, attr->value);
        if (!spend(pos, heapBytes(attr->value))) return std::nullopt;
      }
    }
  }

  // XmlNode::addAttribute without its string moves, which cost a seventh of the parse of
  // an attribute-heavy document: the strings are built in the attribute itself. Null when
  // it is one too many for the budget.
  XmlAttribute* addParsedAttribute(XmlNode& node, std::string_view name, std::string_view value) {
    XmlAttribute* attr = new (node.arena().allocate(sizeof(XmlAttribute)))
        XmlAttribute{std::string(name), std::string(value), &node};
    node.attributes_.push_back(*node.arena_, attr);
    const std::size_t outside = node.arena_ == &arena_ ? 0 : sizeof(XmlAttribute) + kListEntryBytes;
    if (!spend(offsetOf(name), outside + heapBytes(attr->name) + heapBytes(attr->value))) {
      return nullptr;
    }
    return attr;
  }

  std::optional<std::size_t> readProcessingInstruction(XmlNode& node, std::size_t pos) {
    std::size_t nameBegin = pos + 2;
    std::size_t nameEnd = nameBegin;
    while (nameEnd < text_.size() && !isSpace(text_[nameEnd]) && text_[nameEnd] != '?' &&
           text_[nameEnd] != '>') {
      ++nameEnd;
    }
    std::string target(text_.substr(nameBegin, nameEnd - nameBegin));
    // Built in the document's tree; without a document it is read and dropped.
    XmlNode dropped;
    XmlNode* instruction = node.document
                               ? node.document->newNode(std::move(target), {}, kProcessingInstruction)
                               : &dropped;
    if (!spend(pos, outsideBytes(*instruction) + heapBytes(instruction->name))) {
      if (instruction != &dropped) XmlNode::destroy(instruction);
      return std::nullopt;
    }
    std::optional<std::size_t> close = readAttributes(*instruction, nameEnd, '?');
    if (close) {
      close = text_.find("?>", *close);
      if (close == kNone) close = fail(pos, 1, "Element must be closed.");
    }
    if (instruction != &dropped) {
      if (close) {
        instruction->document = node.document;
        node.document->adopt(instruction);
      } else {
        XmlNode::destroy(instruction);
      }
    }
    if (!close) return std::nullopt;
    return *close + 2;
  }

  // A comment or CDATA section: `prefixLength` characters of opening, content up to `close`.
  std::optional<std::size_t> readSection(XmlNode& node, std::size_t pos, std::size_t prefixLength,
                                         std::string_view close, const char* name, int type) {
    std::size_t contentBegin = pos + prefixLength;
    std::size_t contentEnd = text_.find(close, contentBegin);
    if (contentEnd == kNone) return fail(pos, 1, "Element must be closed.");
    XmlNode* owner = node.parent ? node.parent : node.document;
    if (owner) {
      XmlNode* section = owner->newNode(
          name, std::string(text_.substr(contentBegin, contentEnd - contentBegin)), type);
      section->document = node.document;
      owner->adopt(section);
      if (!spend(pos, outsideBytes(*section) + heapBytes(section->value))) {
        return std::nullopt;
      }
    }
    return contentEnd + close.size();
  }

  struct EndTag {
    bool failed = false;
    bool closesElement = false;
    std::size_t after = 0;
  };

  EndTag readEndTag(XmlNode& node, std::size_t pos) {
    std::size_t nameBegin = skipSpace(pos + 2);
    std::size_t nameEnd = nameBegin;
    while (nameEnd < text_.size() && !isSpace(text_[nameEnd]) && text_[nameEnd] != '>') {
      ++nameEnd;
    }
    if (nameEnd >= text_.size()) {
      fail(pos, 2, itMustBeClosed(node));
      return {true, false, 0};
    }
    std::string_view endName = text_.substr(nameBegin, nameEnd - nameBegin);
    std::size_t close = text_.find('>', nameEnd);
    std::size_t after = close == kNone ? text_.size() : close + 1;
    if (endName == node.name) return {false, true, after};
    if (options_.forceParse) return {false, false, after};  // a stray end tag is skipped
    std::string endText(endName);
    fail(pos, 3,
         formatted("'<%s> ... </%s>' is not wel-formed.", node.name.c_str(), endText.c_str()));
    return {true, false, 0};
  }

  // The printer puts the value of an element with children on a line of its own after
  // them: a line break and one tab more than the element's depth d before the value, a
  // line break and d tabs before the end tag ("\r\n\t\tvalue\r\n\t" at depth 1). The
  // tabs before the end tag tell d, so exactly that layout is taken off and the value
  // comes back as it was printed, whatever its own white space. A stretch without this
  // form stays as it is.
  static std::string_view withoutPrintedLayout(std::string_view stretch) {
    const std::size_t lastBreak = stretch.rfind('\n');
    if (lastBreak == kNone) return stretch;
    const std::size_t depth = stretch.size() - lastBreak - 1;
    if (stretch.find_first_not_of('\t', lastBreak + 1) != kNone) return stretch;
    std::size_t valueEnd = lastBreak;
    if (valueEnd > 0 && stretch[valueEnd - 1] == '\r') --valueEnd;

    std::size_t valueBegin = 0;
    if (stretch.substr(0, 2) == "\r\n") {
      valueBegin = 2;
    } else if (stretch.substr(0, 1) == "\n") {
      valueBegin = 1;
    } else {
      return stretch;
    }
    const std::size_t indent = depth + 1;
    if (valueBegin + indent > valueEnd) return stretch;
    for (std::size_t i = valueBegin; i < valueBegin + indent; ++i) {
      if (stretch[i] != '\t') return stretch;
    }
    valueBegin += indent;
    return stretch.substr(valueBegin, valueEnd - valueBegin);
  }

  // Indentation between children is layout, not a value: without this, every print and
  // load would carry the line breaks of the previous print into the value.
  static void dropLayoutWhiteSpace(XmlNode& node) {
    if (!node.children_.empty() && isBlank(node.value)) node.value.clear();
  }

  // Whether `stretch` (a part of the text being parsed) is its own value: nothing to
  // trim, unescape or decode.
  bool isTakenAsItStands(std::string_view stretch) const {
    return !options_.trimValue && !holdsEscape(stretch) && !holdsReferenceStart(stretch);
  }

  std::size_t offsetOf(std::string_view stretch) const {
    return static_cast<std::size_t>(stretch.data() - text_.data());
  }

  // `stretch` is a part of the text being parsed.
  bool holdsEscape(std::string_view stretch) const {
    const std::size_t begin = offsetOf(stretch);
    return escape_ != '\0' && nextEscape_.from(begin) < begin + stretch.size();
  }

  // `stretch` is a part of the text being parsed.
  bool holdsReferenceStart(std::string_view stretch) const {
    if (distinctStarts_ != 1) return hasReferenceStart(stretch);
    const std::size_t begin = offsetOf(stretch);
    return nextSingleStart_.from(begin) < begin + stretch.size();
  }

  // `stretch` is a part of the text being parsed.
  void copyValue(std::string_view stretch, std::string& out) const {
    if (holdsEscape(stretch)) {
      std::string unescaped;
      unescaped.reserve(stretch.size());
      for (std::size_t i = 0; i < stretch.size(); ++i) {
        if (stretch[i] == escape_ && i + 1 < stretch.size()) ++i;
        unescaped.push_back(stretch[i]);
      }
      if (options_.trimValue) trimInPlace(unescaped);
      if (hasReferenceStart(unescaped)) {
        decodeInto(unescaped, out);
      } else {
        out = std::move(unescaped);
      }
      return;
    }
    if (options_.trimValue) stretch = trimmed(stretch);
    if (holdsReferenceStart(stretch)) {
      decodeInto(stretch, out);
    } else {
      out.assign(stretch);
    }
  }

  bool hasReferenceStart(std::string_view s) const {
    if (distinctStarts_ == 0) return false;
    if (distinctStarts_ == 1) return std::memchr(s.data(), singleStart_, s.size()) != nullptr;
    for (char c : s) {
      if (referenceStart_[static_cast<unsigned char>(c)]) return true;
    }
    return false;
  }

  std::size_t nextReferenceStart(std::string_view s, std::size_t pos) const {
    if (distinctStarts_ == 1) return s.find(singleStart_, pos);
    for (; pos < s.size(); ++pos) {
      if (referenceStart_[static_cast<unsigned char>(s[pos])]) return pos;
    }
    return kNone;
  }

  // One pass, left to right: a decoded character is never read again. The result is
  // built in a reused buffer so that the value gets exactly its own size.
  void decodeInto(std::string_view s, std::string& out) const {
    std::string& decoded = scratch_;
    decoded.clear();
    std::size_t pos = 0;
    while (pos < s.size()) {
      std::size_t start = nextReferenceStart(s, pos);
      if (start == kNone) {
        decoded.append(s.substr(pos));
        break;
      }
      decoded.append(s.substr(pos, start - pos));
      pos = start;
      bool replaced = false;
      for (const XmlEntity& entity : options_.entities->entries) {
        if (!entity.reference.empty() &&
            s.substr(pos, entity.reference.size()) == entity.reference) {
          decoded.push_back(entity.character);
          pos += entity.reference.size();
          replaced = true;
          break;
        }
      }
      if (!replaced) decoded.push_back(s[pos++]);
    }
    out.assign(decoded);
  }

  std::string attributeError(const XmlNode& node) const {
    return formatted("<%s> attribute has error ", node.name.c_str());
  }

  static std::string itMustBeClosed(const XmlNode& node) {
    return formatted("it must be closed with </%s>", node.name.c_str());
  }

  // Heap memory of a string beyond the string itself.
  static std::size_t heapBytes(const std::string& s) {
    static const std::size_t inPlace = std::string().capacity();
    return s.capacity() > inPlace ? s.capacity() + 1 : 0;
  }

  // What a node costs outside the arena of the tree being loaded: a comment or processing
  // instruction of the document or the parent that the load was given lives in theirs,
  // and one without either (read and dropped) in an arena of its own.
  std::size_t outsideBytes(const XmlNode& node) const {
    return node.arena_ == &arena_ ? 0 : sizeof(XmlNode) + kListEntryBytes;
  }

  // Counts `bytes` of the tree outside its arena against the budget, with all that the
  // arena holds; false, with the error recorded, once they are beyond it.
  bool spend(std::size_t pos, std::size_t bytes) {
    spentOutside_ += bytes;
    if (arena_.usedBytes() + spentOutside_ <= budget_) return true;
    fail(pos, 6,
         formatted("too many nodes: a text of %zu bytes may build a tree of %zu bytes",
                   (budget_ - kTreeBytesFloor) / kTreeBytesPerTextByte, budget_));
    return false;
  }

  std::nullopt_t fail(std::size_t pos, int code, std::string message) {
    // The shared instance may see failures from several threads.
    static std::mutex sharedLock;
    std::unique_lock<std::mutex> lock(sharedLock, std::defer_lock);
    if (&options_ == &XmlParseOptions::defaults()) lock.lock();
    if (!options_.errorOccurred) {
      options_.errorOccurred = true;
      options_.errorPosition = pos;
      options_.errorCode = code;
      options_.errorText = std::move(message);
    }
    return std::nullopt;
  }

  std::string_view text_;
  XmlParseOptions& options_;
  char escape_;
  bool referenceStart_[256] = {};
  int distinctStarts_ = 0;
  char singleStart_ = '\0';
  // Most values hold neither an escape nor a reference: these answer "is there one in
  // this stretch" from one search per occurrence in the whole text instead of one per
  // value.
  mutable NextOccurrence nextEscape_;
  mutable NextOccurrence nextSingleStart_;
  mutable std::string scratch_;
  const std::size_t budget_;
  XmlArena& arena_;
  std::size_t spentOutside_ = 0;  // strings, and nodes in other arenas
  XmlNode* spare_ = nullptr;  // a node of the tree being loaded, in no list
};

std::optional<std::size_t> XmlNode::load(std::string_view text, XmlParseOptions& options,
                                         std::size_t start) {
  // The old tree goes first, and with it the arena it had: the new one starts empty.
  clear();
  startOwnArena();
  XmlParser parser(text, options, start, *arena_);
  if (type == kDocument) return parser.loadDocument(*this, start);
  return parser.loadElement(*this, start, 0);
}

}  // namespace kestavo::xml
