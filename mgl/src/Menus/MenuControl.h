#pragma once
// One open level of a popup menu, drawn as a list: one column, no header, a row per entry, the highlighted entry as
// the only selection. The popup menu control that owns the entries creates a level per open submenu.
// StandardMenuControl adds the look of a standard menu: separator rows, check marks and submenu arrows, drawn from
// pictures or, without them, by inverting pixels.

#include "mgl/src/Detail/PanelItem.h"
#include "mgl/src/Framework/PictureManager.h"
#include "mgl/src/Lists/ListControlDefImpl.h"
#include "mgl/src/Menus/MenuEntry.h"

namespace MV::MGL {
class PopupMenuControlBase;
}

namespace MV::MGL::DETAIL {

template <class List>
class MenuControl : public List {
public:
    // A pointer that has not moved this far (pixels) since the level opened highlights nothing.
    static constexpr std::int32_t kTrackingDistance = 5;

    MenuControl(PopupMenuControlBase* owner, MenuPath path, std::int32_t firstEntry);
    ~MenuControl() override;

    void ScrollTo(std::int32_t x, std::int32_t y, bool exact) override;
    void ReleaseCapture() override;
    [[nodiscard]] std::int32_t GetColumnCount() const override { return 1; }
    [[nodiscard]] std::int32_t GetRowCount() const override;
    [[nodiscard]] bool HasHeader() const override { return false; }
    void SetRowSelected(std::int32_t row, bool selected) override;
    [[nodiscard]] bool IsRowSelected(std::int32_t row) const override { return row == highlighted_; }
    [[nodiscard]] std::u16string GetColumnTitle(std::int32_t) const override { return buffer_.GetText(); }
    void GetCellValue(std::int32_t row, std::int32_t column, AlphaNumericalValue& value) const override;
    [[nodiscard]] std::int32_t GetColumnType(std::int32_t) const override { return ColumnType::Plain; }
    [[nodiscard]] bool IsRowEnabled(std::int32_t row) const override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    void Invalidate(std::uint32_t flags = 0) override;

    [[nodiscard]] const MenuPath& GetPath() const { return path_; }
    [[nodiscard]] std::int32_t GetHighlightedRow() const { return highlighted_; }
    [[nodiscard]] PopupMenuControlBase* GetOwner() const { return owner_; }
    // The entry a row shows; null past the entries.
    [[nodiscard]] MenuEntry* GetRowEntry(std::int32_t row) const;
    [[nodiscard]] MenuPath PathOf(std::int32_t row) const;

private:
    mutable AlphaNumericalValue buffer_;
    PopupMenuControlBase* owner_;
    std::int32_t highlighted_ = -1;
    MenuPath path_;
    std::int32_t firstEntry_;
    bool pointerPressed_ = false;
    GP::Point trackingStart_{-1, -1};
};

extern template class MenuControl<ListControlDefImpl>;

class StandardMenuControl : public MenuControl<ListControlDefImpl> {
public:
    // The room a check box or a submenu arrow takes beside the text without a picture.
    static constexpr std::int32_t kMarkRoom = 20;
    static constexpr std::int32_t kMinimumWidth = 20;
    static constexpr std::uint32_t kBackground = 0xFFFFFFFF;
    static constexpr std::uint32_t kSelection = 0x7D7D7D7D;
    static constexpr std::uint32_t kSeparator = 0xFF000000;

    StandardMenuControl(PopupMenuControlBase* owner, MenuPath path, std::int32_t firstEntry);
    ~StandardMenuControl() override;

    void DrawCell(UIA::Picture& picture, std::int32_t row, std::int32_t column, const GP::Rect& rect) override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;

    void SetCheckPicture(std::uint32_t id) { check_.id = static_cast<std::int32_t>(id); }
    void SetArrowPicture(std::uint32_t id) { arrow_.id = static_cast<std::int32_t>(id); }
    [[nodiscard]] PanelItem& GetSeparatorItem() { return separator_; }
    [[nodiscard]] bool HasSubmenus() const { return hasSubmenus_; }
    [[nodiscard]] bool HasCheckEntries() const { return hasChecks_; }

private:
    void DrawArrow(UIA::Picture& picture, const GP::Rect& rect);
    void DrawCheck(UIA::Picture& picture, const GP::Rect& rect, bool checked);

    PictureRef check_;
    PictureRef arrow_;
    PictureManager* picturesFrom_ = nullptr;
    PanelItem separator_;
    bool hasSubmenus_ = false;
    bool hasChecks_ = false;
    // The cell item's insets before the marks widened them, so that a second attach starts from them again.
    std::int32_t baseLeftInset_ = -1;
    std::int32_t baseRightInset_ = -1;
};

} // namespace MV::MGL::DETAIL
