#pragma once
// The on-screen foot controller of the right frame's panel: the live board, and the handle of the assignment
// editor. The pointer over a controller lights its hover bar; a press selects that controller in the editor; a
// right press on a foot switch or a scribble strip opens its controller's assignment menu, and a left press on a
// scribble strip drags its controller onto a knob. A marker shows the controller the editor shows, lock marks the
// locked ones, and buttons open the preferences, hide the panel and show or hide the editor.
//
// Threads: GUI thread.

#include "components/modulators/footcontrollers/StompelView.h"

namespace MV::TAV::COMP {

class StompelMidView : public StompelView {
public:
    explicit StompelMidView(const StompelViewTable& table)
        : StompelView(table, true) {}

    bool HandleEvent(std::uint32_t code, void* data) override;
    bool HandleMenuCommand(std::int32_t controlId, void* event) override;

    struct Hit {
        int code = kNoControllerCode;
        std::int32_t hover = 0; // the hover bar of the controller, 0 for none
    };
    // The controller under a point (form coordinates): the foot switches in the table's order, then the pedal's
    // strip.
    [[nodiscard]] Hit HitTestController(GP::Point p) const;
    // Lights the marker of the controller the assignment editor shows while the editor is shown.
    void HighlightAssignedControl();
    // The level the pedal meter shows now; -1 before the form is loaded.
    [[nodiscard]] float GetPedalLevel() const;
    [[nodiscard]] std::int32_t GetHoveredHighlight() const { return hovered; }
    [[nodiscard]] bool IsPressLatched() const { return pressLatched; }

protected:
    void SetUpControls() override;
    void RefreshControllerTexts() override;
    void OnLayerChanged() override;

private:
    void LightHover(std::int32_t id, bool on);
    // The controller whose scribble strip holds the point; kNoControllerCode for none.
    [[nodiscard]] int StripAt(GP::Point p) const;
    // A right or left press on a controller's scribble strip; true when taken.
    bool PressOnStrip(int code, const UIA::MouseButtonEventData& m);

    std::int32_t hovered = 0;
    bool pressLatched = false;
};

template <const StompelViewTable& Table>
class StompelMidUI final : public StompelMidView {
public:
    StompelMidUI()
        : StompelMidView(Table) {}
};
using Stompel2MidUI = StompelMidUI<kStompel2View>;
using Stompel3MidUI = StompelMidUI<kStompel3View>;

} // namespace MV::TAV::COMP
