#pragma once
// The grid of component types of one category, from which the user takes components for the rack: a press selects
// a type, a drag carries a new component of it into the rack, a double click inserts one at once. The cells fill
// columns from top to bottom and the columns run to the right; the box scrolls horizontally.
//
// Threads: GUI thread only.

#include "browser/componentbox/ComponentIcon.h"
#include "gp/signals/EventSignaling.h"
#include "mgl/src/Forms/EasyScrollableForm.h"
#include "rack/database/Database.h"

#include <cstdint>
#include <string>

namespace MV::TAV::COMP {
class Component;
class ComponentDescriptor;
} // namespace MV::TAV::COMP

namespace MV::TAV::GUI {

class ComponentBox final : public MGL::EasyScrollableForm, public DB::DatabaseOwner {
public:
    static constexpr const char* kFormClassName = "ComponentBox";
    static constexpr std::uint32_t kFormId = 129;
    // The box is as wide as two cells less their last gap.
    static constexpr std::int32_t kWidth = 339;
    static constexpr std::int32_t kScrollBarThickness = 17;
    static constexpr std::int32_t kCellGap = 3;
    // One icon width and this much more stay visible left of an icon scrolled to.
    static constexpr std::int32_t kScrollLead = 9;
    static constexpr std::uint32_t kAltModifier = 0x40000000;
    // The pointer moves this far with the button held before a press becomes a drag.
    static constexpr std::int32_t kDragThreshold = 4;
    // Where the pointer holds the dragged cell's picture.
    static constexpr std::int32_t kDragHotSpotX = 60;
    static constexpr std::int32_t kDragHotSpotY = 40;

    // A type was selected (by the user: true, or by SelectComponent with its flag).
    GP::EventSignaling<const COMP::ComponentDescriptor*, bool> SelectedComponentChanged;
    // A double click on a cell: type id and the modifier bits held.
    GP::EventSignaling<int, std::uint32_t> ComponentDoubleClicked;

    ComponentBox() = default;
    ~ComponentBox() override = default;

    // Form.
    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetViewSize(MGL::Size size) override;
    void OnLoaded() override;
    void GetContentSize(std::int32_t& width, std::int32_t& height) override;
    // EasyScrollableForm hooks.
    bool OnDragOver(UIA::DragDropRequestEventData& drag) override;
    bool OnDragLeave(void* data) override;
    void OnDragEnd() override;
    bool OnLeftPress(GP::Point p, std::uint32_t state) override;
    bool OnLeftRelease(GP::Point p, std::uint32_t state) override;
    bool OnDoubleClick(GP::Point p, std::uint32_t state) override;
    bool OnMouseMove(GP::Point p, std::uint32_t state) override;
    bool OnLeftDrag(GP::Point p, std::uint32_t state) override;
    void OnTimer(std::int32_t elapsed) override;
    // DatabaseOwner: shows the first category.
    void OnDatabaseSet() override;

    // The category tabs' choice: nothing selected, the category's cells rebuilt.
    void SetCategory(const std::u16string& name);
    // The rack's selection: the component's category shown, its cell selected and scrolled into view.
    void SelectComponent(COMP::Component* component, const COMP::ComponentDescriptor* descriptor, bool flag);
    // Null scrolls to the start.
    void ScrollToIcon(const ComponentIcon* icon);
    // One undo step "Insert Component"; an amplifier brings its cabinet. Null when nothing was inserted.
    COMP::Component* InsertIntoRack(int typeId, const std::u16string& presetName, bool stereo);
    // The type of the visible, enabled cell at a point in content coordinates; -1 when none.
    [[nodiscard]] int FindTypeAt(GP::Point p) const;
    // The cell of the descriptor's type, or null.
    [[nodiscard]] ComponentIcon* FindIcon(const COMP::ComponentDescriptor* descriptor) const;
    [[nodiscard]] ComponentIcon* FindIconOfType(int typeId) const;

    // Geometry: rows that fit in a height, a cell's place, the height for n rows and the content width.
    [[nodiscard]] std::int32_t RowsFor(std::int32_t height) const;
    [[nodiscard]] GP::Point GetIconPosition(std::int32_t index, std::int32_t height) const;
    [[nodiscard]] std::int32_t GetBoxHeightForRows(std::int32_t rows) const;
    [[nodiscard]] std::int32_t GetContentWidth(std::int32_t height) const;
    void LayoutIcons();
    // kWheelAlong: the plain wheel scrolls along the columns (vertically), Shift across; kWheelAcross: the reverse.
    static constexpr std::int32_t kWheelAlong = 1;
    static constexpr std::int32_t kWheelAcross = 2;
    void SetWheelMode(std::int32_t mode) {
        wheelMode = mode;
        MGL::EasyScrollableForm::SetWheelMode(mode);
    }
    [[nodiscard]] std::int32_t GetWheelMode() const { return wheelMode; }

    [[nodiscard]] const std::u16string& GetCategory() const { return category; }
    [[nodiscard]] int GetSelectedType() const { return selectedType; }
    [[nodiscard]] int GetHoveredType() const { return hoveredType; }
    [[nodiscard]] int GetPressedType() const { return pressedType; }
    [[nodiscard]] std::int32_t GetIconCount() const { return iconCount; }
    // Drags of new components started so far, for whoever watches the box.
    [[nodiscard]] std::int32_t GetDragCount() const { return dragCount; }

private:
    void ClearIcons();
    void FillIcons();
    // Runs the drag of a new component of the pressed type; it returns once the drag has ended.
    void StartComponentDrag();
    // The look a cell returns to when the pointer leaves it.
    [[nodiscard]] IconLook RestingLook(int typeId) const;
    void SetLookOf(int typeId, IconLook look);
    [[nodiscard]] const COMP::ComponentDescriptor* DescriptorOf(int typeId) const;

    std::u16string category;
    int pressedType = -1;
    int hoveredType = -1;
    GP::Point pressPoint{};
    // The largest cell seen; a cell's designed size until the first fill, so that the page can lay the box out.
    std::int32_t iconWidth = ComponentIcon::kWidth;
    std::int32_t iconHeight = ComponentIcon::kHeight;
    int selectedType = -1;
    std::int32_t iconCount = 0;
    // The modifier bits of the last mouse event, which the hooks' state word does not carry.
    std::uint32_t modifiers = 0;
    std::int32_t wheelMode = kWheelAlong;
    bool dragging = false;
    std::int32_t dragCount = 0;
};

} // namespace MV::TAV::GUI
