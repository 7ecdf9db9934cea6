/*
 * Presents the widgets below an inspected root as a collapsible list and outlines a chosen one
 * with a frame button that sits in the inspected tree, not in the list. Nodes refer to widgets
 * that may vanish at any time, so click handlers check their node again and Layout first drops
 * nodes whose widget is gone. Picking runs from StartPicking through a click on the frame to Pick,
 * which expands the path to the widget found; the next Layout scrolls to it. Layout also samples
 * the first row, from which ContentWidth computes the horizontal extent.
 */
#include "driver/mwl/design/DesignWidgetTree.h"

#include "driver/mwl/controls/PopupMenu.h"
#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/widgets/Pane.h"

#include "uia/fonts/Font.h"

#include "gp/text/Convert.h"

#include <algorithm>

namespace MV::MWL {

namespace {
constexpr const char* kStyleClass = "Design";
constexpr std::string_view kAllProperties = "all";

// Strict: a widget is not its own ancestor. Null on either side gives false, so a reference whose
// widget is gone can be passed in.
bool IsAncestorOf(const Widget* ancestor, const Widget* widget) {
    if (ancestor == nullptr || widget == nullptr) return false;
    for (const Widget* p = widget->GetParent(); p != nullptr; p = p->GetParent())
        if (p == ancestor) return true;
    return false;
}
} // namespace

DesignWidgetTreeNode::DesignWidgetTreeNode() {
    collapser_ = new Button();
    text_ = new Button();
    collapser_->Init(u"", kStyleClass);
    text_->Init(u"", kStyleClass);
    AddChild(collapser_, u"collapser");
    AddChild(text_, u"text");
    // Child 1 is the text button, added second; it takes the length the collapser leaves.
    SetStretchChild(1);
    Init(BarDirection::LeftToRight, kStyleClass);
}

DesignWidgetTree::DesignWidgetTree(Widget* target)
    : target_(target) {
    frame_ = new Button();
    frame_->Init(u"", kStyleClass);
    if (target != nullptr) target->AddChild(frame_, u"show-frame", false);
    frame_->onClicked = [this](const ButtonEvent&) { Pick(); };
    frame_->SetFlags(WidgetFlag::SkippedByBar);
    // Enabled only between StartPicking and Pick, so at other times the frame is a mere outline.
    frame_->SetEnabled(false);
    frame_->SetMinimumSize(1, 1);
    // Not drawn until it first outlines a widget.
    frame_->SetShown(false);
    frame_->BringToFront();

    VectorBase::Init(false, kStyleClass);
    GetScrollbar()->GetIncButton()->SetText(u"+");
    GetScrollbar()->GetDecButton()->SetText(u"-");
    GetRoot().SetExpanded(true);
    Reset();
    rowCreated = [](DesignWidgetTreeNode&) {};
    bindRow = [this](NodeType* node, DesignWidgetTreeNode& row) { BindRow(node, row); };
}

DesignWidgetTree::~DesignWidgetTree() {
    // The frame lives in the inspected tree; a parent that went before has already let it go.
    if (Widget* parent = frame_->GetParent()) parent->RemoveChild(frame_);
    // The tree owns the frame even though another widget parents it, hence the detaching before
    // the delete.
    delete frame_;
}

// Moves the frame to the new root but leaves the nodes alone; DesignWidget::Rescan calls Reset
// afterwards to rebuild them. A null root leaves the frame under its present parent.
void DesignWidgetTree::SetTarget(Widget* root) {
    target_ = WidgetRef(root);
    if (root != nullptr) root->AddChild(frame_, u"show-frame", false);
    Invalidate();
}

// The frame is positioned relative to the target root: with the root at (200, 10) and the widget
// at (250, 40), it goes to (50, 30).
void DesignWidgetTree::MoveFrameTo(const Widget& widget) {
    const Widget* root = target_.Get();
    const GP::Point origin = root != nullptr ? root->GetAbsolutePosition() : GP::Point{};
    const GP::Point at = widget.GetAbsolutePosition();
    frame_->SetPosition(at.x - origin.x, at.y - origin.y);
    frame_->SetSize(widget.GetWidth(), widget.GetHeight());
    frame_->SetShown(true);
}

// Row handlers keep the node pointer from when they were bound. The IsListed test comes before the
// node is dereferenced, because the node may have been deleted since.
Widget* DesignWidgetTree::LiveWidget(NodeType* node) const {
    if (node == nullptr || !IsListed(node)) return nullptr;
    return node->value.Get();
}

// Stretches the enabled frame over the whole root and in front of its siblings, so that the next
// click lands on it and runs Pick.
void DesignWidgetTree::StartPicking() {
    Widget* root = target_.Get();
    if (root == nullptr) return;
    MoveFrameTo(*root);
    frame_->SetEnabled(true);
    frame_->BringToFront();
}

void DesignWidgetTree::Pick() {
    frame_->SetEnabled(false);
    // Collapsing everything first leaves no earlier branches open beside the path to the new pick.
    ForEachNode(GetRoot(), [](NodeType& node) { node.SetExpanded(false); });
    Widget* root = target_.Get();
    Pane* pane = root != nullptr ? root->GetPane() : nullptr;
    Widget* picked = pane != nullptr ? pane->FindWidgetAt(pane->GetLastPointerPosition()) : nullptr;
    // Nothing may lie under the pointer (it left the window): then nothing is selected and the frame stays put.
    pickedNode_ = nullptr;
    if (picked != nullptr) {
        MoveFrameTo(*picked);
        // The first test recognises the picked widget's node, the second the nodes above it. For a
        // button in a bar under the root, the second holds for root and bar, but not for a sibling
        // bar.
        pickedNode_ = FindAndExpand(
            GetRoot(), [picked](const WidgetRef& v) { return v.Refers(picked); },
            [picked](const WidgetRef& v) { return IsAncestorOf(v.Get(), picked); });
    }
    // Scrolling waits for Layout, since the row's index is known only once the list has been
    // rebuilt.
    scrollToPicked_ = true;
    Relist();
    InvalidateWithParent();
}

void DesignWidgetTree::OnRowTextClicked(NodeType* node) {
    Widget* widget = LiveWidget(node);
    if (widget == nullptr) return;
    pickedNode_ = nullptr;
    MoveFrameTo(*widget);
    Relist();
}

void DesignWidgetTree::OnCollapserClicked(NodeType* node) {
    Widget* widget = LiveWidget(node);
    if (widget == nullptr || widget->GetChildCount() == 0) return;
    Toggle(*node);
    // Toggling changes which nodes are listed and so ContentWidth, which the surrounding
    // scrollable widget uses as its extent; hence the parent is invalidated too.
    InvalidateWithParent();
}

void DesignWidgetTree::SetPropertyName(const std::u16string& text) {
    propertyName_ = GP::WStringToUtf8(text);
}

// The name "all" describes every property and yields no lines when the widget has no sheet. Any
// other name, even an empty one, needs a sheet with a rule for it, or the two-line notice is
// returned.
std::vector<std::string> DesignWidgetTree::DescribeStyle(const Widget& widget) const {
    std::vector<std::string> lines;
    if (propertyName_ == kAllProperties) {
        if (StyleSheet* sheet = widget.FindStyleRules()) sheet->DescribeProperties(widget, lines);
    } else if (StyleSheet* sheet = widget.FindRulesWithProperty(propertyName_.c_str())) {
        sheet->DescribeRules(widget, propertyName_, lines);
    } else {
        lines = {"no stylesheet for that", "property/widget-pair"};
    }
    return lines;
}

void DesignWidgetTree::ShowProperties(NodeType* node) {
    Widget* widget = LiveWidget(node);
    Pane* pane = GetPane();
    if (widget == nullptr || pane == nullptr) return;
    auto* menu = new PopupMenu();
    menu->Init(kStyleClass);
    // The menu opens on the inspected root, outside the tool window: it is given the window's own sheet, if any.
    for (const Widget* w = this; w != nullptr; w = w->GetParent())
        if (StyleSheet* sheet = w->GetStyleRules()) {
            menu->SetStyleRules(sheet);
            break;
        }
    for (const std::string& line : DescribeStyle(*widget))
        menu->GetMenu()->AddItem(GP::WidenToWString(line.data(), line.size()), [] {});
    menu->OpenAt(*pane, pane->GetLastPointerPosition());
}

void DesignWidgetTree::BindRow(NodeType* node, DesignWidgetTreeNode& row) {
    if (node == nullptr) return;
    Button* collapser = row.GetCollapser();
    Button* text = row.GetText();
    // Assigning replaces the handlers left from the node this row showed before.
    collapser->onClicked = [this, node](const ButtonEvent&) { OnCollapserClicked(node); };
    text->onClicked = [this, node](const ButtonEvent&) { OnRowTextClicked(node); };
    text->onRightClicked = [this, node](const UIA::MouseButtonEventData&) { ShowProperties(node); };
    text->SetFlags(WidgetFlag::TakesButton2);
    text->SetAutoWidth(true);
    const Widget* widget = node->value.Get();
    // Asks the live widget, not the node, for children, so a node not yet populated still gets its
    // "+".
    if (widget != nullptr && widget->GetChildCount() > 0) {
        collapser->SetAttribute("state", node->IsExpanded() ? u"expanded" : u"collapsed");
        collapser->SetText(node->IsExpanded() ? u"-" : u"+");
    } else {
        collapser->SetText(u"");
        collapser->SetAttribute("state", u"empty");
    }
    // The target has depth 1 and is not indented; depth 3 gives two steps of kIndent.
    row.SetSpacing(static_cast<std::int32_t>(node->depth) * kIndent - kIndent);
    text->SetText(widget != nullptr ? widget->Describe() : std::u16string());
    text->SetSelected(node == pickedNode_);
    row.FitLengthToContent();
    // Must follow the fitting: the fitted width becomes the minimum, so the row cannot be squeezed
    // below its text.
    row.SetMinimumSize(row.GetWidth(), row.GetMinimumSize().height);
}

void DesignWidgetTree::Reset() {
    // DropGoneNodes walks up from this plain pointer, so it must not survive the rebuilding of the
    // nodes.
    pickedNode_ = nullptr;
    Tree::Reset();
}

// Removes one node per pass and searches again from the start, because deleting and relisting
// changes the list being searched. Returns whether anything was removed.
bool DesignWidgetTree::DropGoneNodes() {
    bool dropped = false;
    for (;;) {
        const auto& listed = GetVisibleNodes();
        auto gone = std::find_if(listed.begin(), listed.end(), [](NodeType* n) { return n->value.Get() == nullptr; });
        if (gone == listed.end()) return dropped;
        NodeType* node = *gone;
        // The pick is also forgotten when the gone node is one of its ancestors, as it is deleted
        // along with that branch.
        for (NodeType* n = pickedNode_; n != nullptr; n = n->parent)
            if (n == node) pickedNode_ = nullptr;
        node->parent->DeleteChild(node);
        Relist();
        dropped = true;
    }
}

void DesignWidgetTree::Layout() {
    (void)DropGoneNodes();
    Tree::Layout();
    Bar* rows = GetRows();
    if (rows->GetChildCount() > 0) {
        auto* first = static_cast<DesignWidgetTreeNode*>(rows->GetChild(0));
        collapserWidth_ = first->GetCollapser()->GetWidth();
        sampleText_ = first->GetText();
    } else {
        // Without rows the old pointer could refer to a deleted button.
        sampleText_ = nullptr;
    }
    if (scrollToPicked_) {
        // Cleared even if nothing was picked, so that one request never scrolls a later layout.
        scrollToPicked_ = false;
        const auto& listed = GetVisibleNodes();
        const auto at = std::find(listed.begin(), listed.end(), pickedNode_);
        if (pickedNode_ != nullptr && at != listed.end())
            GetScrollbar()->ScrollIntoView(static_cast<std::int32_t>(at - listed.begin()));
    }
}

// Measures every listed node, not just the rows in view. At depth 3, with a collapser of 16 and
// text plus margins of 80, a node needs 2 * kIndent + 96. Before any row exists the text counts as
// 0.
std::int32_t DesignWidgetTree::ContentWidth() const {
    UIA::Font* font = sampleText_ != nullptr ? sampleText_->GetFont() : nullptr;
    std::int32_t widest = 0;
    for (const NodeType* node : GetVisibleNodes()) {
        const Widget* widget = node->value.Get();
        if (widget == nullptr) continue;
        std::int32_t text = 0;
        if (sampleText_ != nullptr) {
            const GP::Rect& m = sampleText_->GetMargins();
            text = m.left + m.right + (font != nullptr ? font->MeasureText(widget->Describe()) : 0);
        }
        widest = std::max(widest, static_cast<std::int32_t>(node->depth - 1) * kIndent + collapserWidth_ + text);
    }
    return widest;
}

} // namespace MV::MWL
