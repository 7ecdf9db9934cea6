#pragma once
// The library's drop-down and context menu, drawn inside the editor window: entries with optional check marks,
// separators and cascading sub-menus, a drop shadow and, when the entries are taller than the room, a scroll bar.
// Owners embed one and open it at a point (into the form manager's overlay form, above everything), or it opens
// itself on a click in its own bounds. Choosing an entry closes the hierarchy and tells the listeners which entry
// of which menu was chosen. One hierarchy is open at a time in the process.
//
// Record after the common control record: u32 version (0 or 1), u32 entry count, then per entry u8 separator flag
// and, for an entry, its text (a translation key) and u32 value.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Fonts/FontManager.h"

#include "uia/events/Events.h"

#include <memory>
#include <string>
#include <vector>

namespace MV::MGL {

namespace MenuNotify {
constexpr std::uint32_t Chosen = 100001;
constexpr std::uint32_t Closed = 100101;
} // namespace MenuNotify

enum class CheckState : std::int32_t { None = 0, Checked = 1, Unchecked = 2 };

class PopupMenu;

// Notification 100001: what chose the entry, the entry's index and the menu that holds it.
struct MenuChoiceData {
    std::int32_t cause = 0;
    void* data = nullptr;
    std::int32_t index = -1;
    PopupMenu* menu = nullptr;
};

// Notification 100101: what closed the menu.
struct MenuClosedData {
    std::int32_t cause = 0;
    void* data = nullptr;
};

// The look every new menu copies when it is made.
struct PopupMenuDefaults {
    std::int32_t fontId = 1;
    std::uint32_t background = 0xFFB0B0B0;
    std::uint32_t hoverBackground = 0xFFFFFFFF;
    std::uint32_t shadow = 0xFF0F0F0F;
    std::uint32_t line = 0xFFF0F0F0;
    bool highlightHoveredText = false;
};
void SetPopupMenuDefaults(const PopupMenuDefaults& defaults);

class PopupMenu : public Control {
public:
    static constexpr std::uint32_t kNewestVersion = 1;
    // Ticks during which a release is swallowed after opening, so that the opening click chooses nothing.
    static constexpr std::int32_t kClickGuardTicks = 7;

    struct Entry {
        std::u16string text;
        std::u16string secondText;
        std::u16string hint;
        std::int32_t value = -1;
        bool inactive = false;
        CheckState check = CheckState::None;
        PopupMenu* subMenu = nullptr;
        [[nodiscard]] bool IsSeparator() const { return inactive && text.empty(); }
    };

    // Which button opens the menu from its own bounds.
    enum class OpenTrigger : std::int32_t { Right = 1, Left = 2, Both = 3, None = 0 };

    PopupMenu();
    ~PopupMenu() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    void Paint(UIA::Picture& picture) override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;
    [[nodiscard]] virtual GP::Rect GetOwnerRect() const { return ownerRect_; }
    // The entries' extent: the widest text (plus room for a sub-menu arrow and the check marks), the rows' sum.
    virtual void GetContentSize(std::int32_t& width, std::int32_t& height) const;

    std::int32_t AddEntry();
    std::int32_t AppendItem(std::u16string_view text, const std::u16string* secondText, std::int32_t value);
    std::int32_t AppendSeparator();
    bool SetEntryText(std::int32_t index, std::u16string_view text, const std::u16string* secondText = nullptr);
    bool SetEntryValue(std::int32_t index, std::int32_t value);
    bool SetEntryCheck(std::int32_t index, CheckState state);
    bool SetSeparator(std::int32_t index);
    // The menu opens beside the entry when it is hovered; it is not owned.
    bool SetSubMenu(std::int32_t index, PopupMenu* menu);
    void RemoveAllItems();

    // Opens with the top-left corner at (x, y) of the form (the root's form when null).
    void Open(std::int32_t x, std::int32_t y, Form* form, bool useOverlay, bool capture);
    void Close(bool forgetGlobal);
    void CloseSubMenus();
    // Closes the open hierarchy, wherever it is.
    static void CloseAll();
    [[nodiscard]] static PopupMenu* GetOpenRoot();

    void SetOpenTrigger(OpenTrigger trigger) { openTrigger_ = static_cast<std::int32_t>(trigger); }
    void SetFixedWidth(std::int32_t w) { fixedWidth_ = w; }
    void SetMinimumWidth(std::int32_t w) { minWidth_ = w; }
    void SetMaximumHeight(std::int32_t h) { maxHeight_ = h; }
    void SetChosenIndex(std::int32_t index) { chosen_ = index; }

    [[nodiscard]] bool IsOpen() const { return open_; }
    [[nodiscard]] std::int32_t GetEntryCount() const { return static_cast<std::int32_t>(entries_.size()); }
    [[nodiscard]] const Entry* GetEntry(std::int32_t index) const;
    [[nodiscard]] std::int32_t GetChosenIndex() const { return chosen_; }
    [[nodiscard]] std::int32_t GetHoveredIndex() const { return hovered_; }
    [[nodiscard]] bool WasEntryChosen() const { return entryChosen_; }
    [[nodiscard]] const GP::Rect& GetMenuRect() const { return menuRect_; }
    [[nodiscard]] const GP::Rect& GetEntryArea() const { return entryArea_; }
    [[nodiscard]] bool HasScrollBar() const { return needsScrollBar_; }
    [[nodiscard]] std::int32_t GetScrollY() const { return scrollY_; }
    [[nodiscard]] std::int32_t GetRowHeight() const;
    // The menu of this hierarchy that holds the chosen entry (depth first), or this one.
    [[nodiscard]] PopupMenu* FindChosenMenu();

private:
    [[nodiscard]] PopupMenu& Root() { return root_ != nullptr ? *root_ : *this; }
    [[nodiscard]] const PopupMenu& Root() const { return root_ != nullptr ? *root_ : *this; }
    [[nodiscard]] const Font* GetMenuFont() const { return Root().font_.resource; }
    [[nodiscard]] std::int32_t EntryHeight(const Entry& entry) const;
    [[nodiscard]] bool HasChecks() const;
    void Layout(GP::Point position, std::int32_t w, std::int32_t h, std::int32_t availableW, std::int32_t availableH);
    void ClampScroll();
    [[nodiscard]] std::int32_t ContentHeight() const;
    [[nodiscard]] PopupMenu* MenuAt(GP::Point point);
    [[nodiscard]] std::int32_t HitTest(GP::Point point) const;
    void InvalidateOpenArea();
    void UniteOpenRects(GP::Rect& area) const;
    bool Choose(PopupMenu& menu, std::int32_t index, std::int32_t cause, void* data);
    void ClearChosen();
    bool OnLeftPress(const UIA::MouseButtonEventData& mouse);
    bool OnRightPress(const UIA::MouseButtonEventData& mouse);
    bool OnMove(GP::Point point);
    bool OnRelease(UIA::MouseButtonEventData& mouse);
    bool OnWheel(const UIA::WheelEventData& wheel);
    bool ThumbHit(GP::Point point) const;
    void PaintMenu(UIA::Picture& picture);
    // The steps of PaintMenu.
    void PaintBody(UIA::Picture& picture) const;
    void PaintShadow(UIA::Picture& picture) const;
    void PaintScrollBar(UIA::Picture& picture);
    void PaintEntries(UIA::Picture& picture) const;
    void AcquireFontFrom(Form* form);

    std::int32_t clickGuard_ = -1;
    PopupMenu* root_ = nullptr;
    std::int32_t rowPadding_ = 2;
    std::int32_t margin_ = 4;
    std::int32_t markSize_ = 3;
    std::int32_t shadowSize_ = 1;
    std::int32_t fixedWidth_ = -1;
    std::int32_t minWidth_ = -1;
    std::int32_t maxHeight_ = -1;
    bool usesOverlay_ = false;
    std::int32_t scrollBarWidth_ = 12;
    std::int32_t scrollX_ = 0;
    std::int32_t scrollY_ = 0;
    bool draggingThumb_ = false;
    bool needsScrollBar_ = false;
    std::int32_t dragStartY_ = 0;
    std::int32_t dragStartScrollX_ = 0;
    std::int32_t dragStartScrollY_ = 0;
    GP::Rect track_{};
    GP::Rect thumb_{};
    GP::Rect entryArea_{};
    std::vector<Entry> entries_;
    std::int32_t chosen_ = -1;
    std::int32_t hovered_ = -1;
    std::int32_t openTrigger_ = static_cast<std::int32_t>(OpenTrigger::Right);
    GP::Rect menuRect_{};
    bool open_ = false;
    GP::Rect ownerRect_{};
    bool entryChosen_ = false;
    std::uint32_t background_;
    std::uint32_t hoverBackground_;
    std::uint32_t shadow_;
    std::uint32_t line_;
    FontRef font_;
    FontManager* fontsFrom_ = nullptr;
    bool highlightHoveredText_;
};

} // namespace MV::MGL
