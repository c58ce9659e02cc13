/*
 * Checks print and text against literal strings: a table of parsed inputs printed with default
 * options, options that flatten, leave unencoded, requote or indent deeper, a document built in
 * code, character-data extraction, and two threads printing through one shared defaults instance.
 * Expected strings spell out each CR LF and tab, and the space the printer leaves after every
 * attribute.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "xml/xml_node.h"

namespace kestavo::xml {
namespace {

// EXPECT rather than ASSERT: a failed load is reported with its text and the node is still
// returned, so the caller's comparison also runs.
std::unique_ptr<XmlNode> parsed(const std::string& text) {
  auto node = std::make_unique<XmlNode>();
  XmlParseOptions options;
  EXPECT_TRUE(node->load(text, options)) << text;
  return node;
}

struct PrintCase {
  const char* label;
  std::string input;
  std::string expected;
};

// Lets googletest name a failing case by its label instead of dumping its strings.
void PrintTo(const PrintCase& c, std::ostream* out) { *out << c.label; }

// The long-value case exceeds sixteen bytes in both attribute and text, so its specials are found
// by the vector scan past the first chunk; quotes and apostrophes are encoded in attributes and
// text alike.
const PrintCase kPrintCases[] = {
    {"empty element with attributes", "<a x='1' y=\"2\"/>", "\r\n<a x=\"1\" y=\"2\" />"},
    {"status line", "<Status Value=\"1\"></Status>", "\r\n<Status Value=\"1\" />"},
    {"children one tab deeper", "<a><b/><c k=\"v\"/></a>",
     "\r\n<a>\r\n\t<b/>\r\n\t<c k=\"v\" />\r\n</a>"},
    {"value of a leaf stays on the line", "<a k=\"v\">text</a>", "\r\n<a k=\"v\" >text</a>"},
    {"value after the children", "<a>t<b/></a>", "\r\n<a>\r\n\t<b/>\r\n\tt\r\n</a>"},
    {"nesting", "<a><b><c/></b></a>", "\r\n<a>\r\n\t<b>\r\n\t\t<c/>\r\n\t</b>\r\n</a>"},
    {"values and attributes encoded", "<a q=\"&lt;&quot;'&gt;\">&amp;x&apos;</a>",
     "\r\n<a q=\"&lt;&quot;&apos;&gt;\" >&amp;x&apos;</a>"},
    {"long values are encoded throughout",
     "<a v=\"0.1 0.2 0.3 0.4 0.5 &amp; 0.6 0.7 0.8 0.9 &lt;1.0&gt;\">0123456789abcdef\"</a>",
     "\r\n<a v=\"0.1 0.2 0.3 0.4 0.5 &amp; 0.6 0.7 0.8 0.9 &lt;1.0&gt;\" >0123456789abcdef&quot;</a>"},
    {"comment and CDATA as written", "<a><!--<c>--><![CDATA[&d]]></a>",
     "\r\n<a>\r\n\t<!--<c>-->\r\n\t<![CDATA[&d]]>\r\n</a>"},
};

class PrintTable : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintTable, PrintsWithDefaults) {
  EXPECT_EQ(parsed(GetParam().input)->print(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PrintTable, ::testing::ValuesIn(kPrintCases),
                         [](const ::testing::TestParamInfo<PrintCase>& param) {
                           // Labels hold spaces, which test names may not, so instances are named
                           // case0, case1 and so on by index.
                           return "case" + std::to_string(param.index);
                         });

TEST(XmlPrint, OptionsChangeTheForm) {
  auto owner = parsed("<a k=\"&lt;\"><b>&amp;</b></a>");
  XmlNode& node = *owner;
  XmlPrintOptions flat;
  flat.newLines = false;
  EXPECT_EQ(node.print(flat), "<a k=\"&lt;\" ><b>&amp;</b></a>");

  XmlPrintOptions raw;
  raw.encodeEntities = false;
  raw.quoteChar = '\'';
  EXPECT_EQ(node.print(raw), "\r\n<a k='<' >\r\n\t<b>&</b>\r\n</a>");

  XmlPrintOptions deeper;
  deeper.indentLevel = 2;
  EXPECT_EQ(node.print(deeper), "\r\n\t\t<a k=\"&lt;\" >\r\n\t\t\t<b>&amp;</b>\r\n\t\t</a>");
  // Printing from a deeper start leaves the options' indentLevel as it was.
  EXPECT_EQ(deeper.indentLevel, 2);
}

TEST(XmlPrint, DocumentPrintsItsChildren) {
  XmlNode document("", "", kDocument);
  XmlNode* declaration =
      document.appendChild(std::make_unique<XmlNode>("xml", "", kProcessingInstruction));
  declaration->addAttribute("version", "1.0");
  document.appendChild(std::make_unique<XmlNode>("#COMMENT", " c ", kComment));
  document.addChild("JDF")->addChild("Status")->addAttribute("Value", "1");
  // The document and its first child each start a new line, hence two CR LF pairs first; the space
  // before ?> is the attribute's trailing one.
  EXPECT_EQ(document.print(),
            "\r\n\r\n<?xml version=\"1.0\" ?>\r\n<!-- c -->\r\n<JDF>\r\n\t<Status Value=\"1\" />"
            "\r\n</JDF>");
}

TEST(XmlText, CharacterDataWithoutMarkup) {
  auto owner = parsed("<a>x&amp;<b>y</b><![CDATA[<z>]]><!--c--><?pi?></a>");
  XmlNode& node = *owner;
  // Children's text comes first, then the element's own value; the comment and processing
  // instruction add nothing.
  EXPECT_EQ(node.text(), "y<z>x&amp;");
  XmlPrintOptions raw;
  raw.encodeEntities = false;
  EXPECT_EQ(node.text(raw), "y<z>x&");

  XmlNode document("", "", kDocument);
  document.addChild("p", "1");
  document.addChild("q", "2");
  EXPECT_EQ(document.text(), "12");
}

TEST(XmlPrint, TwoThreadsWithTheSharedDefaultsKeepTheirIndentation) {
  auto left = parsed("<a><b><c><d/></c></b><e/></a>");
  auto right = parsed("<p><q><r/><s><t/></s></q></p>");
  const std::string leftExpected = left->print();
  const std::string rightExpected = right->print();
  auto printMany = [](const XmlNode& node, const std::string& expected, int& mismatches) {
    for (int i = 0; i < 2000; ++i) {
      // Each thread counts mismatches in its own variable, so the counters need no locking.
      if (node.print(XmlPrintOptions::defaults()) != expected) ++mismatches;
    }
  };
  int leftMismatches = 0;
  int rightMismatches = 0;
  std::thread first(printMany, std::cref(*left), std::cref(leftExpected), std::ref(leftMismatches));
  std::thread second(printMany, std::cref(*right), std::cref(rightExpected),
                     std::ref(rightMismatches));
  first.join();
  second.join();
  EXPECT_EQ(leftMismatches, 0);
  EXPECT_EQ(rightMismatches, 0);
  // Pins the expected form itself, so equal but wrong output from both threads would still fail.
  EXPECT_EQ(leftExpected,
            "\r\n<a>\r\n\t<b>\r\n\t\t<c>\r\n\t\t\t<d/>\r\n\t\t</c>\r\n\t</b>\r\n\t<e/>\r\n</a>");
}

}  // namespace
}  // namespace kestavo::xml
