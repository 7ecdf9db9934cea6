#pragma once
// A selector that turns like a slot machine's reel: dragging up or down steps through its values one at a time and
// wraps around at either end. Its values may be the entries of a menu, whose entry ids are the parameter's values.
// A mirrored reel is drawn upside down between two bands drawn the right way up.

#include "gui/controls/bound/TavSelectorControl.h"

#include "uia/picture/Picture.h"

#include <cstdint>

namespace MV::MGL {
class PopupMenu;
}

namespace MV::TAV::GUI {

class OneArmedBanditControl final : public TavSelectorControl {
public:
    static constexpr const char* kClassName = "OneArmedBandit";
    // One step per this many pixels of vertical travel, upwards adding.
    static constexpr float kStepsPerPixel = 0.04f;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void Paint(UIA::Picture& picture) override;
    void Refresh() override;

    // The menu whose entries are the reel's values; not owned, null for the plain values 0 .. maximum.
    void SetEntryMenu(MGL::PopupMenu* menu) { entryMenu = menu; }
    [[nodiscard]] MGL::PopupMenu* GetEntryMenu() const { return entryMenu; }

    // Set by the owning view.
    bool mirrored = false;
    std::int32_t topBand = 0;
    std::int32_t bottomBand = 0;

    // The value a drag from valueAtPress over dy pixels (down positive) gives among n values; -1 when n < 1.
    [[nodiscard]] static std::int32_t DraggedValue(float valueAtPress, std::int32_t dy, std::int32_t n);
    // The index of the menu entry whose id is the value rounded; 0 when none is.
    [[nodiscard]] static std::int32_t EntryIndexOf(const MGL::PopupMenu& menu, float value);

protected:
    void ShowParameter() override;
    void OnUserChange(void* data) override;

private:
    [[nodiscard]] std::int32_t ValueCount() const;
    void Drag(std::int32_t y, void* data);

    std::int32_t pressY = 0;
    float valueAtPress = 0.0f;
    UIA::Picture offscreen;
    MGL::PopupMenu* entryMenu = nullptr;
};

// "OneArmedBandit".
void RegisterReelControls();

} // namespace MV::TAV::GUI
