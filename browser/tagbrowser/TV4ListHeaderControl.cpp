/*
 * Turns clicks on three switch buttons of an embedded form into a sort choice. SetForm looks the
 * buttons up and listens to them; a click arrives in OnControlEvent, which changes the active
 * column or its direction, relights the buttons and emits SortChanged, and Paint draws from the
 * same state. One index runs through the button ids, the buttons, the directions and the enum
 * values, so all four must keep the same order. A button the form lacks leaves a null slot, which
 * the methods check for.
 */
#include "browser/tagbrowser/TV4ListHeaderControl.h"

#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Detail/PanelItem.h"
#include "mgl/src/Forms/Form.h"
#include "uia/picture/Picture.h"

namespace MV::TAV::GUI {
namespace {

constexpr std::int32_t kButtonIds[3] = {TV4ListHeaderControl::kNumberButton, TV4ListHeaderControl::kNameButton,
                                        TV4ListHeaderControl::kRatingButton};
// The sort arrow: a triangle this many pixels high, this far from the button's right edge, in the accent colour.
constexpr std::int32_t kArrowHeight = 4;
constexpr std::int32_t kArrowInset = 6;
constexpr std::uint32_t kArrowColour = 0xFFFFAE3B;

std::size_t Index(ListHeaderItem item) {
    return static_cast<std::size_t>(item);
}

} // namespace

// Only the "#" column's direction is reset here; the other two keep what an earlier attachment
// left in them.
void TV4ListHeaderControl::SetForm(MGL::Form* form) {
    SubFormControl::SetForm(form);
    MGL::Form* embedded = GetEmbeddedForm();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i] =
            embedded != nullptr ? dynamic_cast<MGL::SwitchControl*>(embedded->GetControl(kButtonIds[i])) : nullptr;
        if (buttons[i] == nullptr) continue;
        buttons[i]->AddListener(this);
    }
    // The list starts in the order it was filled.
    active = ListHeaderItem::Number;
    directions[Index(active)] = kAscending;
    ShowSort();
}

// The listeners go before the base class detaches, while the button pointers are still held.
// SortChanged loses its subscribers too, so an owner has to connect again after a new SetForm.
void TV4ListHeaderControl::DetachFromForm() {
    for (MGL::SwitchControl*& button : buttons) {
        if (button != nullptr) button->RemoveListener(this);
        button = nullptr;
    }
    SubFormControl::DetachFromForm();
    SortChanged.DisconnectAll();
}

bool TV4ListHeaderControl::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* /*data*/) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (controlId != kButtonIds[i]) continue;
        // Other notifications of these buttons are swallowed without touching the sort.
        if (code != MGL::Notify::Action) return true;
        const auto item = static_cast<ListHeaderItem>(i);
        // A repeated click flips the direction between 0 and 1: (0 + 1) % 2 = 1, then (1 + 1) % 2
        // = 0.
        if (item == active)
            directions[i] = (directions[i] + 1) % 2;
        else
            active = item;
        // State and lights are settled before the signal, so a subscriber that reads GetActiveItem
        // or GetDirection sees the new sort.
        ShowSort();
        SortChanged.Emit(active, directions[i]);
        return true;
    }
    return false;
}

std::uint32_t TV4ListHeaderControl::GetDirection(ListHeaderItem item) const {
    return item == ListHeaderItem::None ? kAscending : directions[Index(item)];
}

// Writes the value of every button, so exactly the active one is lit whatever the click did to it.
// With None (3) no index matches and all go dark.
void TV4ListHeaderControl::ShowSort() {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] != nullptr) buttons[i]->SetValue(static_cast<std::size_t>(active) == i ? 1u : 0u);
    Invalidate();
}

void TV4ListHeaderControl::SetColumnWidth(ListHeaderItem item, std::int32_t width) {
    if (item == ListHeaderItem::None) return;
    const std::size_t first = Index(item);
    if (buttons[first] == nullptr) return;
    GP::Rect r = buttons[first]->GetBounds();
    if (r.Width() != width) buttons[first]->SetBounds({r.left, r.top, r.left + width, r.bottom});
    // With a left edge of 10 and a width of 40 the next button starts at 10 + 40 + 3 = 53. A
    // missing button takes up neither width nor gap.
    std::int32_t left = r.left + width + kButtonGap;
    for (std::size_t i = first + 1; i < buttons.size(); ++i) {
        if (buttons[i] == nullptr) continue;
        const GP::Rect b = buttons[i]->GetBounds();
        if (b.left != left) buttons[i]->SetBounds({left, b.top, left + b.Width(), b.bottom});
        left += b.Width() + kButtonGap;
    }
    Invalidate();
}

std::int32_t TV4ListHeaderControl::GetColumnWidth(ListHeaderItem item) const {
    if (item == ListHeaderItem::None || buttons[Index(item)] == nullptr) return 0;
    return buttons[Index(item)]->GetBounds().Width();
}

void TV4ListHeaderControl::Paint(UIA::Picture& picture) {
    if (active == ListHeaderItem::None || buttons[Index(active)] == nullptr) return;
    // The arrow points up for ascending, down for descending.
    const GP::Rect b = buttons[Index(active)]->GetBounds();
    // Button bounds are relative to this control, so its own origin is added before drawing.
    const std::int32_t x = GetBounds().left + b.right - kArrowInset;
    const std::int32_t y = GetBounds().top + b.top + (b.Height() - kArrowHeight) / 2;
    const bool up = directions[Index(active)] == kAscending;
    // The active column is underlined.
    picture.DrawHorizontalLine(GetBounds().left + b.left + 2, GetBounds().top + b.bottom - 2, b.Width() - 4,
                               kArrowColour);
    for (std::int32_t row = 0; row < kArrowHeight; ++row) {
        // Half widths run 0, 1, 2, 3 for ascending, giving lines of 1, 3, 5 and 7 pixels with the
        // tip on top; descending runs them backwards.
        const std::int32_t half = up ? row : kArrowHeight - 1 - row;
        picture.DrawHorizontalLine(x - half, y + row, 2 * half + 1, kArrowColour);
    }
}

} // namespace MV::TAV::GUI
