/*
 * Builds a small tree in code, adds it to an empty form and checks row hit testing, selection,
 * expanding, drag and drop, and the written record. Mouse input is aimed with RowAt, which turns a
 * row number into a point, so the expected rows depend on which nodes are open at that moment. The
 * drag test instead hands its requests straight to the tree. The log notes each notification with
 * its node's text, and its answer decides whether a drag is welcome.
 */
#include "tests/mgl/controls/WidgetFixture.h"

#include "mgl/src/Controls/TreeControl.h"
#include "mgl/src/Fonts/Font.h"

#include "uia/dragdrop/DragDrop.h"

namespace MV::MGL::TEST {
namespace {

// The data is cast before the code is looked at, so this log may only listen to controls whose
// events carry a TreeEventData. An event without a node is noted with an empty text.
struct TreeLog : ControlListener {
    bool OnControlEvent(std::int32_t, std::uint32_t code, void* data) override {
        const auto* record = static_cast<TreeControl::TreeEventData*>(data);
        events.push_back({code, record->node != nullptr ? record->node->text : u""});
        return answer;
    }
    std::vector<std::pair<std::uint32_t, std::u16string>> events;
    // Returned for each event. The drag test sets it to true so that the listener agrees to the
    // drop.
    bool answer = false;
    [[nodiscard]] int Count(std::uint32_t code) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](auto& e) { return e.first == code; }));
    }
};

// A tree at (10, 10) of 150 x 100 with rows of 12 + 1: "<root>", "Amps" (with "Clean" and "Lead"), "Effects".
struct TreeTest : WidgetFixture {
    // Sets up the tree before adding it to the form and attaches the log last, so building leaves
    // no entries. A null parent puts a node under the root. The pointer to "Amps" is kept while
    // its children and a sibling are added, so nodes must not move in memory.
    TreeControl* Make() {
        Load(Bytes{}, 0);
        auto* tree = new TreeControl();
        tree->SetBounds({10, 10, 160, 110});
        tree->SetRowHeight(12);
        tree->SetFont(kTestFont);
        amps = &tree->AddNode(nullptr, u"Amps");
        tree->AddNode(amps, u"Clean");
        tree->AddNode(amps, u"Lead");
        effects = &tree->AddNode(nullptr, u"Effects");
        form.AddControl(tree);
        tree->AddListener(&log);
        return tree;
    }
    ~TreeTest() override {
        // The log is a member of this fixture and is destroyed before the base, so no control may
        // still point to it by then.
        for (Control* c : form.GetControls())
            c->RemoveListener(&log);
    }
    // The text of a row, left of its text by the icon and gap when onIcon.
    GP::Point RowAt(TreeControl& tree, std::int32_t row, std::int32_t depth, bool onIcon) const {
        const GP::Rect& view = tree.GetViewRect();
        // Each level indents by 4 pixels. The last 2 put the point just inside the icon or the
        // text; a row takes 13 pixels and 6 is near its middle, so row 2 is hit at top + 32.
        const std::int32_t x = view.left + 4 * depth + (onIcon ? 2 : TreeControl::kFallbackSize + 3 + 2);
        return {x, view.top + row * 13 + 6};
    }
    TreeLog log;
    // These point at nodes the tree owns and hold only until the node is removed.
    TreeControl::Node* amps = nullptr;
    TreeControl::Node* effects = nullptr;
};

TEST_F(TreeTest, TheRootIsTheFirstRowAndClickingItClearsTheSelection) {
    TreeControl* tree = Make();
    bool onIcon = false;
    EXPECT_EQ(tree->FindNodeAt(RowAt(*tree, 0, 0, false), onIcon), &tree->GetRoot());
    EXPECT_EQ(tree->GetRoot().text, u"<root>");
    // Collapsed nodes hide their children: "Effects" is the third row.
    EXPECT_EQ(tree->FindNodeAt(RowAt(*tree, 2, 0, false), onIcon), effects);
    const GP::Point at = RowAt(*tree, 2, 0, false);
    Press(at.x, at.y);
    EXPECT_TRUE(effects->selected);
    EXPECT_EQ(tree->GetCurrent(), effects);
    EXPECT_EQ(log.Count(TreeNotify::Selected), 1);
    // A second click on the selected node tells nobody anything new.
    Release(at.x, at.y);
    log.events.clear();
    Press(at.x, at.y);
    // The counts are added so that one check rules out both a repeated select and a deselect.
    EXPECT_EQ(log.Count(TreeNotify::Selected) + log.Count(TreeNotify::Deselected), 0);
    const GP::Point root = RowAt(*tree, 0, 0, false);
    Press(root.x, root.y);
    EXPECT_FALSE(effects->selected);
    // The root is a row that can be hit, but it never becomes the current node here: clicking it
    // leaves none.
    EXPECT_EQ(tree->GetCurrent(), nullptr);
    EXPECT_EQ(log.Count(TreeNotify::Deselected), 1);
}

TEST_F(TreeTest, TheIconOpensANodeAndItsChildrenTakeRowsBelowIt) {
    TreeControl* tree = Make();
    const GP::Point icon = RowAt(*tree, 1, 0, true);
    Press(icon.x, icon.y);
    EXPECT_TRUE(amps->expanded);
    EXPECT_EQ(log.Count(TreeNotify::Expanded), 1);
    bool onIcon = false;
    // With "Amps" open the rows are root, Amps, Clean, Lead, Effects, so "Lead" is row 3 at depth
    // 1 and "Effects" moves from row 2 to row 4. Five rows of 13 give the content height of 65.
    TreeControl::Node* lead = tree->FindNodeAt(RowAt(*tree, 3, 1, false), onIcon);
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->text, u"Lead");
    EXPECT_EQ(tree->FindNodeAt(RowAt(*tree, 4, 0, false), onIcon), effects);
    std::int32_t w = 0, h = 0;
    tree->GetContentSize(w, h);
    EXPECT_EQ(h, 5 * 13);
    // Without expander frames "+" stands before the text, expanded or not: the icon area holds ink.
    const UIA::Picture picture = Painted();
    const GP::Rect& view = tree->GetViewRect();
    EXPECT_TRUE(Shows(picture, {view.left, view.top + 13, view.left + 10, view.top + 25}, kInk));
    // A double click on the text closes it again.
    const GP::Point text = RowAt(*tree, 1, 0, false);
    Button(text.x, text.y, UIA::ButtonAction::DoubleClick);
    EXPECT_FALSE(amps->expanded);
    EXPECT_EQ(log.Count(TreeNotify::Collapsed), 1);
}

TEST_F(TreeTest, DragsNearTheBottomScrollAndMarkTheEffect) {
    TreeControl* tree = Make();
    tree->SetAcceptDrops(true);
    log.answer = true;
    UIA::DragDropRequestEventData request;
    request.allowedEffects = UIA::DropEffect::Copy;
    const GP::Rect& view = tree->GetViewRect();
    request.point = {view.left + 20, view.bottom - 5};
    EXPECT_TRUE(tree->HandleEvent(UIA::Event::DragOver, &request));
    // The point is 5 pixels above the bottom edge, so the step is 5 - 20 = -15; towards the bottom
    // it is negative.
    EXPECT_EQ(tree->GetAutoScrollStep(), view.bottom - (view.bottom - 5) - 20);
    request.point = RowAt(*tree, 2, 0, false);
    EXPECT_TRUE(tree->HandleEvent(UIA::Event::DragOver, &request));
    EXPECT_EQ(tree->GetDropTarget(), effects);
    // Only the Copy bit is tested, so the effect may carry other bits as well.
    EXPECT_EQ(request.effect & UIA::DropEffect::Copy, UIA::DropEffect::Copy);
    EXPECT_TRUE(tree->HandleEvent(UIA::Event::Drop, &request));
    EXPECT_EQ(log.events.back(), (std::pair<std::uint32_t, std::u16string>{TreeNotify::Drop, u"Effects"}));
    EXPECT_TRUE(tree->HandleEvent(UIA::Event::DragLeave, nullptr));
    // The mark is checked after DragLeave, which comes with no data, so the tree must not need a
    // request to clear it.
    EXPECT_EQ(tree->GetDropTarget(), nullptr);
}

TEST_F(TreeTest, TheRecordReadsBackAndRowsFitTheFont) {
    TreeControl* tree = Make();
    tree->SetMultiSelect(true);
    GP::MemoryStream out;
    ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
    ASSERT_TRUE(tree->WriteToStream(out));
    (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    // Read while it belongs to no form: the font id is there, but the font itself is checked only
    // after AddControl. The form then holds the control, and DeleteControl(2) ends it, so the
    // pointer must not be used afterwards.
    auto* copy = new TreeControl();
    ASSERT_TRUE(copy->ReadFromStream(out));
    EXPECT_EQ(copy->GetItem().GetFontId(), kTestFont);
    EXPECT_EQ(copy->GetRowHeight(), 12);
    // A row height of 0 is the font's line on attachment, at least an icon's 10.
    copy->SetRowHeight(0);
    copy->SetId(2);
    form.AddControl(copy);
    ASSERT_NE(copy->GetItem().GetFont(), nullptr);
    EXPECT_EQ(copy->GetRowHeight(), std::max(copy->GetItem().GetFont()->GetHeight(), 10));
    form.DeleteControl(2);
    // Removing a branch drops what pointed into it.
    const GP::Point icon = RowAt(*tree, 1, 0, true);
    Press(icon.x, icon.y);
    ASSERT_TRUE(amps->expanded);
    const GP::Point lead = RowAt(*tree, 3, 1, false);
    Press(lead.x, lead.y);
    ASSERT_NE(tree->GetCurrent(), nullptr);
    // "Lead", the current node, lies inside the removed branch, so the tree has to forget it. From
    // here on amps and the nodes under it are gone, and only "Effects" is left below the root.
    tree->RemoveNode(*amps);
    EXPECT_EQ(tree->GetCurrent(), nullptr);
    EXPECT_EQ(tree->GetRoot().children.size(), 1u);
}

} // namespace
} // namespace MV::MGL::TEST
