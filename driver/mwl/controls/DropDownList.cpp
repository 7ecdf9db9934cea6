#include "driver/mwl/controls/DropDownList.h"

#include "driver/mwl/controls/PopupMenu.h"
#include "driver/mwl/paint/PaintContext.h"
#include "driver/mwl/widgets/Pane.h"

#include "uia/keys/KeyCodes.h"

#include <algorithm>

namespace MV::MWL {

namespace {
constexpr std::uint32_t kKeyMask = 0x1FFFF;
constexpr std::int32_t kForeground = 2;
// The arrow: a triangle this many pixels wide, pointing down.
constexpr std::int32_t kArrowSize = 7;
} // namespace

DropDownList::~DropDownList() {
    onSelectionChanged = nullptr;
    CloseMenu();
}

DropDownList& DropDownList::Init(const char* styleClass) {
    SetFlags(WidgetFlag::TakesButton1);
    SetShowsOver(true);
    paintFunction = [this](const DropDownList& w, PaintContext& context) {
        drawer.Draw(w, context);
        const GP::Rect& m = w.GetMargins();
        drawer.DrawText(w, w.GetText(), {m.left, m.top, w.GetWidth() - m.right - kArrowWidth, w.GetHeight() - m.bottom},
                        context);
        PaintArrow(context);
    };
    SetStyleName(styleClass);
    return *this;
}

void DropDownList::PaintArrow(PaintContext& context) const {
    const std::uint32_t colour = const_cast<PanelDrawer&>(drawer).GetColour(*this, kForeground, 0);
    if (colour == 0) return;
    const GP::Rect box = GetContentBox();
    const std::int32_t left = box.right - kArrowWidth + (kArrowWidth - kArrowSize) / 2;
    const std::int32_t top = box.top + (box.Height() - (kArrowSize + 1) / 2) / 2;
    for (std::int32_t row = 0; row < (kArrowSize + 1) / 2; ++row)
        context.DrawHorizontalLine({left + row, top + row}, kArrowSize - 2 * row, colour);
}

void DropDownList::SetItems(std::vector<std::u16string> items, std::int32_t selected) {
    CloseMenu();
    items_ = std::move(items);
    Select(selected);
}

void DropDownList::Select(std::int32_t index) {
    selected_ = index >= 0 && index < static_cast<std::int32_t>(items_.size()) ? index : -1;
    SetText(selected_ >= 0 ? std::u16string_view(items_[static_cast<std::size_t>(selected_)]) : u"");
}

void DropDownList::OpenMenu() {
    Pane* pane = GetPane();
    if (pane == nullptr || items_.empty() || !IsEnabled() || menu_ != nullptr) return;
    auto model = std::make_shared<MenuBar>();
    for (std::size_t i = 0; i < items_.size(); ++i)
        model->AddItem(items_[i], [this, i] { Choose(static_cast<std::int32_t>(i)); });
    // Rows as wide as the list at least, so the menu lines up with it.
    model->rowDecorator = [width = GetWidth()](Button& row, std::size_t) {
        row.SetMinimumSize(width, row.GetMinimumSize().height);
    };
    menu_ = new PopupMenu(model);
    menu_->Init(nullptr);
    // The menu deletes itself when it closes; it forgets this list first if the list goes before it.
    menu_->onClosed = [this] { menu_ = nullptr; };
    const GP::Point at = GetAbsolutePosition();
    menu_->Open(*pane, {at.x, at.y, at.x + GetWidth(), at.y + GetHeight()}, PopupPlacement::PlaceBelow);
}

void DropDownList::CloseMenu() {
    if (menu_ == nullptr) return;
    PopupMenu* menu = menu_;
    menu_ = nullptr;
    menu->onClosed = nullptr;
    menu->Dismiss();
}

void DropDownList::Choose(std::int32_t index) {
    Select(index);
    if (onSelectionChanged) onSelectionChanged(index);
}

void DropDownList::OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) {
    (void)data;
    if (code == WidgetEvent::Press + UIA::MouseButtonBit::Left) {
        if (menu_ != nullptr)
            CloseMenu();
        else
            OpenMenu();
    }
}

bool DropDownList::OnKey(std::uint32_t code, void* data) {
    (void)data;
    if (code != UIA::Event::KeyDown || data == nullptr) return false;
    const std::uint32_t key = static_cast<UIA::KeyEventData*>(data)->key & kKeyMask;
    const auto count = static_cast<std::int32_t>(items_.size());
    if (key == UIA::Key::Down && selected_ + 1 < count) {
        Choose(selected_ + 1);
        return true;
    }
    if (key == UIA::Key::Up && selected_ > 0) {
        Choose(selected_ - 1);
        return true;
    }
    if (key == UIA::Key::Enter || key == UIA::Key::Space) {
        OpenMenu();
        return true;
    }
    return false;
}

} // namespace MV::MWL
