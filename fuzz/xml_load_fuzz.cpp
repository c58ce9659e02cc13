// Loads arbitrary bytes as a stand-alone element, into a root under a document and into a
// document node, then prints and lists what came out. Any crash, leak or out-of-bounds
// read is a finding; parse errors are expected.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "xml/xml_node.h"

using kestavo::xml::XmlNode;
using kestavo::xml::XmlParseOptions;

namespace {

void exercise(const XmlNode& node) {
  (void)node.print();
  (void)node.text();
  kestavo::xml::XmlPrintOptions flat;
  flat.newLines = false;
  flat.encodeEntities = false;
  (void)node.print(flat);
  (void)node.findDescendant("a");
  (void)node.findDescendantWithAttribute("a", "b", "c");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first byte picks the options, so the fuzzer explores them too.
  std::uint8_t flags = size > 0 ? data[0] : 0;

  XmlParseOptions standAloneOptions;
  standAloneOptions.forceParse = flags & 1;
  standAloneOptions.trimValue = flags & 2;
  standAloneOptions.decodeEntities = !(flags & 4);
  if (flags & 8) standAloneOptions.escapeChar = '\0';
  XmlNode standAlone;
  std::optional<std::size_t> end = standAlone.load(text, standAloneOptions);
  if (end && *end > size) __builtin_trap();
  exercise(standAlone);
  XmlNode copy;
  copy.copyFrom(standAlone);
  if (end && *end < size) {
    XmlNode next;
    XmlParseOptions nextOptions;
    (void)next.load(text, nextOptions, *end);
    exercise(next);
  }

  XmlNode document("", "", kestavo::xml::kDocument);
  auto root = std::make_unique<XmlNode>();
  root->parent = &document;
  root->document = &document;
  XmlParseOptions rootOptions;
  rootOptions.forceParse = flags & 16;
  (void)root->load(text, rootOptions);
  document.appendChild(std::move(root));
  exercise(document);

  XmlNode loadedDocument("", "", kestavo::xml::kDocument);
  XmlParseOptions documentOptions;
  (void)loadedDocument.load(text, documentOptions);
  exercise(loadedDocument);
  return 0;
}
