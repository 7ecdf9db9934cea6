#include "driver/mwl/design/DesignWidget.h"

#include "driver/mwl/MwlStartup.h"
#include "driver/mwl/controls/Mover.h"
#include "driver/mwl/controls/Sizer.h"
#include "driver/mwl/controls/TextEdit.h"
#include "driver/mwl/design/SkinExport.h"
#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/widgets/Pane.h"

#include "uia/app/AppModule.h"
#include "uia/dialogs/FileDialog.h"

#include "gp/system/MessageBox.h"

#include <algorithm>

namespace MV::MWL {

namespace {

constexpr const char* kStyleClass = "Design";
// Room for a property name such as "background-color".
constexpr std::int32_t kPropertyEditWidth = 100;

// Shared by every design widget of the process: which Pane of the registry the last Rescan took.
std::size_t gRescanCursor = 0;
// Only the first design widget laid out with an attached target fills its tree without a Rescan.
bool gFirstLayout = true;

// After the look of the window, its own spacing, so that it does not depend on the sheets of the inspected Pane.
constexpr std::string_view kDesignStyleSheet = R"(
* {
    background-color: rgba(192, 192, 192, 128);
    foreground-color: rgb(0, 0, 0);
    selection-background-color: rgba(240, 240, 240, 128);
    image: url("");
}
*:!enabled { background-color: rgba(160, 160, 160, 128); }
*:selected { background-color: rgba(240, 0, 0, 128); }
*:down { background-color: rgba(176, 176, 176, 128); }
*:over { background-color: rgba(208, 208, 208, 128); }
*:focus { background-border-color: rgba(240, 0, 0, 128); }
Bar#DesignWidget { background-border-color: rgb(0, 0, 0); }
Scrollbar::Button { horizontal-alignment: center; font-size: 16; margin: 0; }
Bar { background-color: rgb(64, 128, 128); }
Button#show-frame { background-color: no; background-border-color: rgb(255,0,0); }
Bar#top { spacing: 2; margin: 2; }
Bar#top::Button { margin: 1; margin-left: 4; margin-right: 4; }
Bar#top::TextEdit { margin: 1; margin-left: 4; margin-right: 4; background-color: rgb(240, 240, 240); }
)";

Button* AddButton(Bar& top, std::u16string_view name, std::u16string_view caption, std::function<void()> action) {
    auto* button = new Button();
    button->Init(caption, nullptr);
    button->SetAutoWidth(true);
    button->onClicked = [action = std::move(action)](const ButtonEvent&) { action(); };
    top.AddChild(button, name);
    return button;
}

} // namespace

DesignWidget::DesignWidget(Widget& target, bool withoutMover)
    : target_(&target) {
    tree_ = new DesignWidgetTree(&target);
    scrollable_ = new ScrollableWidget<DesignWidgetTree>(tree_);
    scrollable_->extent = [this] { return tree_->ContentWidth(); };
    scrollable_->view = [](DesignWidgetTree* tree) -> Widget& { return *tree->GetRows(); };
    scrollable_->Init(BarDirection::TopToBottom, kStyleClass);
    Scrollbar* bar = scrollable_->GetScrollbar();
    bar->Init(true, 128, 1, kStyleClass);
    bar->SetAutoHide(true);
    scrollable_->SetMinimumSize(bar->GetWidth(), bar->GetHeight());
    scrollable_->SetFlags(WidgetFlag::FocusScope);
    scrollable_->SetSize(scrollable_->GetMinimumSize().width, scrollable_->GetMinimumSize().height);

    Init(BarDirection::TopToBottom, kStyleClass);
    SetFlags(WidgetFlag::SkippedByBar);
    SetPosition(kStartRect.left, kStartRect.top);
    SetSize(kStartRect.right - kStartRect.left, kStartRect.bottom - kStartRect.top);

    if (!withoutMover) {
        auto* mover = new Mover();
        mover->Init(u"Design Widget", kStyleClass);
        AddChild(mover, u"mover");
        mover->SetTarget(this);
    }
    auto* background = new Bar();
    background->Init(BarDirection::TopToBottom, nullptr);
    const std::int32_t backgroundIndex = AddChild(background, u"dotted_background");
    auto* top = new Bar();
    top->Init(BarDirection::LeftToRight, nullptr);
    top->UseLargestChildCross();
    background->AddChild(top, u"top");
    AddButton(*top, u"rescan", u"Rescan", [this] { Rescan(); });
    AddButton(*top, u"refresh", u"Reload", [this] { Reload(); });
    AddButton(*top, u"show", u"Show", [this] { tree_->StartPicking(); });
    AddButton(*top, u"create", u"Create ZVL", [this] { ExportResources(); });
    auto* propertyName = new TextEdit();
    propertyName->Init(u"Property Name", nullptr);
    propertyName->SetMinimumSize(kPropertyEditWidth, propertyName->GetMinimumSize().height);
    // Bound after the set-up: the tree's property name stays empty until the user commits one.
    propertyName->onCommit = [this](const std::u16string& text) { tree_->SetPropertyName(text); };
    top->AddChild(propertyName, u"property-name");
    auto* spacer = new Label();
    spacer->Init(u"", nullptr);
    top->SetStretchChild(top->AddChild(spacer, u"spacer"));
    auto* logo = new Label();
    logo->Init(u"Logo", nullptr);
    logo->SetAutoWidth(true);
    top->AddChild(logo, u"logo");

    const std::int32_t treeIndex = background->AddChild(scrollable_, u"debugtree");
    tree_->populate = [this](Node<WidgetRef>& node) { PopulateNode(node); };
    background->SetStretchChild(treeIndex);

    auto* sizer = new Sizer();
    sizer->Init(kStyleClass);
    bar->AddChild(sizer, u"sizer");
    sizer->SetTarget(this);

    SetMinimumSize(GetMinimumSize().width, GetContentLength(false));
    SetStretchChild(backgroundIndex);
    top_ = top;
}

DesignWidget::~DesignWidget() {
    // A property view still open is styled by this window's sheet.
    if (builtInStyleSheet_ && GetPane() != nullptr) GetPane()->ClosePopups(nullptr);
    // The children go with the Bar; the sheet styles them until then.
    SetStyleRules(nullptr);
    if (Widget* frame = tree_->GetFrame()) frame->SetStyleRules(nullptr);
}

void DesignWidget::Layout() {
    Widget* target = target_.Get();
    if (gFirstLayout && target != nullptr && target->GetPane() != nullptr) {
        gFirstLayout = false;
        tree_->Refresh();
    }
    // The captions take their own width: the window is never narrower than its row of buttons.
    const std::int32_t buttons = top_->GetContentLength(true) + GetMargins().left + GetMargins().right;
    if (GetMinimumSize().width < buttons) {
        SetMinimumSize(buttons, GetMinimumSize().height);
        SetSize(std::max(GetWidth(), buttons), GetHeight());
    }
    Bar::Layout();
}

void DesignWidget::PopulateNode(Node<WidgetRef>& node) {
    if (&node == &tree_->GetRoot()) {
        if (Widget* target = target_.Get()) node.AppendChild()->value = WidgetRef(target);
        return;
    }
    Widget* widget = node.value.Get();
    if (widget == nullptr) return;
    for (Widget* child : widget->GetChildren())
        node.AppendChild()->value = WidgetRef(child);
}

void DesignWidget::Rescan() {
    const std::vector<Pane*>& panes = GetPaneRegistry();
    ++gRescanCursor;
    if (panes.empty() || gRescanCursor >= panes.size()) gRescanCursor = 0;
    Widget* root = panes.empty() ? nullptr : panes[gRescanCursor]->GetRoot();
    target_ = WidgetRef(root);
    tree_->SetTarget(root);
    tree_->Invalidate();
    tree_->Reset();
}

void DesignWidget::Reload() {
    // The sheets and pictures are the library's; the Pane whose root is restyled is the inspected one, or this
    // window's own while nothing is inspected.
    Widget* target = target_.Get();
    Pane* pane = target != nullptr ? target->GetPane() : nullptr;
    if (pane == nullptr) pane = GetPane();
    if (pane != nullptr) pane->ReloadStyleSheets();
}

void DesignWidget::UseBuiltInStyleSheet(WidgetResources& resources) {
    builtInStyleSheet_ = std::make_unique<StyleSheet>(&resources);
    (void)builtInStyleSheet_->ParseText(kDesignStyleSheet, false);
    SetStyleRules(builtInStyleSheet_.get());
    // The show-frame lives in the inspected tree, outside this window: it is given the sheet as its own.
    tree_->GetFrame()->SetStyleRules(builtInStyleSheet_.get());
}

void DesignWidget::ExportResources() {
    UIA::FileDialog dialog;
    dialog.SetTitle(u"Select ZVL.rc location");
    const UIA::AppModule* module = UIA::AppModule::GetInstance();
    dialog.SetInitialFolder(GetDefaultResourceScriptPath(module != nullptr ? module->GetPath() : GP::FilePath()));
    if (!dialog.Run(UIA::FileDialog::Save, nullptr)) return;
    WidgetResources* resources = GetWidgetResources();
    if (resources == nullptr) return;
    const GP::FilePath chosen = dialog.GetPath();
    const SkinExportResult result = WriteSkinExport(chosen, *resources);
    if (!result.Complete()) (void)GP::ShowMessageBox(DescribeSkinExport(result, chosen), GP::MessageButtons::Ok);
}

} // namespace MV::MWL
