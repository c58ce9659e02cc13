/*
 * Tests the node tree's public operations on loaded and hand-built trees. Lookups are checked on
 * one small loaded tree: search order, direct-child lookups and out-of-range indexes. Building
 * tests cover attribute order and duplicates, attribute pointers that stay valid while their list
 * grows, and parent and document links. Further tests check that copies are independent, including
 * copying into a descendant, and that very deep trees and trees moved between threads are
 * destroyed without trouble.
 */
#include "xml/xml_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "xml/xml_test_support.h"

namespace kestavo::xml {
namespace {

// r holds a(x id=1, y), then x id=2 k=v, x id=3 k=w, and a bare x. Each test gets this tree
// freshly loaded.
class XmlLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    XmlParseOptions options;
    ASSERT_TRUE(root.load(
        "<r><a><x id=\"1\"/><y/></a><x id=\"2\" k=\"v\"/><x id=\"3\" k=\"w\"/><x/></r>", options));
  }
  XmlNode root;
};

// The x inside a (id 1) comes before r's direct x children, because a's subtree is searched first.
// Names compare case-sensitively.
TEST_F(XmlLookup, FindDescendantGoesDepthFirstInDocumentOrder) {
  XmlNode* first = root.findDescendant("x");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->attributeValue("id"), "1");
  EXPECT_EQ(root.findDescendant("r"), nullptr) << "the node itself is not searched";
  EXPECT_EQ(root.findDescendant("X"), nullptr);
  EXPECT_EQ(root.findDescendant("y")->parent, root.findChild("a"));
}

// The search for k=w passes over id 2, whose k is v, and finds id 3. y has no k attribute at all.
TEST_F(XmlLookup, FindDescendantWithAttribute) {
  XmlNode* withK = root.findDescendantWithAttribute("x", "k");
  ASSERT_NE(withK, nullptr);
  EXPECT_EQ(withK->attributeValue("id"), "2");
  XmlNode* withW = root.findDescendantWithAttribute("x", "k", "w");
  ASSERT_NE(withW, nullptr);
  EXPECT_EQ(withW->attributeValue("id"), "3");
  EXPECT_EQ(root.findDescendantWithAttribute("x", "id", "1"), root.findDescendant("x"));
  EXPECT_EQ(root.findDescendantWithAttribute("x", "k", "none"), nullptr);
  EXPECT_EQ(root.findDescendantWithAttribute("y", "k"), nullptr);
}

// childAttributeValue reads the first direct x (id 2), never the nested one. r has four children,
// so indexes 4 and size_t(-1) both give nullptr.
TEST_F(XmlLookup, ChildLookups) {
  EXPECT_EQ(root.childAttributeValue("x", "id"), "2") << "direct children only";
  EXPECT_EQ(root.childAttributeValue("x", "missing"), std::nullopt);
  EXPECT_EQ(root.childAttributeValue("y", "id"), std::nullopt);
  EXPECT_EQ(root.childCount(), 4u);
  EXPECT_EQ(root.childAt(0), root.findChild("a"));
  EXPECT_EQ(root.childAt(3)->attributeCount(), 0u);
  EXPECT_EQ(root.childAt(4), nullptr);
  EXPECT_EQ(root.childAt(static_cast<std::size_t>(-1)), nullptr);
  EXPECT_EQ(root.children().size(), 4u);
  EXPECT_EQ(root.children()[1], root.childAt(1));
}

// Duplicates are kept in insertion order, but lookups return the first: "a" answers 1, not 3.
TEST(XmlNodeBuild, AttributesKeepOrderAndDuplicates) {
  XmlNode node("n");
  node.addAttribute("a", "1");
  node.addAttribute("b", "2");
  XmlAttribute* duplicate = node.addAttribute("a", "3");
  EXPECT_EQ(duplicate->parent, &node);
  EXPECT_EQ(node.attributeValue("a"), "1");
  EXPECT_EQ(node.attribute("b")->value, "2");
  EXPECT_EQ(node.attribute("c"), nullptr);
  EXPECT_EQ(describeTree(node), "n[a=1 b=2 a=3]");
}

// Forty attributes grow the pointer array through 4, 8, 16, 32 and 64 entries. Only the pointers
// move, so each XmlAttribute stays at the address addAttribute returned.
TEST(XmlNodeBuild, AttributePointersSurviveTheListGrowing) {
  // The list moves through every recycled array size and then to the general allocator.
  XmlNode node("n");
  std::vector<XmlAttribute*> added;
  for (int i = 0; i < 40; ++i) {
    added.push_back(node.addAttribute("a" + std::to_string(i), std::string(20 + i, 'v')));
  }
  ASSERT_EQ(node.attributeCount(), 40u);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(&node.attributeAt(static_cast<std::size_t>(i)), added[static_cast<std::size_t>(i)]);
    EXPECT_EQ(added[static_cast<std::size_t>(i)]->name, "a" + std::to_string(i));
    EXPECT_EQ(added[static_cast<std::size_t>(i)]->value.size(), 20u + static_cast<std::size_t>(i));
  }
}

// Only a document node sets document; a child of the loose node keeps null.
TEST(XmlNodeBuild, AddChildLinksParentAndDocument) {
  XmlNode document("", "", kDocument);
  XmlNode* root = document.addChild("JDF");
  XmlNode* child = root->addChild("Status", "ok");
  EXPECT_EQ(root->parent, &document);
  EXPECT_EQ(root->document, &document);
  EXPECT_EQ(child->parent, root);
  EXPECT_EQ(child->document, &document);
  EXPECT_EQ(child->type, kElement);
  XmlNode loose("loose");
  EXPECT_EQ(loose.addChild("c")->document, nullptr);
}

// Changes to the original after the copy do not show in it. The copy keeps its own parent, and
// takes the original's document.
TEST(XmlNodeCopy, DeepCopyIsIndependent) {
  XmlNode document("", "", kDocument);
  XmlNode* original = document.addChild("a", "v");
  original->addAttribute("k", "1");
  original->addChild("b")->addChild("c")->addAttribute("x", "y");

  XmlNode holder("holder");
  XmlNode* copy = holder.addChild("placeholder");
  copy->copyFrom(*original);
  original->findDescendant("c")->attribute("x")->value = "changed";
  original->addChild("late");

  EXPECT_EQ(describeTree(*copy), "a[k=1]'v'(b(c[x=y]))");
  EXPECT_EQ(copy->parent, &holder);
  EXPECT_EQ(copy->document, &document);
  EXPECT_EQ(copy->attribute("k")->parent, copy);
  XmlNode* b = copy->findChild("b");
  EXPECT_EQ(b->parent, copy);
  EXPECT_EQ(b->findChild("c")->parent, b);
}

// The copy of root is made before child is cleared, so child becomes r(c(g)) as root was. Copying
// root onto itself changes nothing.
TEST(XmlNodeCopy, CopyingAnAncestorOrItself) {
  XmlNode root("r");
  XmlNode* child = root.addChild("c");
  child->addChild("g");
  child->copyFrom(root);
  EXPECT_EQ(describeTree(root), "r(r(c(g)))");
  root.copyFrom(root);
  EXPECT_EQ(describeTree(root), "r(r(c(g)))");
}

// Two hundred thousand levels go far past the 256 that destruction handles by recursion.
TEST(XmlNodeBuild, VeryDeepTreesAreDestroyedWithoutRecursion) {
  auto root = std::make_unique<XmlNode>("deep");
  XmlNode* tip = root.get();
  for (int i = 0; i < 200000; ++i) tip = tip->addChild("d");
  root.reset();
  SUCCEED();
}

// Each round builds twenty trees on a separate thread and destroys them on this one. A load
// afterwards checks that this thread still builds trees correctly.
TEST(XmlNodeBuild, TreesBuiltOnOneThreadAreDestroyedOnAnother) {
  // Nodes are recycled per thread; a tree may still end its life on any thread.
  for (int round = 0; round < 3; ++round) {
    std::vector<std::unique_ptr<XmlNode>> trees;
    std::thread builder([&trees] {
      for (int t = 0; t < 20; ++t) {
        auto tree = std::make_unique<XmlNode>("tree");
        for (int i = 0; i < 500; ++i)
          tree->addChild("c", std::to_string(i))->addAttribute("k", "v");
        trees.push_back(std::move(tree));
      }
    });
    builder.join();
    for (const auto& tree : trees) {
      ASSERT_EQ(tree->childCount(), 500u);
      EXPECT_EQ(tree->childAt(499)->value, "499");
      EXPECT_EQ(tree->childAt(7)->attributeValue("k"), "v");
    }
    trees.clear();
    XmlParseOptions options;
    XmlNode again;
    ASSERT_TRUE(again.load("<r><a x=\"1\"/><b>2</b></r>", options));
    EXPECT_EQ(describeTree(again), "r(a[x=1] b'2')");
  }
}

}  // namespace
}  // namespace kestavo::xml
