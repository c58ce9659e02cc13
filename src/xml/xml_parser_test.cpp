/*
 * Drives XmlNode::load through a table of inputs, checking for each the position load answers, the
 * tree as describeTree renders it, and the error code and text left in XmlParseOptions. Named
 * tests then cover what one load cannot show: the first error staying in the options, a reload
 * replacing the tree, a start offset, prolog nodes going to the document, the depth limit, and
 * print/load round trips that must come back unchanged.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "xml/xml_node.h"
#include "xml/xml_test_support.h"

namespace kestavo::xml {
namespace {

// One row of the table. The trailing fields have defaults, so a row that loads without error needs
// only a label, input, answer and tree. A nonzero expectedCode means an error must be recorded
// with exactly expectedMessage.
struct ParseCase {
  const char* label;
  std::string input;
  std::optional<std::size_t> expectedEnd;  // what load answers
  std::string expectedTree = {};
  int expectedCode = 0;
  std::string expectedMessage = {};
  bool forceParse = false;
  bool trimValue = false;
};

// load answers nullopt on any failure, even when part of the tree has been built, as in
// "mismatched end tag", which still holds a'x'.
constexpr std::optional<std::size_t> kFails = std::nullopt;

// Lets gtest name a failing case by its label instead of dumping the whole struct.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.label; }

// Answers are positions just past what was read: "<a x='1' y=\"2\"/>" is 16 characters, so 16;
// "<a/>rest" gives 4. Running out of text inside an element ("<a><b/>") answers the text size
// without an error, and an end tag found first ("  </a>") answers where it starts, 2, with an
// empty tree.
const ParseCase kParseCases[] = {
    {"mixed quotes", "<a x='1' y=\"2\"/>", 16, "a[x=1 y=2]"},
    {"answers the position after the element", "<a/>rest", 4, "a"},
    {"value and children", "<r><a>1</a><b k=\"v\">2</b></r>", 29, "r(a'1' b[k=v]'2')"},
    {"mismatched end tag", "<a>x</b>", kFails, "a'x'", 3, "'<a> ... </b>' is not wel-formed."},
    {"mismatched end tag with forceParse", "<a>x</b>", 8, "a'x'", 0, "", true},
    {"stray end tag skipped, element goes on", "<a></c><b/></a>", 15, "a(b)", 0, "", true},
    {"names are case-sensitive", "<A></a>", kFails, "A", 3, "'<A> ... </a>' is not wel-formed."},
    {"nested mismatch names the inner element", "<a><b></c></a>", kFails, "a(b)", 3,
     "'<b> ... </c>' is not wel-formed."},
    {"attribute name without space or '=' after it", "<a b>", kFails, "a", 4,
     "<a> attribute has error "},
    {"text ends after the element name", "<a", kFails, "a", 4, "<a> attribute has error "},
    {"attribute value without closing quote", "<a x=\"1></a>", kFails, "a[x=]", 4,
     "<a> attribute has error "},
    {"slash not followed by '>'", "<a/ >", kFails, "a", 1, "Element must be closed."},
    {"no '<' after the start tag", "<a>text", kFails, "a", 2, "a must be closed with </a>"},
    {"no '<' after a child", "<a><b>x</b>tail", kFails, "a(b'x')", 2,
     "it must be closed with </a>"},
    {"end tag cut off", "<a>x</", kFails, "a'x'", 2, "it must be closed with </a>"},
    {"child without closing", "<a><b>", kFails, "a(b)", 2, "b must be closed with </b>"},
    {"text ends inside the element", "<a><b/>", 7, "a(b)"},
    {"escaped quote in a quoted value", "<a v=\"a\\\"b\"/>", 13, "a[v=a\"b]"},
    {"escaped '<' in character data", "<a>x\\<y</a>", 11, "a'x<y'"},
    {"escape before the last character stays", "<a v=\"x\\\"/>", kFails, "a[v=]", 4,
     "<a> attribute has error "},
    {"double escape keeps one", "<a>x\\\\</a>", 10, "a'x\\'"},
    {"one decoding pass", "<a>&amp;lt;</a>", 15, "a'&lt;'"},
    {"all five references and an unknown one", "<a v=\"&lt;&gt;&quot;&apos;&amp;&nbsp;\"/>", 40,
     "a[v=<>\"'&&nbsp;]"},
    {"unquoted values", "<a v=1 w=two></a>", 17, "a[v=1 w=two]"},
    // The parser remembers where the next escape and reference are; plain values before,
    // between and after them must not borrow or lose one.
    {"escapes and references among plain values",
     "<a p=\"1\" q=\"x&amp;y\" r=\"2\" s=\"a\\\"b\" t=\"3\">u &lt; v\\<w<b c=\"4\"/></a>", 67,
     "a[p=1 q=x&y r=2 s=a\"b t=3]'u < v<w'(b[c=4])"},
    {"escape and references in unquoted values", "<a v=x\\ y w=&lt; z=\"&amp;\"></a>", 31,
     "a[v=x y w=< z=&]"},
    {"trimmed value keeps a reference at its edge", "<a v=\" &amp; \" w=\" x \"/>", 24,
     "a[v=& w=x]", 0, "", false, true},
    {"attribute without value", "<a  k  ></a>", 12, "a[k=]"},
    {"duplicate attributes are kept", "<a x=\"1\" x=\"2\"/>", 16, "a[x=1 x=2]"},
    {"only the first stretch is the value", "<a>t<b/>u</a>", 13, "a't'(b)"},
    {"layout white space is not a value", "<a>\r\n\t<b/>\r\n</a>", 16, "a(b)"},
    {"white space of a leaf is its value", "<a>  </a>", 9, "a'  '"},
    {"text after layout white space is the value", "<a>\n <b/>\n t\n</a>", 17, "a'\n t\n'(b)"},
    {"trimValue", "<a v=\" 1 \"> x </a>", 18, "a[v=1]'x'", 0, "", false, true},
    {"comment and CDATA inside an element", "<a><!--c--><![CDATA[<d>]]></a>", 30,
     "a(#COMMENT'c' #CDATA'<d>')"},
    {"comment before a stand-alone root is dropped", "<!-- c --><a/>", 14, "a"},
    {"processing instruction before a stand-alone root is dropped",
     "<?xml version=\"1.0\"?>\r\n<a/>", 27, "a"},
    {"end tag with trailing space", "<a>x</a >", 9, "a'x'"},
    {"leading text is skipped", "junk <a/>", 9, "a"},
    {"text without '<'", "no markup", kFails, ""},
    {"empty text", "", kFails, ""},
    {"an end tag first answers its position", "  </a>", 2, ""},
    {"unterminated comment", "<!-- x", kFails, "", 1, "Element must be closed."},
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesTreeAnswerAndError) {
  const ParseCase& c = GetParam();
  // A fresh options object for each case, because an error, once recorded, stays and would hide
  // the error of a later case.
  XmlParseOptions options;
  options.forceParse = c.forceParse;
  options.trimValue = c.trimValue;
  XmlNode node;
  std::optional<std::size_t> end = node.load(c.input, options);
  EXPECT_EQ(end, c.expectedEnd);
  EXPECT_EQ(describeTree(node), c.expectedTree);
  // errorOccurred must agree with the code, so a case that expects no error also checks that none
  // was recorded.
  EXPECT_EQ(options.errorOccurred, c.expectedCode != 0);
  EXPECT_EQ(options.errorCode, c.expectedCode);
  EXPECT_EQ(options.errorText, c.expectedMessage);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ParseTable, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& param) {
                           // Names by index, since the labels hold spaces and quotes that gtest
                           // test names may not contain.
                           return "case" + std::to_string(param.index);
                         });

// The second load fails with its own attribute error, code 4, but the options keep the first: code
// 3 at position 4, where "</b>" begins in "<a>x</b>".
TEST(XmlParse, FirstErrorStaysInTheOptions) {
  XmlParseOptions options;
  XmlNode node;
  EXPECT_FALSE(node.load("<a>x</b>", options));
  EXPECT_FALSE(node.load("<c d>", options));
  EXPECT_EQ(options.errorCode, 3);
  EXPECT_EQ(options.errorPosition, 4u);
  EXPECT_EQ(options.errorText, "'<a> ... </b>' is not wel-formed.");
}

// The node's old name, value, child and attribute must all be gone after the load, not merged with
// the new tree.
TEST(XmlParse, LoadingAgainReplacesTheTree) {
  XmlParseOptions options;
  XmlNode node("old", "value");
  node.addChild("child");
  node.addAttribute("k", "v");
  ASSERT_TRUE(node.load("<new/>", options));
  EXPECT_EQ(describeTree(node), "new");
}

// The answer of one load is the start of the next: 4 is just past "<a/>". A start beyond the
// text's end fails at once.
TEST(XmlParse, StartsAtTheGivenPosition) {
  XmlParseOptions options;
  std::string text = "<a/><b x=\"1\"/>";
  XmlNode first;
  std::optional<std::size_t> next = first.load(text, options);
  ASSERT_EQ(next, 4u);
  XmlNode second;
  EXPECT_EQ(second.load(text, options, *next), text.size());
  EXPECT_EQ(describeTree(second), "b[x=1]");
  EXPECT_FALSE(second.load(text, options, text.size() + 3));
}

// "<?pi?>" inside JDF still goes to the document, and ends up before JDF, because the root is
// adopted only once it has been read completely.
TEST(XmlParse, DocumentNodeKeepsPrologBeforeTheRoot) {
  XmlParseOptions options;
  XmlNode document("", "", kDocument);
  std::string text = "<?xml version=\"1.0\"?>\r\n<!--made by hand-->\r\n<JDF><?pi?><a/></JDF>";
  ASSERT_EQ(document.load(text, options), text.size());
  EXPECT_EQ(describeTree(document), "%(?xml[version=1.0] #COMMENT'made by hand' ?pi JDF(a))");
  XmlNode* root = document.findChild("JDF");
  ASSERT_NE(root, nullptr);
  // The root and nodes below it must point at the document as both parent and document.
  EXPECT_EQ(root->parent, &document);
  EXPECT_EQ(root->document, &document);
  EXPECT_EQ(root->findChild("a")->document, &document);
}

// An element that is not a document but has a document as parent passes the prolog before it to
// that document, while the comment inside <a> stays a child of a.
TEST(XmlParse, RootUnderADocumentSendsItsPrologToTheDocument) {
  XmlParseOptions options;
  XmlNode document("", "", kDocument);
  XmlNode root;
  root.parent = &document;
  root.document = &document;
  ASSERT_TRUE(root.load("<?xml version=\"1.0\"?><!--c--><a><!--d--></a>", options));
  EXPECT_EQ(describeTree(document), "%(?xml[version=1.0] #COMMENT'c')");
  EXPECT_EQ(describeTree(root), "a(#COMMENT'd')");
}

// kMaxDepth + 10 unclosed opening tags must stop with code 5 instead of recursing on.
TEST(XmlParse, HostileNestingFailsCleanly) {
  std::string text;
  for (int i = 0; i < kMaxDepth + 10; ++i) text += "<a>";
  XmlParseOptions options;
  XmlNode node;
  EXPECT_FALSE(node.load(text, options));
  EXPECT_EQ(options.errorCode, 5);
  EXPECT_EQ(options.errorText, "<a> is nested too deeply");

  // Exactly kMaxDepth levels load: depths 0 through kMaxDepth - 1 stay under the limit.
  std::string deepButAllowed;
  for (int i = 0; i < kMaxDepth; ++i) deepButAllowed += "<a>";
  for (int i = 0; i < kMaxDepth; ++i) deepButAllowed += "</a>";
  // A separate options object, since the first one still holds the nesting error.
  XmlParseOptions fresh;
  EXPECT_EQ(node.load(deepButAllowed, fresh), deepButAllowed.size());
}

// The second load is compared with the first load, not with the source, so what is required is
// that a printed tree reads back to itself and prints the same again.
TEST(XmlParse, PrintedTreesLoadBackTheSame) {
  const char* documents[] = {
      "<JDF ID=\"n1\" Type=\"Product\"><ResourcePool><InkZoneProfile Separation=\"Cyan\" "
      "ZoneSettingsX=\"0.1 0.2 0.3\"/><InkZoneProfile Separation=\"A&amp;B &lt;x&gt;\"/>"
      "</ResourcePool><Comment>it's \"quoted\" &amp; more</Comment><Empty></Empty></JDF>",
      "<a><b><c><d>deep</d></c></b><!-- note --><![CDATA[raw <text>]]><e x='1'/></a>",
      "<Status Value=\"1\"/>",
      "<a>  spaced  </a>",
      // Values that the printer puts on their own line after the children.
      "<a><b/>value</a>",
      "<a>t<b/></a>",
      "<r><a><b>x</b>tail</a><c><d/><e/>  two  words\t</c></r>",
      "<r><s><a><b/>\r\n\t\tindented\r\n</a></s></r>",
      "<a><b/>&lt;x&gt; &amp; y</a>",
      "<a><!--c--><![CDATA[d]]>after</a>",
  };
  for (const char* document : documents) {
    XmlParseOptions options;
    XmlNode first;
    ASSERT_TRUE(first.load(document, options)) << document;
    std::string printed = first.print();
    XmlNode second;
    ASSERT_TRUE(second.load(printed, options)) << printed;
    EXPECT_EQ(describeTree(second), describeTree(first)) << printed;
    EXPECT_EQ(second.print(), printed);
  }
}

// A value next to children that has its own line breaks and tabs must neither pick up printed
// layout nor lose its own white space.
TEST(XmlParse, RoundTripsNeitherGrowNorShrinkAValueBesideChildren) {
  XmlNode built("a");
  built.addChild("b");
  built.value = "value";
  XmlNode* inner = built.addChild("c", "\r\n\tits own layout\t");
  inner->addChild("d");

  XmlPrintOptions deeper;
  deeper.indentLevel = 3;
  XmlPrintOptions flat;
  flat.newLines = false;
  // Default, deeper-indented and single-line printing each place the value differently, and all
  // three must read back to the built tree.
  const XmlPrintOptions* const printOptionsList[] = {&XmlPrintOptions::defaults(), &deeper,
                                                     &flat};
  for (const XmlPrintOptions* printOptions : printOptionsList) {
    XmlNode node;
    node.copyFrom(built);
    // Three rounds in a row, so that layout left behind by one print would show up in the next
    // round's tree.
    for (int round = 0; round < 3; ++round) {
      const std::string printed = node.print(*printOptions);
      XmlParseOptions options;
      ASSERT_TRUE(node.load(printed, options)) << printed;
      EXPECT_EQ(describeTree(node), describeTree(built)) << "round " << round << printed;
    }
  }

  // The same value under a root below a document with a processing instruction must come back with
  // the document unchanged.
  XmlNode document("", "", kDocument);
  document.appendChild(std::make_unique<XmlNode>("xml", "", kProcessingInstruction));
  document.addChild("JDF")->copyFrom(built);
  XmlNode reloaded("", "", kDocument);
  XmlParseOptions options;
  ASSERT_TRUE(reloaded.load(document.print(), options));
  EXPECT_EQ(describeTree(reloaded), describeTree(document));
}

}  // namespace
}  // namespace kestavo::xml
