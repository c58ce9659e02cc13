// Test helper: a one-line picture of a tree, so that expected trees fit in a table.
// Element  name[attr=value ...]'value'(child child ...)
// Others   #COMMENT'text', #CDATA'text', ?target[attr=value]
#ifndef KESTAVO_XML_XML_TEST_SUPPORT_H_
#define KESTAVO_XML_XML_TEST_SUPPORT_H_

#include <string>

#include "xml/xml_node.h"

namespace kestavo::xml {

inline std::string describeTree(const XmlNode& node) {
  std::string out;
  if (node.type == kProcessingInstruction) out += '?';
  if (node.type == kDocument) out += '%';
  out += node.name;
  if (node.attributeCount() > 0) {
    out += '[';
    for (std::size_t i = 0; i < node.attributeCount(); ++i) {
      if (i > 0) out += ' ';
      out += node.attributeAt(i).name + "=" + node.attributeAt(i).value;
    }
    out += ']';
  }
  if (!node.value.empty()) out += "'" + node.value + "'";
  if (node.childCount() > 0) {
    out += '(';
    for (std::size_t i = 0; i < node.childCount(); ++i) {
      if (i > 0) out += ' ';
      out += describeTree(*node.childAt(i));
    }
    out += ')';
  }
  return out;
}

}  // namespace kestavo::xml

#endif  // KESTAVO_XML_XML_TEST_SUPPORT_H_
