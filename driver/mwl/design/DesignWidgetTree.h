#pragma once
// The live widget hierarchy that design mode shows: one row per visible node, each node standing for a widget of
// the inspected tree. A row has a collapser ("+", "-", or nothing for a widget without children) and the widget's
// description; a click on the text outlines the widget with the show-frame, a right click lists the style rules
// that apply to it. "Show" turns the frame into a pick area over the whole inspected window: the next click there
// selects the widget under it and opens the path to it.
//
// The tree is not told when inspected widgets go: nodes hold weak references, a node whose widget has gone is
// dropped at the next layout, and the row handlers check their node before they use it. GUI thread only.

#include "driver/mwl/controls/Button.h"
#include "driver/mwl/design/Tree.h"
#include "driver/mwl/widgets/Bar.h"

#include <string>
#include <vector>

namespace MV::MWL {

// One row of the design tree: a horizontal Bar of the collapser and the text.
class DesignWidgetTreeNode : public Bar {
public:
    static constexpr std::u16string_view kTypeName = u"Bar";

    DesignWidgetTreeNode();
    [[nodiscard]] Button* GetCollapser() const { return collapser_; }
    [[nodiscard]] Button* GetText() const { return text_; }

private:
    Button* collapser_ = nullptr;
    Button* text_ = nullptr;
};

class DesignWidgetTree : public Tree<DesignWidgetTreeNode, WidgetRef> {
public:
    // Pixels the text moves right per level below the first.
    static constexpr std::int32_t kIndent = 18;

    explicit DesignWidgetTree(Widget* target);
    ~DesignWidgetTree() override;

    // Moves the frame to another inspected root; the nodes stay.
    void SetTarget(Widget* root);
    [[nodiscard]] Widget* GetTarget() const { return target_.Get(); }
    [[nodiscard]] Button* GetFrame() const { return frame_; }
    [[nodiscard]] NodeType* GetPickedNode() const { return pickedNode_; }
    [[nodiscard]] const std::string& GetPropertyName() const { return propertyName_; }

    // The "Show" button: the frame covers the inspected root and takes the next click.
    void StartPicking();
    // The click on the enabled frame.
    void Pick();
    void SetPropertyName(const std::u16string& text);
    // The widest visible row, for the tool window's horizontal scroll bar.
    [[nodiscard]] std::int32_t ContentWidth() const;
    // The lines the property view shows for a widget.
    [[nodiscard]] std::vector<std::string> DescribeStyle(const Widget& widget) const;

    void OnRowTextClicked(NodeType* node);
    void OnCollapserClicked(NodeType* node);
    void ShowProperties(NodeType* node);
    void BindRow(NodeType* node, DesignWidgetTreeNode& row);

    // The picked node goes with the others.
    void Reset() override;
    void Layout() override;

private:
    // Outlines a widget with the frame, in Pane coordinates (the inspected root sits at the Pane's origin).
    void MoveFrameTo(const Widget& widget);
    // The node, when it is listed and its widget is still there.
    [[nodiscard]] Widget* LiveWidget(NodeType* node) const;
    // Drops the listed nodes whose widgets have gone; true when there were any.
    bool DropGoneNodes();

    Button* frame_ = nullptr;
    NodeType* pickedNode_ = nullptr;
    std::int32_t collapserWidth_ = 0;
    Button* sampleText_ = nullptr;
    bool scrollToPicked_ = false;
    WidgetRef target_;
    std::string propertyName_;
};

} // namespace MV::MWL
