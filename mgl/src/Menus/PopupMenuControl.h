#pragma once
// A context menu shown in the form manager's overlay, above every form: a sub-form control whose embedded form holds
// one list level per open submenu. It opens the top level at a point, opens a submenu a little after its entry is
// highlighted, cascades the levels so that they stay inside the overlay, activates entries and closes on a click
// outside. The base knows the entries only through its virtual operations; PopupMenuControl keeps them in a tree
// that the application fills.

#include "mgl/src/Controls/SubFormControl.h"
#include "mgl/src/Menus/MenuEntry.h"

#include <memory>

namespace MV::MGL {

class FormManager;
namespace DETAIL {
class ListControlBase;
}

// Notifications, and their data (the path points at the entry or level concerned).
namespace PopupMenuNotify {
constexpr std::uint32_t Activated = 100001;
constexpr std::uint32_t LevelCreated = 100101;
constexpr std::uint32_t LevelDestroyed = 100102;
constexpr std::uint32_t HighlightChanged = 100103;
} // namespace PopupMenuNotify

struct PopupMenuEventData {
    std::int32_t cause = 0;
    std::int32_t reserved = 0;
    const DETAIL::MenuPath* path = nullptr;
    // The new level, for LevelCreated only.
    Control* level = nullptr;
};

class PopupMenuControlBase : public SubFormControl {
public:
    static constexpr std::int32_t kControlId = 0xFFFABC;
    // Ticks between highlighting an entry and opening its submenu.
    static constexpr std::int32_t kSubmenuDelay = 10;
    // A submenu's top-left from the opening cell's bottom-right corner.
    static constexpr std::int32_t kLevelOffset = -10;

    PopupMenuControlBase();
    ~PopupMenuControlBase() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;

    [[nodiscard]] virtual std::int32_t GetEntryCount(const DETAIL::MenuPath& path) = 0;
    [[nodiscard]] virtual std::int32_t GetEntryKind(const DETAIL::MenuPath& path) = 0;
    [[nodiscard]] virtual DETAIL::MenuEntry* GetEntry(const DETAIL::MenuPath& path) = 0;
    [[nodiscard]] virtual std::unique_ptr<DETAIL::ListControlBase> CreateLevel(const DETAIL::MenuPath& path,
                                                                               std::int32_t firstEntry) = 0;
    // Tells the listeners, runs the entry's action, then closes (plain and check entries) or opens the submenu on
    // the next tick. The menu may be closed afterwards: a level that calls this returns at once.
    virtual void ActivateEntry(const DETAIL::MenuPath& path);

    // Opens the top level at the point (coordinates of the overlay form) of the form manager.
    void Popup(GP::Point point, FormManager& manager);
    void Close();
    void SetHighlightedPath(const DETAIL::MenuPath& path);
    void NotifyHighlightChanged(const DETAIL::MenuPath& path);
    void NotifyLevelDestroyed(const DETAIL::MenuPath& path);
    // Deletes the levels deeper than the one that shows the path's entries.
    void CloseLevelsBelow(const DETAIL::MenuPath& path);
    void CaptureMouseForMenu();

    void SetSubmenuDelay(std::int32_t ticks) { submenuDelay_ = ticks; }
    void SetLevelOffset(std::int32_t x, std::int32_t y) {
        levelOffsetX_ = x;
        levelOffsetY_ = y;
    }
    [[nodiscard]] std::uint32_t GetLevelCount() const { return levelCount_; }
    // Level n is the control with id n on the embedded form.
    [[nodiscard]] DETAIL::ListControlBase* GetLevel(std::uint32_t n) const;
    [[nodiscard]] const DETAIL::MenuPath& GetHighlightedPath() const { return highlightedPath_; }
    [[nodiscard]] std::int32_t GetSubmenuCountdown() const { return submenuCountdown_; }
    [[nodiscard]] bool IsOpen() const { return levelCount_ > 0; }

private:
    void OpenLevel(GP::Point anchor, const DETAIL::MenuPath& path, std::int32_t firstEntry);
    void PlaceLevel(DETAIL::ListControlBase& level, GP::Rect r);
    void OpenHighlightedSubmenu();
    [[nodiscard]] Size HostSize() const;

    FormManager* overlayHost_ = nullptr;
    std::uint32_t levelCount_ = 0;
    std::int32_t levelOffsetX_ = kLevelOffset;
    std::int32_t levelOffsetY_ = kLevelOffset;
    DETAIL::MenuPath highlightedPath_;
    std::int32_t submenuCountdown_ = -1;
    std::int32_t submenuDelay_ = kSubmenuDelay;
};

// The popup menu with its entries in a tree: the control is the tree's root.
class PopupMenuControl : public PopupMenuControlBase, public DETAIL::MenuDataTreeNode {
public:
    [[nodiscard]] std::int32_t GetEntryCount(const DETAIL::MenuPath& path) override;
    [[nodiscard]] std::int32_t GetEntryKind(const DETAIL::MenuPath& path) override;
    [[nodiscard]] DETAIL::MenuEntry* GetEntry(const DETAIL::MenuPath& path) override;
    [[nodiscard]] std::unique_ptr<DETAIL::ListControlBase> CreateLevel(const DETAIL::MenuPath& path,
                                                                       std::int32_t firstEntry) override;

    void SetFont(std::int32_t id) { fontId_ = id; }
    void SetDisabledFont(std::int32_t id) { disabledFontId_ = id; }
    void SetSelectedFont(std::int32_t id) { selectedFontId_ = id; }
    // -1 for none; the disabled and selected fonts fall back to the font.
    [[nodiscard]] std::int32_t GetFont() const { return fontId_; }
    [[nodiscard]] std::int32_t GetDisabledFont() const { return disabledFontId_ >= 0 ? disabledFontId_ : fontId_; }
    [[nodiscard]] std::int32_t GetSelectedFont() const { return selectedFontId_ >= 0 ? selectedFontId_ : fontId_; }
    // Throw std::out_of_range for a path beyond the entries.
    DETAIL::MenuEntry& AppendEntry(const DETAIL::MenuPath& path, std::unique_ptr<DETAIL::MenuEntry> entry);
    DETAIL::MenuEntry& InsertEntry(const DETAIL::MenuPath& path, std::int32_t index,
                                   std::unique_ptr<DETAIL::MenuEntry> entry);
    // Closes an open menu first: its levels show these entries.
    void Clear() {
        if (IsOpen()) Close();
        ClearChildren();
    }

private:
    std::int32_t fontId_ = -1;
    std::int32_t disabledFontId_ = -1;
    std::int32_t selectedFontId_ = -1;
};

} // namespace MV::MGL
