#pragma once
// Design mode's tool window: a small floating column inside the root of the Pane that opened it, for the people
// who build skins. It shows the live widget tree of one Pane (the target), outlines and picks widgets there, lists
// the style rules of a widget, reads the stylesheets and pictures again from the skin folder ("Reload") and writes
// the resource script of every stylesheet, picture and font in use ("Create ZVL"). "Rescan" moves on to the next
// living Pane. It is made hidden; the program that embeds the library decides how to show it.
//
// The target is held weakly: a Pane that goes while it is inspected leaves the window empty until the next Rescan.
// GUI thread only.

#include "driver/mwl/design/DesignWidgetTree.h"
#include "driver/mwl/design/ScrollableWidget.h"
#include "driver/mwl/widgets/Bar.h"

#include <memory>

namespace MV::MWL {

class StyleSheet;
class WidgetResources;

class DesignWidget : public Bar {
public:
    // The child name under which Pane::OpenDesignWidget adds the window to its root.
    static constexpr std::u16string_view kChildName = u"DesignWidget";
    // Where the window starts inside the target root, and its size.
    static constexpr GP::Rect kStartRect{200, 10, 328, 266};

    DesignWidget(Widget& target, bool withoutMover);
    ~DesignWidget() override;

    // The buttons "Rescan", "Reload" and "Create ZVL".
    void Rescan();
    void Reload();
    void ExportResources();
    // The tree's populate handler: the root gets the target, any other node the children of its widget.
    void PopulateNode(Node<WidgetRef>& node);
    // Gives the window, and the show-frame it puts into the inspected tree, a stylesheet of its own.
    void UseBuiltInStyleSheet(WidgetResources& resources);

    [[nodiscard]] Widget* GetTarget() const { return target_.Get(); }
    [[nodiscard]] DesignWidgetTree& GetTree() const { return *tree_; }
    [[nodiscard]] ScrollableWidget<DesignWidgetTree>& GetScrollable() const { return *scrollable_; }

    void Layout() override;

private:
    Bar* top_ = nullptr;
    DesignWidgetTree* tree_ = nullptr;
    ScrollableWidget<DesignWidgetTree>* scrollable_ = nullptr;
    std::unique_ptr<StyleSheet> builtInStyleSheet_;
    WidgetRef target_;
};

} // namespace MV::MWL
