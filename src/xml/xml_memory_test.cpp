// What a loaded tree costs: the largest text of each costly shape that the node budget
// accepts stays within a fixed multiple of its size, and every byte goes back when the
// tree goes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "xml/allocation_counter_for_tests.h"
#include "xml/xml_node.h"

namespace kestavo::xml {
namespace {

// What a parse may hold at its peak, per byte of text: the budget, the child lists while
// they grow, and the unused rest of the arena's newest block.
constexpr std::size_t kPeakBytesPerTextByte = 20;

constexpr std::size_t kTextSize = 1024 * 1024;

// A text of `size` bytes: `open`, then `unit` followed by `padding` blanks as often as it
// fits, then `close`.
std::string filled(std::size_t size, const std::string& open, const std::string& unit,
                   const std::string& close, std::size_t padding) {
  std::string text = open;
  const std::string padded = unit + std::string(padding, ' ');
  while (text.size() + padded.size() + close.size() <= size) text += padded;
  text += std::string(size - text.size() - close.size(), ' ');
  return text + close;
}

struct Shape {
  const char* description;
  std::function<std::string(std::size_t padding)> text;
};

std::string nested(std::size_t padding) {
  // As deep as a load goes, over and over.
  const int depth = kMaxDepth - 1;
  std::string unit;
  for (int level = 0; level < depth; ++level) unit += "<a>" + std::string(padding, ' ');
  for (int level = 0; level < depth; ++level) unit += "</a>";
  return filled(kTextSize, "<r>", unit, "</r>", 0);
}

const Shape kShapes[] = {
    {"empty elements", [](std::size_t p) { return filled(kTextSize, "<r>", "<b/>", "</r>", p); }},
    {"long element names",
     [](std::size_t p) { return filled(kTextSize, "<r>", "<bbbbbbbbbbbbbbbbbbbb/>", "</r>", p); }},
    {"attributes without values",
     [](std::size_t p) { return filled(kTextSize, "<r", " a", "/>", p); }},
    {"attributes with long values",
     [](std::size_t p) { return filled(kTextSize, "<r", " a=\"bbbbbbbbbbbbbbbbbbbb\"", "/>", p); }},
    {"comments", [](std::size_t p) { return filled(kTextSize, "<r>", "<!---->", "</r>", p); }},
    {"deep nesting", nested},
    {"long text", [](std::size_t p) { return filled(kTextSize, "<r>", "x", "</r>", p); }},
};

bool accepted(const std::string& text) {
  XmlNode root;
  XmlParseOptions options;
  return root.load(text, options) && !options.errorOccurred;
}

class XmlMemoryTest : public ::testing::Test {
 protected:
  // The first load builds the entity table, which lives until the end.
  static void SetUpTestSuite() { accepted("<a/>"); }
};

TEST_F(XmlMemoryTest, TheLargestAcceptedTextOfEachShapeStaysWithinItsBoundAndGoesBackWhole) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.description);
    const std::size_t start = testing::liveBytes();
    // The densest form the budget accepts: the least padding between the units.
    std::size_t padding = 0;
    while (padding < 64 && !accepted(shape.text(padding))) ++padding;
    const std::string text = shape.text(padding);
    ASSERT_TRUE(accepted(text));
    // None of the trees of the search is left.
    EXPECT_EQ(testing::liveBytes(), start + text.capacity() + 1);

    const std::size_t before = testing::liveBytes();
    testing::resetPeak();
    {
      XmlNode root;
      XmlParseOptions options;
      root.load(text, options);
    }
    const std::size_t after = testing::liveBytes();
    const std::size_t peak = testing::peakBytes() - before;
    EXPECT_LE(peak, kPeakBytesPerTextByte * text.size())
        << "padding " << padding << ": " << peak / text.size() << " bytes per byte of text";
    EXPECT_EQ(after, before);
  }
}

TEST_F(XmlMemoryTest, ALoadBeyondTheBudgetFailsAndItsTreeGoesBackWhole) {
  const std::string text = kShapes[0].text(0);
  const std::string expectedError = "too many nodes: a text of " + std::to_string(text.size()) +
                                    " bytes may build a tree of " +
                                    std::to_string(kTreeBytesFloor +
                                                   kTreeBytesPerTextByte * text.size()) +
                                    " bytes";
  const std::size_t before = testing::liveBytes();
  bool loaded = true;
  std::size_t children = 0;
  XmlParseOptions options;
  {
    XmlNode root;
    loaded = root.load(text, options).has_value();
    children = root.childCount();
  }
  const std::size_t after = testing::liveBytes();
  EXPECT_FALSE(loaded);
  EXPECT_EQ(options.errorCode, 6);
  EXPECT_EQ(options.errorText, expectedError);
  // What was built stays until the tree goes, as after any other error.
  EXPECT_GT(children, 0u);
  EXPECT_EQ(after, before + options.errorText.capacity() + 1);
}

// The densest lines of real documents, as the printer writes them: short elements deep in
// the tree, and elements with several short attributes.
TEST_F(XmlMemoryTest, DenseRealDocumentsAreWithinTheBudget) {
  XmlNode built("JDF");
  XmlNode* node = &built;
  for (int level = 0; level < 6; ++level) node = node->addChild("ResourcePool");
  for (int i = 0; i < 20000; ++i) {
    XmlNode* part = node->addChild("Part");
    if (i % 2 == 0) {
      part->addAttribute("ID", "L1");
      part->addAttribute("Side", "Front");
      part->addAttribute("Class", "Parameter");
    }
  }
  const std::string text = built.print();
  XmlNode root;
  XmlParseOptions options;
  EXPECT_TRUE(root.load(text, options)) << options.errorText;
  EXPECT_FALSE(options.errorOccurred);
}

// Loading again, clearing and copying give the old tree's memory back: a node that lives
// long and is loaded often does not grow.
TEST_F(XmlMemoryTest, ReloadingClearingAndCopyingKeepNoOldTree) {
  const std::string text = kShapes[0].text(40);
  const std::size_t before = testing::liveBytes();
  XmlNode root;
  XmlParseOptions options;
  ASSERT_TRUE(root.load(text, options));
  const std::size_t loaded = testing::liveBytes();
  ASSERT_TRUE(root.load(text, options));
  EXPECT_EQ(testing::liveBytes(), loaded);

  XmlNode copy;
  copy.copyFrom(root);
  const std::size_t copied = testing::liveBytes();
  copy.copyFrom(root);
  EXPECT_EQ(testing::liveBytes(), copied);

  root.clear();
  copy.clear();
  // Of megabytes, only the two nodes' own strings and their empty arenas are left.
  EXPECT_LT(testing::liveBytes(), before + 4096);
}

// Elements without a name are parsed and dropped, with all they hold.
TEST_F(XmlMemoryTest, DroppedElementsLeaveNothingBehind) {
  const std::string text =
      "<r><>a value longer than a string holds in place<c/>"
      "< x='another value longer than that'>and its text, long as well</></><!--c--></r>";
  const std::size_t before = testing::liveBytes();
  {
    XmlNode root;
    XmlParseOptions options;
    ASSERT_TRUE(root.load(text, options));
    ASSERT_EQ(root.childCount(), 1u);  // the comment
  }
  EXPECT_EQ(testing::liveBytes(), before);
}

}  // namespace
}  // namespace kestavo::xml
