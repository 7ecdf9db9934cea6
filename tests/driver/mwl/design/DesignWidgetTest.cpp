// Design mode on a Pane without a window: the tool window's set-up, the tree it shows of the inspected widgets,
// picking and outlining, the property view, Rescan over the registry of Panes, and what happens when inspected
// widgets or whole Panes go while the window holds on to them.

#include "../controls/ControlTest.h"

#include "driver/mwl/controls/PopupMenu.h"
#include "driver/mwl/controls/TextEdit.h"
#include "driver/mwl/design/DesignWidget.h"

#include "gp/text/Convert.h"

#include <gtest/gtest.h>

namespace MV::MWL {
namespace {

using Support::Settle;
using Support::TestPane;

class DesignWidgetTest : public Support::ControlTest {
protected:
    DesignWidgetTest() {
        pane.SetSize(480, 300);
        panel = new Bar();
        panel->Init(BarDirection::LeftToRight, "Panel");
        root->AddChild(panel, u"panel");
        for (const char16_t* name : {u"a", u"b"}) {
            auto* button = new Button();
            button->Init(name, nullptr);
            button->SetMinimumSize(40, 20);
            panel->AddChild(button, name);
        }
        design = pane.OpenDesignWidget();
        openedHidden = !design->IsVisible();
        design->SetVisible(true);
        Settle(pane);
        // Whether this is the process's first design widget or not, a Rescan of the one Pane fills the tree.
        design->Rescan();
        Settle(pane);
    }
    ~DesignWidgetTest() override { SetDesignModeFlag(false); }

    DesignWidgetTree& tree() { return design->GetTree(); }
    using NodeType = DesignWidgetTree::NodeType;
    // The listed node of a widget, or null.
    NodeType* NodeOf(const Widget* w) {
        for (NodeType* n : tree().GetVisibleNodes())
            if (n->value.Get() == w) return n;
        return nullptr;
    }
    DesignWidgetTreeNode* RowOf(const NodeType* node) {
        const auto& listed = tree().GetVisibleNodes();
        for (std::size_t i = 0; i < listed.size(); ++i)
            if (listed[i] == node) {
                const auto row = static_cast<std::int32_t>(i) - tree().GetScrollPosition();
                return static_cast<DesignWidgetTreeNode*>(tree().GetRows()->GetChild(row));
            }
        return nullptr;
    }
    std::vector<std::u16string> ListedNames() {
        std::vector<std::u16string> names;
        for (NodeType* n : tree().GetVisibleNodes())
            names.push_back(n->value.Get() != nullptr ? n->value.Get()->GetName() : u"(gone)");
        return names;
    }
    Button* TopButton(std::u16string_view name) {
        return dynamic_cast<Button*>(
            design->FindChildByName(u"dotted_background")->FindChildByName(u"top")->FindChildByName(name));
    }
    // A click in the middle of a widget, and the update pass the window runs after it.
    void ClickOn(const Widget& w, std::int32_t button = UIA::MouseButtonBit::Left) {
        Settle(pane);
        const GP::Point at{w.GetAbsolutePosition().x + w.GetWidth() / 2, w.GetAbsolutePosition().y + w.GetHeight() / 2};
        MoveTo(at.x, at.y);
        Click(at.x, at.y, button);
        Settle(pane);
    }

    Bar* panel = nullptr;
    DesignWidget* design = nullptr;
    bool openedHidden = false;
};

TEST_F(DesignWidgetTest, OpeningBuildsTheHiddenWindowInTheRootAndSwitchesDesignModeOn) {
    EXPECT_TRUE(GetDesignModeFlag());
    EXPECT_EQ(design->GetParent(), root);
    EXPECT_EQ(design->GetName(), u"DesignWidget");
    EXPECT_TRUE(openedHidden);
    EXPECT_TRUE(design->HasFlag(WidgetFlag::SkippedByBar));
    EXPECT_EQ(design->GetPosition(), (GP::Point{200, 10}));
    EXPECT_EQ(design->GetHeight(), 256);
    EXPECT_EQ(design->StyleName(), u"Bar");
    EXPECT_EQ(design->GetTarget(), root);

    std::vector<std::u16string> top;
    for (const Widget* w : design->FindChildByName(u"dotted_background")->FindChildByName(u"top")->GetChildren())
        top.push_back(w->GetName());
    EXPECT_EQ(top, (std::vector<std::u16string>{u"rescan", u"refresh", u"show", u"create", u"property-name", u"spacer",
                                                u"logo"}));
    EXPECT_EQ(TopButton(u"create")->GetText(), u"Create ZVL");
    ASSERT_NE(design->FindChildByName(u"mover"), nullptr);
    EXPECT_EQ(design->GetScrollable().StyleName(), u"ScrollableWidget<tree<Bar>>");
    EXPECT_EQ(tree().StyleName(), u"tree<Bar>");
    EXPECT_NE(design->GetScrollable().GetScrollbar()->FindChildByName(u"sizer"), nullptr);
    EXPECT_EQ(tree().GetRows()->GetChild(0)->GetName(), u"generic_Bar_0");

    // The edit shows its text, but the tree's property name waits for the user's first commit.
    auto* edit = dynamic_cast<TextEdit*>(
        design->FindChildByName(u"dotted_background")->FindChildByName(u"top")->FindChildByName(u"property-name"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetText(), u"Property Name");
    EXPECT_EQ(tree().GetPropertyName(), "");
    edit->SetText(u"margin", true);
    EXPECT_EQ(tree().GetPropertyName(), "margin");

    DesignWidget bare(*root, true);
    EXPECT_EQ(bare.FindChildByName(u"mover"), nullptr);
    EXPECT_EQ(bare.GetChildCount(), 1);
}

TEST_F(DesignWidgetTest, TheTreeOpensNodeByNodeAndShowsEachWidgetInItsRow) {
    EXPECT_EQ(ListedNames(), (std::vector<std::u16string>{u"root"}));
    NodeType* rootNode = NodeOf(root);
    ASSERT_NE(rootNode, nullptr);
    EXPECT_FALSE(rootNode->IsExpanded());
    DesignWidgetTreeNode* row = RowOf(rootNode);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetCollapser()->GetText(), u"+");
    EXPECT_EQ(row->GetCollapser()->GetAttribute("state"), u"collapsed");
    EXPECT_EQ(row->GetSpacing(), 0);
    EXPECT_EQ(row->GetText()->GetText(), root->Describe());

    tree().OnCollapserClicked(rootNode);
    Settle(pane);
    EXPECT_EQ(ListedNames(), (std::vector<std::u16string>{u"root", u"panel", u"DesignWidget", u"show-frame"}));
    EXPECT_EQ(RowOf(rootNode)->GetCollapser()->GetText(), u"-");
    NodeType* panelNode = NodeOf(panel);
    tree().OnCollapserClicked(panelNode);
    Settle(pane);
    NodeType* aNode = NodeOf(panel->GetChild(0));
    ASSERT_NE(aNode, nullptr);
    EXPECT_EQ(aNode->depth, 3u);
    EXPECT_EQ(RowOf(aNode)->GetSpacing(), 36);
    // A widget without children cannot be opened.
    EXPECT_EQ(RowOf(aNode)->GetCollapser()->GetText(), u"");
    EXPECT_EQ(RowOf(aNode)->GetCollapser()->GetAttribute("state"), u"empty");
    tree().OnCollapserClicked(aNode);
    EXPECT_FALSE(aNode->IsExpanded());

    // Collapsing keeps the nodes: a widget added meanwhile shows only after a Rescan.
    tree().OnCollapserClicked(panelNode);
    panel->AddChild(new Label(), u"late");
    tree().OnCollapserClicked(panelNode);
    Settle(pane);
    EXPECT_EQ(NodeOf(panel->GetChild(2)), nullptr);
    design->Rescan();
    Settle(pane);
    EXPECT_EQ(ListedNames(), (std::vector<std::u16string>{u"root"}));
}

TEST_F(DesignWidgetTest, ShowThenAClickPicksTheWidgetUnderItAndOpensThePathToIt) {
    Widget* b = panel->GetChild(1);
    ClickOn(*TopButton(u"show"));
    Button* frame = tree().GetFrame();
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_EQ(frame->GetParent(), root);
    EXPECT_EQ(frame->GetSize(), root->GetSize());
    EXPECT_EQ(root->GetChildren().back(), frame);

    ClickOn(*b);
    Settle(pane);
    EXPECT_FALSE(frame->IsEnabled());
    EXPECT_EQ(frame->GetAbsolutePosition(), b->GetAbsolutePosition());
    EXPECT_EQ(frame->GetSize(), b->GetSize());
    ASSERT_NE(tree().GetPickedNode(), nullptr);
    EXPECT_EQ(tree().GetPickedNode()->value.Get(), b);
    EXPECT_FALSE(tree().GetPickedNode()->IsExpanded());
    EXPECT_TRUE(NodeOf(root)->IsExpanded());
    EXPECT_TRUE(NodeOf(panel)->IsExpanded());
    EXPECT_TRUE(RowOf(tree().GetPickedNode())->GetText()->IsSelected());

    // A click on a row text only outlines: the selection goes, the path stays open.
    tree().OnRowTextClicked(NodeOf(panel));
    Settle(pane);
    EXPECT_EQ(tree().GetPickedNode(), nullptr);
    EXPECT_EQ(frame->GetSize(), panel->GetSize());
    EXPECT_FALSE(frame->IsEnabled());
    EXPECT_TRUE(NodeOf(panel)->IsExpanded());
    EXPECT_FALSE(RowOf(NodeOf(b))->GetText()->IsSelected());

    // A pick that finds nothing (the pointer left the window) selects nothing and leaves the frame where it was.
    tree().StartPicking();
    Send(UIA::Event::MouseLeave, Support::Mouse(-5, -5));
    tree().Pick();
    Settle(pane);
    EXPECT_EQ(tree().GetPickedNode(), nullptr);
    EXPECT_FALSE(frame->IsEnabled());

    // A Rescan deletes the nodes, the picked one too: nothing stays selected.
    ClickOn(*TopButton(u"show"));
    ClickOn(*b);
    ASSERT_NE(tree().GetPickedNode(), nullptr);
    design->Rescan();
    EXPECT_EQ(tree().GetPickedNode(), nullptr);
    tree().OnCollapserClicked(NodeOf(root));
    Settle(pane);
    EXPECT_EQ(ListedNames().size(), 4u);
}

TEST_F(DesignWidgetTest, ThePropertyViewListsTheRulesOfAWidget) {
    StyleSheet sheet(&library.Resources());
    ASSERT_TRUE(sheet.ParseText("Bar.Panel { margin: 3; spacing: 2 } Button { margin: 1 }", false));
    pane.SetStyleSheet(&sheet);
    Settle(pane);
    struct Case {
        std::u16string property;
        const Widget* widget;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {u"", panel, {"no stylesheet for that", "property/widget-pair"}},
        {u"spacing", panel, {"Bar.Panel (1)"}},
        {u"color", panel, {"no stylesheet for that", "property/widget-pair"}},
        {u"all", panel, {"margin: 3 (Bar.Panel (1))", "spacing: 2 (Bar.Panel (1))"}},
        {u"all", root, {"no properties defined"}},
    };
    for (const Case& c : cases) {
        tree().SetPropertyName(c.property);
        EXPECT_EQ(tree().DescribeStyle(*c.widget), c.lines) << GP::WStringToUtf8(c.property);
    }

    // A right click on a row opens the lines as a menu at the pointer.
    tree().OnCollapserClicked(NodeOf(root));
    Settle(pane);
    Button* text = RowOf(NodeOf(panel))->GetText();
    EXPECT_TRUE(text->HasFlag(WidgetFlag::TakesButton2));
    ClickOn(*text, UIA::MouseButtonBit::Right);
    Settle(pane);
    PopupMenu* menu = nullptr;
    for (Widget* w : root->GetChildren())
        if (auto* m = dynamic_cast<PopupMenu*>(w)) menu = m;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenu()->items.size(), 2u);
    EXPECT_EQ(menu->GetMenu()->items[0].text, u"margin: 3 (Bar.Panel (1))");
    pane.ClosePopups(nullptr);
    Settle(pane);
    pane.SetStyleSheet(nullptr);
}

TEST_F(DesignWidgetTest, TheBuiltInSheetStylesTheWindowAndDrawsTheFrameAsARedOutline) {
    design->UseBuiltInStyleSheet(library.Resources());
    StyleSheet* sheet = design->GetStyleRules();
    ASSERT_NE(sheet, nullptr);
    // A text that did not parse whole would have added nothing.
    EXPECT_GE(sheet->GetRuleCount(), 15u);
    Settle(pane);
    const StyleDeclaration* border = tree().GetFrame()->FindStyleValue("background-border-color");
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(FormatStyleValue(*border), "rgba(255, 0, 0, 255)");
    const StyleDeclaration* windowBorder = design->FindStyleValue("background-border-color");
    ASSERT_NE(windowBorder, nullptr);
    EXPECT_EQ(FormatStyleValue(*windowBorder), "rgba(0, 0, 0, 255)");
}

TEST_F(DesignWidgetTest, RescanWalksThePanesInOrderAndTheFrameFollows) {
    TestPane other;
    other.SetSize(100, 100);
    auto* otherRoot = new Bar();
    otherRoot->Init(BarDirection::TopToBottom, nullptr);
    other.SetRoot(otherRoot, u"other", true);
    Settle(other);
    Widget* seen[3] = {};
    for (Widget*& target : seen) {
        design->Rescan();
        Settle(pane);
        target = design->GetTarget();
        EXPECT_EQ(tree().GetFrame()->GetParent(), target);
        EXPECT_EQ(tree().GetTarget(), target);
        EXPECT_EQ(ListedNames(), (std::vector<std::u16string>{target->GetName()}));
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_TRUE(seen[0] == otherRoot || seen[1] == otherRoot);
}

// The window is not told when what it inspects goes: weak references keep it from touching a gone widget.
TEST_F(DesignWidgetTest, WidgetsAndPanesThatGoLeaveNoStalePointerBehind) {
    tree().OnCollapserClicked(NodeOf(root));
    tree().OnCollapserClicked(NodeOf(panel));
    Settle(pane);
    Widget* a = panel->GetChild(0);
    NodeType* aNode = NodeOf(a);
    ASSERT_NE(aNode, nullptr);
    tree().OnRowTextClicked(aNode);
    panel->RemoveChild(a);
    delete a;
    // A click bound to the row before the next layout finds its widget gone.
    tree().OnRowTextClicked(aNode);
    tree().OnCollapserClicked(aNode);
    tree().ShowProperties(aNode);
    tree().Invalidate();
    Settle(pane);
    EXPECT_EQ(ListedNames(), (std::vector<std::u16string>{u"root", u"panel", u"b", u"DesignWidget", u"show-frame"}));
    // A node that was dropped is no longer listed: its row handlers do nothing.
    tree().OnRowTextClicked(aNode);

    // The inspected Pane goes while the window stays in its own Pane.
    {
        auto other = std::make_unique<TestPane>();
        other->SetSize(100, 100);
        auto* otherRoot = new Bar();
        otherRoot->Init(BarDirection::TopToBottom, nullptr);
        other->SetRoot(otherRoot, u"other", true);
        Settle(*other);
        while (design->GetTarget() != otherRoot)
            design->Rescan();
        Settle(pane);
        tree().StartPicking();
        EXPECT_EQ(tree().GetFrame()->GetParent(), otherRoot);
        other.reset();
        EXPECT_EQ(design->GetTarget(), nullptr);
        EXPECT_EQ(tree().GetFrame()->GetParent(), nullptr);
        tree().Invalidate();
        Settle(pane);
        EXPECT_TRUE(tree().GetVisibleNodes().empty());
        tree().Pick();
        tree().StartPicking();
        design->Reload();
        design->Rescan();
        EXPECT_EQ(design->GetTarget(), root);
    }

    // The Pane that holds the window goes while the frame lies in front of the window in the same root.
    {
        TestPane holder;
        holder.SetSize(300, 300);
        auto* holderRoot = new Bar();
        holderRoot->Init(BarDirection::TopToBottom, nullptr);
        holder.SetRoot(holderRoot, u"holder", true);
        DesignWidget* window = holder.OpenDesignWidget();
        window->Rescan();
        while (window->GetTarget() != holderRoot)
            window->Rescan();
        window->GetTree().StartPicking();
        ASSERT_EQ(holderRoot->GetChildren().back(), window->GetTree().GetFrame());
    }
}

} // namespace
} // namespace MV::MWL
