// Text forms of a tree: print (indented markup with CR LF line ends) and text (the
// character data without markup). The depth is counted per call, never stored in the
// options, so one options instance can serve several threads.
#include <string>
#include <string_view>

#include "xml/xml_node.h"

namespace kestavo::xml {

class XmlPrinter {
 public:
  explicit XmlPrinter(const XmlPrintOptions& options) : options_(options) {
    if (options.encodeEntities && options.entities) {
      // Walk backwards so that the first entry for a character wins.
      const auto& entries = options.entities->entries;
      for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        references_[static_cast<unsigned char>(it->character)] = &it->reference;
      }
    }
  }

  void print(const XmlNode& node, int depth, std::string& out) const {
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
    if (node.children_.empty() && node.value.empty()) {
      out += "/>";
      return;
    }
    out += '>';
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

  void appendEncoded(std::string_view value, std::string& out) const {
    if (!options_.encodeEntities) {
      out += value;
      return;
    }
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
      const std::string* reference = references_[static_cast<unsigned char>(value[i])];
      if (!reference) continue;
      out.append(value.substr(runStart, i - runStart));
      out += *reference;
      runStart = i + 1;
    }
    out.append(value.substr(runStart));
  }

  const XmlPrintOptions& options_;
  const std::string* references_[256] = {};
};

std::string XmlNode::print(const XmlPrintOptions& options) const {
  std::string out;
  XmlPrinter(options).print(*this, options.indentLevel, out);
  return out;
}

std::string XmlNode::text(const XmlPrintOptions& options) const {
  std::string out;
  XmlPrinter(options).text(*this, out);
  return out;
}

}  // namespace kestavo::xml
