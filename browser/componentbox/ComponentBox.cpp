/*
 * Lays out the component types of one category as cells and turns mouse input on them into
 * selection, hover looks, double-click signals and drags. A new category, from the database, the
 * tabs or the rack's selection, goes through ClearIcons and then FillIcons, which creates the
 * cells and ends in LayoutIcons. The mouse hooks find a cell by position and keep its type id,
 * with -1 for none, in pressedType, hoveredType and selectedType. Looks are set by finding the
 * cell of that id again, so rebuilding the cells leaves no stale pointer in these fields.
 */
#include "browser/componentbox/ComponentBox.h"

#include "components/framework/ComponentDescriptor.h"
#include "gp/text/Case.h"
#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "gui/controls/rack/DragDropComponent.h"
#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/Frame.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"

#include "uia/events/Events.h"

#include <algorithm>
#include <cstdlib>

namespace MV::TAV::GUI {

namespace {

// A wheel event's delta per notch.
constexpr std::int64_t kWheelNotch = 120;
constexpr std::int32_t kThumbPicture = 9;
constexpr std::int32_t kTrackPicture = 56;
constexpr std::int32_t kLeftArrowPicture = 280;
constexpr std::int32_t kRightArrowPicture = 281;
constexpr auto kStretched = static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::StretchedPicture);

// Null when any step on the way is missing, so that callers test one pointer.
UIDatabaseBase* UserInterfaceOf(const DB::Database* database) {
    if (database == nullptr || database->GetUIDatabase() == nullptr) return nullptr;
    return database->GetUIDatabase()->GetUserInterface();
}

} // namespace

void ComponentBox::OnLoaded() {
    MGL::EasyScrollableForm::OnLoaded();
    using MGL::DETAIL::PanePart;
    SetPartKind(PanePart::HorizontalThumb, kStretched);
    SetPartPicture(PanePart::HorizontalThumb, kThumbPicture);
    SetPartKind(PanePart::HorizontalTrack, kStretched);
    SetPartPicture(PanePart::HorizontalTrack, kTrackPicture);
    SetPartKind(PanePart::LeftButton, kStretched);
    SetPartPicture(PanePart::LeftButton, kLeftArrowPicture);
    SetPartKind(PanePart::RightButton, kStretched);
    SetPartPicture(PanePart::RightButton, kRightArrowPicture);
    SetScrollBarThicknessAndLayout(kScrollBarThickness);
    SetThumbInset(2, 2);
    SetHorizontalScrollBarMode(MGL::DETAIL::PaneBar::Always);
    SetWheelMode(kWheelAlong);
    SetVerticalScrollBarMode(MGL::DETAIL::PaneBar::Never);
    SetScrollBarLayout(MGL::DETAIL::PaneButtons::Scroll);
    AcquirePictures(GetResourceManager());
}

// The width asked for is ignored; only the height varies, and with it the number of rows.
void ComponentBox::SetViewSize(MGL::Size size) {
    MGL::EasyScrollableForm::SetViewSize({kWidth, size.height});
}

void ComponentBox::GetContentSize(std::int32_t& width, std::int32_t& height) {
    height = GetViewRect().Height();
    width = GetContentWidth(height);
}

bool ComponentBox::HandleEvent(std::uint32_t code, void* data) {
    switch (code) {
    case UIA::Event::MouseButton:
    case UIA::Event::MouseMove:
        modifiers = static_cast<const UIA::MouseEventData*>(data)->modifiers;
        break;
    case UIA::Event::MouseWheel: {
        // The box scrolls by half a view per notch along its columns, a whole view with Ctrl; which axis the
        // plain wheel takes is the wheel mode's (2: across, Shift: along).
        const auto& w = *static_cast<const UIA::WheelEventData*>(data);
        const bool shift = (w.modifiers & UIA::Modifier::Shift) != 0;
        const bool ctrl = (w.modifiers & UIA::Modifier::Ctrl) != 0;
        const bool across = wheelMode == kWheelAcross;
        const bool horizontal = shift ? !across : across;
        std::int32_t x = GetScrollX(), y = GetScrollY();
        if (horizontal) {
            const std::int64_t view = GetViewRect().Width();
            // Works in 64 bits and multiplies before dividing, to keep fractions of a notch. For a
            // view 339 wide and a delta of 120, the step is 339 * 120 / 240 = 169, or 339 with
            // Ctrl; a delta of 60 gives 84.
            x += static_cast<std::int32_t>(ctrl ? view * w.delta / kWheelNotch : view * w.delta / (2 * kWheelNotch));
        } else {
            const std::int64_t step = ctrl ? GetViewRect().Height() : GetLineStepY();
            y += static_cast<std::int32_t>(step * w.delta / kWheelNotch);
        }
        ScrollTo(x, y, false);
        return true;
    }
    default:
        break;
    }
    return MGL::EasyScrollableForm::HandleEvent(code, data);
}

void ComponentBox::OnDatabaseSet() {
    category.clear();
    if (const DB::ComponentsDatabase* registry =
            GetDatabase() != nullptr ? GetDatabase()->GetComponentsDatabase() : nullptr) {
        const auto& categories = registry->GetCategoryList();
        if (!categories.empty()) category = categories.begin()->second;
    }
    // Reset before the cells are built, because FillIcons marks the cell whose type equals
    // selectedType.
    selectedType = -1;
    ClearIcons();
    FillIcons();
}

void ComponentBox::SetCategory(const std::u16string& name) {
    selectedType = -1;
    category = name;
    ClearIcons();
    FillIcons();
}

void ComponentBox::SelectComponent(COMP::Component* component, const COMP::ComponentDescriptor* descriptor, bool flag) {
    (void)component;
    selectedType = -1;
    if (descriptor == nullptr) return;
    category = descriptor->category;
    ClearIcons();
    FillIcons();
    ComponentIcon* icon = FindIcon(descriptor);
    // FindIcon gives null when there is no visible, enabled cell of this type; the selection is
    // still recorded and the box scrolls to its start.
    selectedType = descriptor->typeId;
    if (icon != nullptr) icon->SetLook(IconLook::Selected);
    ScrollToIcon(icon);
    SelectedComponentChanged.Emit(descriptor, flag);
}

// Scroll positions run from 0 down to negative values. With cells 168 wide, a cell at 513 gives
// 513 - 168 - 9 = 336, so x is -336; one at 171 gives -6, which is held at 0.
void ComponentBox::ScrollToIcon(const ComponentIcon* icon) {
    const std::int32_t x =
        icon == nullptr ? 0 : -std::max(0, icon->GetBounds().left - icon->GetBounds().Width() - kScrollLead);
    ScrollTo(x, GetScrollY(), true);
}

COMP::Component* ComponentBox::InsertIntoRack(int typeId, const std::u16string& presetName, bool stereo) {
    DB::Rack* rack = GetDatabase() != nullptr ? GetDatabase()->GetRack() : nullptr;
    if (rack == nullptr) return nullptr;
    return rack->InsertNewComponent(typeId, presetName, stereo);
}

int ComponentBox::FindTypeAt(GP::Point p) const {
    for (const MGL::Control* c : GetControls()) {
        const auto* icon = dynamic_cast<const ComponentIcon*>(c);
        if (icon == nullptr || !icon->IsVisible() || !icon->IsEnabled()) continue;
        if (icon->GetBounds().ContainsPoint(p)) return icon->GetTypeId();
    }
    return -1;
}

// By type rather than by picture: a few types share a picture (the crossover, the container and the track mixer;
// the two high-gain heads), and the box must light the one the rack selected.
ComponentIcon* ComponentBox::FindIcon(const COMP::ComponentDescriptor* descriptor) const {
    return descriptor != nullptr ? FindIconOfType(descriptor->typeId) : nullptr;
}

ComponentIcon* ComponentBox::FindIconOfType(int typeId) const {
    auto* icon = dynamic_cast<ComponentIcon*>(GetControl(typeId + ComponentIcon::kIdOffset));
    if (icon == nullptr || !icon->IsVisible() || !icon->IsEnabled()) return nullptr;
    return icon;
}

std::int32_t ComponentBox::RowsFor(std::int32_t height) const {
    const std::int32_t cell = iconHeight + kCellGap;
    std::int32_t rows = height / cell;
    // An exact multiple of the cell height counts one row fewer: with cells 97 high and a gap of
    // 3, a height of 300 gives 2 rows and 301 gives 3.
    if (rows > 0 && height % cell == 0) --rows;
    return rows;
}

// Cells fill one column before the next begins. With 3 rows, index 7 falls in column 7 / 3 = 2 and
// row 7 - 2 * 3 = 1; for cells 168 wide, x is 2 * 171 = 342.
GP::Point ComponentBox::GetIconPosition(std::int32_t index, std::int32_t height) const {
    const std::int32_t rows = RowsFor(height);
    const std::int32_t column = rows == 0 ? index : index / rows;
    const std::int32_t row = index - column * rows;
    return {column * (iconWidth + kCellGap), (iconHeight + kCellGap) * row + GetMarginTop() + kCellGap};
}

// The reverse of RowsFor with a scroll bar in place: once LayoutIcons has taken the thickness off,
// the margin and the gap remain above the exact multiple, so RowsFor gives the same count while
// those two add up to less than a cell.
std::int32_t ComponentBox::GetBoxHeightForRows(std::int32_t rows) const {
    return rows * (iconHeight + kCellGap) + GetMarginTop() + GetThickness() + kCellGap;
}

// The last cell lies in the rightmost column, so it alone sets the width: 7 cells in 3 rows put it
// at x 342, and 342 + 168 + 1 = 511. An empty box keeps the width of one cell.
std::int32_t ComponentBox::GetContentWidth(std::int32_t height) const {
    if (iconCount == 0) return iconWidth + 1;
    return iconWidth + GetIconPosition(iconCount - 1, height).x + 1;
}

void ComponentBox::ClearIcons() {
    pressedType = -1;
    hoveredType = -1;
    DeleteAllControls();
    // Zeroed before the size is set, since GetContentWidth reads the count. The largest cell size
    // is kept for the next fill.
    iconCount = 0;
    const std::int32_t h = GetViewRect().Height();
    MGL::EasyScrollableForm::SetSize({GetContentWidth(h), h});
}

// Adds to what is there, so ClearIcons has to run first; it also sets the height read here.
// Without a component registry nothing is added.
void ComponentBox::FillIcons() {
    const DB::Database* database = GetDatabase();
    const DB::ComponentsDatabase* registry = database != nullptr ? database->GetComponentsDatabase() : nullptr;
    if (registry == nullptr) return;
    const std::int32_t h = GetSize().height;
    // The catalogue's order, which groups each category's types as a guitarist looks for them.
    for (const COMP::ComponentDescriptor* d : registry->GetDescriptorList()) {
        if (d->category != category) continue;
        std::u16string name = d->displayName;
        GP::ToUpperWString(name);
        auto* icon = new ComponentIcon(d->typeId, d->pictureId, std::move(name));
        AddControl(icon);
        icon->SetEnabled(true);
        icon->SetVisible(true);
        iconWidth = std::max(iconWidth, icon->GetBounds().Width());
        iconHeight = std::max(iconHeight, icon->GetBounds().Height());
        // iconCount is still the new cell's index. The place is provisional, as a larger cell
        // later on changes the spacing; LayoutIcons settles it.
        const GP::Point at = GetIconPosition(iconCount, h);
        icon->SetBounds({at.x, at.y, at.x + icon->GetBounds().Width(), at.y + icon->GetBounds().Height()});
        if (d->typeId == selectedType) icon->SetLook(IconLook::Selected);
        ++iconCount;
    }
    LayoutIcons();
}

void ComponentBox::LayoutIcons() {
    // The bar needs room as soon as two columns cannot hold the cells: 3 rows take 6, so a seventh
    // lowers the height by the bar's thickness, and fewer rows may then fit.
    std::int32_t h = GetSize().height;
    // More than two columns scroll: the rows stay above the scroll bar.
    if (2 * RowsFor(h) < iconCount) h -= GetThickness();
    std::int32_t k = 0;
    for (MGL::Control* c : GetControls()) {
        auto* icon = dynamic_cast<ComponentIcon*>(c);
        if (icon == nullptr) continue;
        const GP::Point at = GetIconPosition(k++, h);
        const GP::Rect b = icon->GetBounds();
        if (b.left != at.x || b.top != at.y) icon->SetBounds({at.x, at.y, at.x + b.Width(), at.y + b.Height()});
    }
    const MGL::Size content = GetContentExtent();
    if (content.height != h || content.width != GetContentWidth(h))
        MGL::EasyScrollableForm::SetSize({GetContentWidth(h), h});
    Layout();
    InvalidateAll();
}

const COMP::ComponentDescriptor* ComponentBox::DescriptorOf(int typeId) const {
    const DB::Database* database = GetDatabase();
    const DB::ComponentsDatabase* registry = database != nullptr ? database->GetComponentsDatabase() : nullptr;
    return registry != nullptr ? registry->GetDescriptor(typeId) : nullptr;
}

IconLook ComponentBox::RestingLook(int typeId) const {
    return typeId == selectedType ? IconLook::Selected : IconLook::Normal;
}

void ComponentBox::SetLookOf(int typeId, IconLook look) {
    if (ComponentIcon* icon = FindIconOfType(typeId)) icon->SetLook(look);
}

bool ComponentBox::OnLeftPress(GP::Point p, std::uint32_t state) {
    (void)state;
    pressedType = FindTypeAt(p);
    pressPoint = p;
    dragging = false;
    if (pressedType == -1) return false;
    if (selectedType != -1 && selectedType != pressedType) SetLookOf(selectedType, IconLook::Normal);
    // selectedType moves before the signal is sent, so a listener that asks the box gets the new
    // type.
    selectedType = pressedType;
    SetLookOf(pressedType, IconLook::Pressed);
    if (const COMP::ComponentDescriptor* d = DescriptorOf(pressedType)) SelectedComponentChanged.Emit(d, true);
    return true;
}

bool ComponentBox::OnLeftRelease(GP::Point p, std::uint32_t state) {
    (void)state;
    if (pressedType == -1) return false;
    const bool over = FindTypeAt(p) == pressedType;
    SetLookOf(pressedType, over ? IconLook::SelectedHover : IconLook::Selected);
    // A release elsewhere keeps the cell selected and sends no further signal.
    if (over) {
        if (const COMP::ComponentDescriptor* d = DescriptorOf(pressedType)) SelectedComponentChanged.Emit(d, true);
    }
    return true;
}

bool ComponentBox::OnDoubleClick(GP::Point p, std::uint32_t state) {
    (void)state;
    const int type = FindTypeAt(p);
    if (type == -1) return false;
    // Recorded as for a press, so that OnLeftDrag can measure from here while the button stays
    // down.
    pressedType = type;
    pressPoint = p;
    ComponentDoubleClicked.Emit(type, modifiers);
    return true;
}

bool ComponentBox::OnMouseMove(GP::Point p, std::uint32_t state) {
    (void)state;
    const int type = FindTypeAt(p);
    if (type == hoveredType) return false;
    if (hoveredType != -1) SetLookOf(hoveredType, RestingLook(hoveredType));
    hoveredType = type;
    if (type != -1) SetLookOf(type, type == selectedType ? IconLook::SelectedHover : IconLook::Hover);
    return false;
}

bool ComponentBox::OnLeftDrag(GP::Point p, std::uint32_t state) {
    (void)state;
    // dragging stays set while the drag runs, which keeps a move during it from starting a second
    // one.
    if (pressedType == -1 || dragging) return true;
    // Each axis is measured alone: a move by 3 and 3 is still a press, one by 4 and 0 starts the
    // drag.
    if (std::abs(p.x - pressPoint.x) < kDragThreshold && std::abs(p.y - pressPoint.y) < kDragThreshold) return true;
    StartComponentDrag();
    return true;
}

void ComponentBox::StartComponentDrag() {
    const DB::Database* database = GetDatabase();
    const DB::Rack* rack = database != nullptr ? database->GetRack() : nullptr;
    // A rack holds one loop station; its cell still selects.
    if (pressedType == DB::Rack::kLoopStationType && rack != nullptr && rack->GetLoopStation() != nullptr) return;
    ComponentIcon* icon = FindIconOfType(pressedType);
    if (icon == nullptr) return;
    dragging = true;
    ++dragCount;
    // The cell as it looks now, on black and fully opaque, travels under the pointer.
    const GP::Rect b = icon->GetBounds();
    // The picture and the payload can live on the stack, though the drag is given their addresses,
    // because StartInternalDrag returns only when the drag is over.
    UIA::Picture image;
    const bool drawn = image.SetSize(b.Width(), b.Height());
    if (drawn) {
        image.Clear(0xFF000000);
        {
            MGL::PictureClipGuard guard(image);
            // The cell draws at its place in the box; the offset moves its corner to the picture's
            // origin, so a cell at x 342 is drawn at 0.
            guard.InitWithOffset(-b.left, -b.top);
            (void)icon->Draw(image, GP::Region(b));
        }
        for (std::int32_t y = 0; y < image.GetHeight(); ++y) {
            std::uint32_t* row = image.GetRow(y);
            for (std::int32_t x = 0; x < image.GetWidth(); ++x)
                row[x] |= 0xFF000000u;
        }
    }
    const UIA::DragImage dragImage{&image, kDragHotSpotX, kDragHotSpotY};
    DragDropComponent payload;
    payload.typeId = pressedType;
    payload.kind = ComponentDragKind::New;
    UIDatabaseBase* ui = UserInterfaceOf(database);
    if (ui != nullptr) ui->GetComponentDrag() = {nullptr, pressedType, static_cast<std::int32_t>(payload.kind)};
    MGL::FormContainer* host = GetHost();
    MGL::Frame* frame = host != nullptr ? host->GetFrame() : nullptr;
    UIA::WindowBase* window = frame != nullptr ? frame->GetWindow() : nullptr;
    if (window == nullptr && ui != nullptr) window = ui->GetDialogParent();
    // The rack view inserts the component where it is dropped.
    (void)UIA::DragDropManager::StartInternalDrag(&payload, UIA::DropEffect::Link, window,
                                                  drawn ? &dragImage : nullptr);
    if (ui != nullptr) ui->GetComponentDrag() = {};
    // The release came during the drag and never reached the box.
    ReleaseCapture();
    ResetDragState();
    // Gives the cell its resting look and clears pressedType, so OnLeftRelease ignores a release
    // that still arrives.
    OnDragEnd();
}

void ComponentBox::OnDragEnd() {
    if (pressedType != -1) SetLookOf(pressedType, RestingLook(pressedType));
    pressedType = -1;
    dragging = false;
    InvalidateAll();
}

void ComponentBox::OnTimer(std::int32_t elapsed) {
    (void)elapsed;
    if (hoveredType == -1) return;
    UIDatabaseBase* ui = UserInterfaceOf(GetDatabase());
    const TolvarFormManagerBase* manager = ui != nullptr ? ui->GetFormManager() : nullptr;
    if (manager == nullptr) return;
    // The pointer may have left the box without a move reaching it.
    GP::Point origin{0, 0};
    // Turns the last mouse position from window into content coordinates, which FindTypeAt needs;
    // adding the scroll position then gives view coordinates. With the box's left edge at 100 and
    // a scroll position of -336, the content starts at -236, so a pointer at 150 is at 386 in the
    // content and 50 in the view.
    PointToWindow(origin);
    const GP::Point at = manager->GetLastMousePosition();
    const GP::Point p{at.x - origin.x, at.y - origin.y};
    const bool inView = GetViewRect().ContainsPoint({p.x + GetScrollX(), p.y + GetScrollY()});
    // Both tests count, since a cell scrolled out of view can still contain the point.
    if (inView && FindTypeAt(p) == hoveredType) return;
    SetLookOf(hoveredType, RestingLook(hoveredType));
    hoveredType = -1;
}

// Nothing is dropped on the box: a component over it, from the box or from the rack, is shown it cannot go here.
bool ComponentBox::OnDragOver(UIA::DragDropRequestEventData& drag) {
    // Data in another format is not answered here.
    if (drag.GetInternalData(DragDropComponent::GetFormatId()) == nullptr) return false;
    (void)drag.AcceptEffect(this, UIA::DropEffect::None);
    return true;
}

bool ComponentBox::OnDragLeave(void* data) {
    (void)data;
    if (UIDatabaseBase* ui = UserInterfaceOf(GetDatabase())) ui->HideDragShadow();
    return false;
}

} // namespace MV::TAV::GUI
