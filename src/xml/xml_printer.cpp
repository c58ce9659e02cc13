// Text forms of a tree: print (indented markup with CR LF line ends) and text (the
// character data without markup). The depth is counted per call, never stored in the
// options, so one options instance can serve several threads.
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "xml/xml_node.h"

namespace kestavo::xml {

// Holds what one call needs from the options: a table from each byte to its entity reference, and
// up to kMaxSpecials of those bytes for the vector scan. It keeps a reference to the options and
// pointers into their entries, so it must not outlive them; XmlNode::print and text build one per
// call.
class XmlPrinter {
 public:
  explicit XmlPrinter(const XmlPrintOptions& options) : options_(options) {
    if (options.encodeEntities && options.entities) {
      // Walk backwards so that the first entry for a character wins.
      const auto& entries = options.entities->entries;
      for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        references_[static_cast<unsigned char>(it->character)] = &it->reference;
      }
      // specialCount_ counts every encoded byte, even past kMaxSpecials, so skipPlain can tell
      // when specials_ is incomplete.
      for (int c = 0; c < 256; ++c) {
        if (!references_[c]) continue;
        if (specialCount_ < kMaxSpecials) specials_[specialCount_] = static_cast<char>(c);
        ++specialCount_;
      }
    }
  }

  // An upper bound for the printed size when few characters need encoding, so that the
  // text is built in one allocation.
  std::size_t estimateSize(const XmlNode& node, int depth) const {
    // Per node: 2 for CR LF, one tab per level, the name in both tags, the value, and 16 spare;
    // each attribute adds 4 for the equals sign, quotes and trailing space. A leaf b at depth 1
    // counts 2+1+2+0+16 = 21 for the 7 bytes it prints.
    std::size_t size = 2 + static_cast<std::size_t>(depth > 0 ? depth : 0) + 2 * node.name.size() +
                       node.value.size() + 16;
    for (const auto& attr : node.attributes_) size += attr->name.size() + attr->value.size() + 4;
    for (const auto& child : node.children_) size += estimateSize(*child, depth + 1);
    return size;
  }

  void print(const XmlNode& node, int depth, std::string& out) const {
    // Every node, the document included, starts on a fresh line, so printed output begins with CR
    // LF; a document's children stay at its depth.
    if (options_.newLines) newLine(depth, out);
    switch (node.type) {
      case kDocument:
        for (const auto& child : node.children_) print(*child, depth, out);
        break;
      case kProcessingInstruction:
        out += "<?";
        out += node.name;
        if (!node.attributes_.empty()) {
          out += ' ';
          printAttributes(node, out);
        }
        out += "?>";
        break;
      case kComment:
        out += "<!--";
        out += node.value;
        out += "-->";
        break;
      case kCData:
        out += "<![CDATA[";
        out += node.value;
        out += "]]>";
        break;
      default:
        printElement(node, depth, out);
        break;
    }
  }

  // An element's own value follows its children's text; CDATA is copied unencoded, and comments
  // and processing instructions add nothing.
  void text(const XmlNode& node, std::string& out) const {
    switch (node.type) {
      case kDocument:
        for (const auto& child : node.children_) text(*child, out);
        break;
      case kCData:
        out += node.value;
        break;
      case kElement:
        for (const auto& child : node.children_) text(*child, out);
        appendEncoded(node.value, out);
        break;
      default:
        break;
    }
  }

 private:
  void printElement(const XmlNode& node, int depth, std::string& out) const {
    out += '<';
    out += node.name;
    if (!node.attributes_.empty()) {
      out += ' ';
      printAttributes(node, out);
    }
    // With attributes this reads <a x="1" />, since printAttributes leaves a space after the last
    // one.
    if (node.children_.empty() && node.value.empty()) {
      out += "/>";
      return;
    }
    out += '>';
    // Only elements with children break lines: a leaf's value stays between its tags, while after
    // children the value takes its own line one level deeper.
    bool indented = options_.newLines && !node.children_.empty();
    int childDepth = indented ? depth + 1 : depth;
    for (const auto& child : node.children_) print(*child, childDepth, out);
    if (!node.value.empty()) {
      if (indented) newLine(childDepth, out);
      appendEncoded(node.value, out);
    }
    if (indented) newLine(depth, out);
    out += "</";
    out += node.name;
    out += '>';
  }

  // Every attribute, the last included, is followed by a space, which callers leave in place
  // before > , /> and ?>.
  void printAttributes(const XmlNode& node, std::string& out) const {
    for (const auto& attr : node.attributes_) {
      out += attr->name;
      out += '=';
      out += options_.quoteChar;
      appendEncoded(attr->value, out);
      out += options_.quoteChar;
      out += ' ';
    }
  }

  static void newLine(int depth, std::string& out) {
    out += "\r\n";
    if (depth > 0) out.append(static_cast<std::size_t>(depth), '\t');
  }

  // For "a&b" with & mapped to &amp;: skipPlain gives 1, "a" and "&amp;" are appended, the run
  // restarts at 2, skipPlain gives 3, and the last append adds "b".
  void appendEncoded(std::string_view value, std::string& out) const {
    if (!options_.encodeEntities) {
      out += value;
      return;
    }
    std::size_t runStart = 0;
    std::size_t i = skipPlain(value, 0);
    while (i < value.size()) {
      const std::string* reference = references_[static_cast<unsigned char>(value[i])];
      if (reference) {
        out.append(value.substr(runStart, i - runStart));
        out += *reference;
        runStart = i + 1;
        i = skipPlain(value, i + 1);
      } else {
        ++i;
      }
    }
    out.append(value.substr(runStart));
  }

  // Position of the first character from `pos` that may need encoding (long values such
  // as zone settings are mostly plain, so they are scanned sixteen bytes at a time).
  std::size_t skipPlain(std::string_view value, std::size_t pos) const {
#if defined(__SSE2__)
    // With more than kMaxSpecials encoded bytes the vector compare would miss some, so only the
    // byte loop below runs.
    if (specialCount_ <= kMaxSpecials) {
      while (pos + 16 <= value.size()) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value.data() + pos));
        __m128i hits = _mm_setzero_si128();
        for (int k = 0; k < specialCount_; ++k) {
          hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(specials_[k])));
        }
        // One mask bit per byte that matched any special; the lowest set bit is the first such
        // byte, so mask 0b1000 returns pos + 3.
        int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
          return pos + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        pos += 16;
      }
    }
#endif
    while (pos < value.size() && !references_[static_cast<unsigned char>(value[pos])]) ++pos;
    return pos;
  }

  static constexpr int kMaxSpecials = 8;

  const XmlPrintOptions& options_;
  const std::string* references_[256] = {};
  char specials_[kMaxSpecials] = {};
  int specialCount_ = 0;
};

std::string XmlNode::print(const XmlPrintOptions& options) const {
  std::string out;
  XmlPrinter printer(options);
  // Reserving the estimate lets a lightly encoded tree print without reallocating; heavy encoding
  // can still outgrow it.
  out.reserve(printer.estimateSize(*this, options.indentLevel));
  printer.print(*this, options.indentLevel, out);
  return out;
}

std::string XmlNode::text(const XmlPrintOptions& options) const {
  std::string out;
  XmlPrinter(options).text(*this, out);
  return out;
}

}  // namespace kestavo::xml
