#pragma once
// A switch that opens a popup menu when it is pressed, reports the chosen entry and can show its text as its
// caption: the library's drop-down.
//
// Record after the switch record: u32 version (0 to 2), in version 2 a u8 caption-follows-selection flag, then the
// menu's record.

#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Menus/PopupMenu.h"

namespace MV::MGL {

enum class MenuPlacement : std::int32_t { OverButton = 0, BelowButton = 1, LibraryDefault = 2 };

// The placement a button menu with the library default uses; over the button until the application sets it.
void SetDefaultButtonMenuPlacement(MenuPlacement placement);
[[nodiscard]] MenuPlacement GetDefaultButtonMenuPlacement();

// Notification 100101 (sent stopping at the first listener that answers): the menu is about to open.
struct MenuOpeningData {
    std::int32_t cause = 0;
    void* data = nullptr;
    PopupMenu* menu = nullptr;
};

class ButtonMenuControl : public SwitchControl, public ControlListener {
public:
    static constexpr std::uint32_t kNewestVersion = 2;
    static constexpr std::uint32_t kOpening = 100101;

    ButtonMenuControl();
    ~ButtonMenuControl() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;
    bool ReleaseIfNoCapture() override { return false; }
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    void SetSelectedItem(std::int32_t index);
    void SetCaptionFollowsSelection(bool on);
    // Comma-separated entries, valued 0, 1, ... in order; a lone "-" is a separator.
    void SetItemsFromText(std::u16string_view text);
    void UpdateCaption();
    void SetPlacement(MenuPlacement placement) { placement_ = static_cast<std::int32_t>(placement); }

    [[nodiscard]] PopupMenu& GetMenu() { return menu_; }
    [[nodiscard]] bool GetCaptionFollowsSelection() const { return captionFollows_; }

private:
    void OpenMenu();

    std::int32_t placement_ = static_cast<std::int32_t>(MenuPlacement::LibraryDefault);
    bool captionFollows_ = true;
    PopupMenu menu_;
    bool registered_ = false;
};

} // namespace MV::MGL
