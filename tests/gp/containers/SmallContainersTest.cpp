/*
 * Checks how items link into a list, how tree nodes own their children and how an array of
 * pointers changes size, using a count of live nodes to show what gets deleted.
 */
#include "gp/containers/ListItemImpl.h"
#include "gp/containers/ResizableArray.h"
#include "gp/containers/TreeNode.h"

#include <gtest/gtest.h>

using namespace MV::GP;

namespace {
struct Item : DETAIL::ListItemImpl<Item> {};

struct Node : TreeNodeImpl<Node> {
    static inline int alive = 0;
    Node() { ++alive; }
    ~Node() override { --alive; }
};
} // namespace

TEST(SmallContainers, ListLinksTreeOwnershipAndArrayResize) {
    Item a, b, c;
    b.LinkAfter(&a);
    c.LinkAfter(&a); // a, c, b
    EXPECT_EQ(a.next, &c);
    EXPECT_EQ(c.next, &b);
    EXPECT_EQ(b.previous, &c);
    c.Unlink();
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.previous, &a);
    EXPECT_EQ(c.next, nullptr);

    {
        Node root;
        Node* child = root.AppendChild();
        Node* grandchild = child->AppendChild();
        EXPECT_EQ(grandchild->parent, child);
        EXPECT_EQ(grandchild->depth, 2u);
        Node* loose = root.NewChild();
        EXPECT_EQ(root.children.size(), 1u) << "NewChild does not insert";
        // The root does not own a node it has not inserted, so the test deletes it; root, child
        // and grandchild remain.
        delete loose;
        EXPECT_EQ(Node::alive, 3);
    }
    EXPECT_EQ(Node::alive, 0) << "a node deletes its children";

    int x = 1, y = 2;
    ResizableArray<int> array;
    array.Append(&x);
    array.Append(&y);
    array.Resize(4);
    EXPECT_EQ(array.Count(), 4u);
    EXPECT_EQ(array[1], &y);
    EXPECT_EQ(array[3], nullptr);
    array.Resize(1);
    EXPECT_EQ(array[0], &x);
    // Index 1 is past the end after shrinking to one element, and Get answers it with null.
    EXPECT_EQ(array.Get(1), nullptr);
}
