#include "driver/mwl/controls/PopupMenu.h"

#include "driver/mwl/widgets/Pane.h"

#include "uia/keys/KeyCodes.h"

#include <algorithm>

namespace MV::MWL {

namespace {
constexpr std::uint32_t kKeyMask = 0x1FFFF;

bool Contains(const Widget& ancestor, const Widget* w) {
    for (; w != nullptr; w = w->GetParent())
        if (w == &ancestor) return true;
    return false;
}

std::int32_t IntStyle(const Widget& w, const char* property) {
    bool found = false;
    return w.LookupStyleInt(property, 0, found);
}
} // namespace

PopupMenu::PopupMenu()
    : PopupMenu(std::make_shared<MenuBar>()) {}

PopupMenu::PopupMenu(std::shared_ptr<MenuBar> menu)
    : Popup(true)
    , menu_(std::move(menu)) {
    Build();
}

PopupMenu::PopupMenu(std::shared_ptr<MenuBar> menu, PopupMenu* parent)
    : Popup(true)
    , menu_(std::move(menu))
    , parent_(parent) {
    if (parent != nullptr) submenuDelay_ = parent->submenuDelay_;
    Build();
}

PopupMenu::~PopupMenu() {
    if (submenu_ != nullptr) {
        submenu_->parent_ = nullptr;
        submenu_->openingRow_ = nullptr;
    }
    if (parent_ != nullptr && parent_->submenu_ == this) {
        parent_->submenu_ = nullptr;
        if (openingRow_ != nullptr) openingRow_->SetSelected(false);
    }
    menu_.reset();
}

void PopupMenu::Build() {
    list_ = new Vector<Button>();
    list_->Init(false, nullptr);
    AddChild(list_, u"menuitemlist");
    list_->rowCount = [this] { return menu_ != nullptr ? menu_->items.size() : 0; };
    list_->createRow = [this](Button& row) { InitRow(row); };
    list_->updateRow = [this](Button& row, std::size_t index) { UpdateRow(row, index); };
    list_->GetRows()->UseLargestChildCrossAndContentLength();
    list_->layoutHook = [](Bar& bar) { bar.FitCrossAndLength(); };
    list_->Invalidate();
    list_->SetStretchChild(-1);
    list_->SetAllRows(true);
    SetStyleName(nullptr);
    SetFlags(WidgetFlag::FocusScope);
}

PopupMenu& PopupMenu::Init(const char* styleClass) {
    Popup::Init(styleClass);
    list_->Init(false, styleClass);
    list_->SetMinimumSize(1, 1);
    return *this;
}

void PopupMenu::InitAsSubmenuOf(const PopupMenu& parent) {
    const char* styleClass = parent.GetStyleClass().empty() ? nullptr : parent.GetStyleClass().c_str();
    Popup::Init(styleClass);
    list_->Init(false, styleClass);
    list_->SetMinimumSize(1, 1);
}

void PopupMenu::InitRow(Button& row) {
    row.SetAutoWidth(true);
    row.Init(u"", GetStyleClass().empty() ? nullptr : GetStyleClass().c_str());
    row.returnAction = ReturnAction::Click;
}

void PopupMenu::UpdateRow(Button& row, std::size_t index) {
    if (menu_ == nullptr || index >= menu_->items.size()) return;
    const MenuItem& item = menu_->items[index];
    switch (item.kind) {
    case MenuItemKind::Item:
        row.onClicked = [this, action = item.action](const ButtonEvent&) { ItemChosen(action); };
        row.onHover = [this] { CloseSubmenu(); };
        row.SetFlags(item.enabled ? WidgetFlag::FocusScope : 0, item.enabled ? 0 : WidgetFlag::FocusScope);
        row.SetEnabled(item.enabled);
        row.hoverDelay = 0;
        break;
    case MenuItemKind::SubMenu: {
        std::shared_ptr<MenuBar> submenu = item.submenu;
        row.onHover = [this, submenu, &row] { OpenSubmenu(submenu, row); };
        row.onClicked = [this, submenu, &row](const ButtonEvent&) { OpenSubmenu(submenu, row); };
        row.SetFlags(WidgetFlag::FocusScope);
        row.hoverDelay = submenuDelay_;
        break;
    }
    case MenuItemKind::Separator:
        row.onClicked = nullptr;
        row.onHover = [this] { CloseSubmenu(); };
        row.hoverDelay = 0;
        row.SetFlags(0, WidgetFlag::FocusScope);
        break;
    }
    row.SetText(item.text);
    row.SetAttribute("isSeparator", item.kind == MenuItemKind::Separator ? u"true" : u"false");
    row.SetAttribute("isSubMenu", item.kind == MenuItemKind::SubMenu ? u"true" : u"false");
    if (menu_->rowDecorator) menu_->rowDecorator(row, index);
}

void PopupMenu::OpenSubmenu(const std::shared_ptr<MenuBar>& menu, Button& row) {
    if (submenu_ != nullptr) {
        if (submenu_->openingRow_ == &row) return;
        CloseSubmenu();
    }
    Pane* pane = GetPane();
    if (pane == nullptr) return;
    submenu_ = new PopupMenu(menu, this);
    submenu_->InitAsSubmenuOf(*this);
    const GP::Point at = row.GetAbsolutePosition();
    const GP::Rect anchor{at.x + offsetX_, at.y + offsetY_, at.x + row.GetWidth() - offsetX_,
                          at.y + row.GetHeight() - offsetY_};
    submenu_->Open(*pane, anchor, PopupPlacement::PlaceBeside);
    submenu_->openingRow_ = &row;
    row.SetSelected(true);
}

bool PopupMenu::CloseSubmenu() {
    if (submenu_ == nullptr) return false;
    PopupMenu* submenu = submenu_;
    submenu->CloseSubmenu();
    if (submenu->openingRow_ != nullptr) submenu->openingRow_->SetSelected(false);
    submenu->openingRow_ = nullptr;
    submenu->parent_ = nullptr;
    submenu_ = nullptr;
    submenu->Dismiss();
    list_->TakeFocus();
    return true;
}

void PopupMenu::ItemChosen(const std::function<void()>& chosen) {
    // The action is copied first: the row that holds it goes with the menus, once this click has been handled.
    const std::function<void()> action = chosen;
    Close();
    PopupMenu* top = this;
    while (top->parent_ != nullptr)
        top = top->parent_;
    top->CloseSubmenu();
    top->Dismiss();
    if (action) action();
}

void PopupMenu::Layout() {
    const WidgetSize min = GetMinimumSize();
    const WidgetSize max = GetMaximumSize();
    const GP::Rect& lo = list_->GetOuterMargins();
    Bar* rows = list_->GetRows();
    const GP::Rect& ro = rows->GetOuterMargins();
    list_->SetMinimumSize(std::max(min.width - lo.left - lo.right, 1), list_->GetMinimumSize().height);
    rows->SetMinimumSize(std::max(list_->GetMinimumSize().width - ro.left - ro.right, 1),
                         rows->GetMinimumSize().height);
    list_->SetMaximumSize(max.width - lo.left - lo.right, max.height - lo.top - lo.bottom);
    const WidgetSize listMax = list_->GetMaximumSize();
    rows->SetMaximumSize(listMax.width - ro.left - ro.right, listMax.height - ro.top - ro.bottom);
}

void PopupMenu::OnRealize(bool realized) {
    if (realized) list_->TakeFocus();
}

void PopupMenu::OnInput(std::uint32_t code, const UIA::MouseButtonEventData*) {
    if (code == WidgetEvent::Enter) CloseSubmenu();
}

bool PopupMenu::OnKey(std::uint32_t code, void* data) {
    if (code != UIA::Event::KeyDown || data == nullptr) return false;
    if ((static_cast<const UIA::KeyEventData*>(data)->key & kKeyMask) != UIA::Key::Escape) return false;
    if (CloseSubmenu()) return true;
    if (parent_ != nullptr) {
        PopupMenu* parent = parent_;
        parent->list_->TakeFocus();
        parent->CloseSubmenu(); // unlinks this menu and dismisses it
        return true;
    }
    Dismiss();
    return true;
}

void PopupMenu::ApplyStyle() {
    offsetX_ = IntStyle(*this, "menu-offset-x");
    offsetY_ = IntStyle(*this, "menu-offset-y");
    submenuDelay_ = IntStyle(*this, "submenu-delay");
    Widget::ApplyStyle();
}

bool PopupMenu::CanClose(Widget* cause) {
    if (cause == nullptr) return true;
    for (const PopupMenu* m = this; m != nullptr; m = m->submenu_)
        if (Contains(*m, cause)) return false;
    return true;
}

} // namespace MV::MWL
