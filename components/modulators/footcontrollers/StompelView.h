#pragma once
// The on-screen foot controller of one generation, as the live page shows it: its foot switches, lamps and pedal
// bound to the parameters of the component it belongs to (the manager, or the generation's own component), and for
// every controller two lines of text: its name and what it drives. A click on a switch acts as a press on the
// hardware. The mid view (StompelMidView) adds what the right frame's panel offers.
//
// Threads: GUI thread. The pedal's level is read on every tick from the manager's data, which the hardware threads
// write as single floats.

#include "components/framework/ComponentUI.h"
#include "components/modulators/footcontrollers/FootControllerLinks.h"
#include "components/modulators/footcontrollers/StompelViewTable.h"

#include <cstdint>
#include <string>

namespace MV::TAV::DB {
class AELayer;
}

namespace MV::TAV::COMP {

class StompelManagerAU;

class StompelView : public ComponentUI {
public:
    StompelView(const StompelViewTable& table, bool mid)
        : table(table)
        , mid(mid) {}

    [[nodiscard]] const StompelViewTable& GetTable() const { return table; }
    [[nodiscard]] std::int32_t GetFormNumber() const { return mid ? table.midForm : table.liveForm; }

    // Binds what the component has of the table (the generations' own components lack the image parameters);
    // the count says how many of those the form bound.
    void BindControls() override;
    [[nodiscard]] std::int32_t GetDeclaredBindingCount() const override;
    [[nodiscard]] std::int32_t GetLabelControlId() const override { return -1; }
    bool BuildContextMenu(ContextMenu& menu, GP::Point point) override;
    bool HandleMenuCommand(std::int32_t controlId, void* event) override;
    void InvalidateAll() override;
    void OnTimer(std::int32_t elapsed) override;

    // The controller's name (the one the user gave it, else its element's) and what its assignments drive: "-" for
    // none, the first and how many more.
    [[nodiscard]] std::u16string TitleOf(int code) const;
    [[nodiscard]] std::u16string TargetOf(int code) const;

protected:
    // The settings of the bound controls; the mid view adds its own.
    virtual void SetUpControls();
    virtual void RefreshControllerTexts();
    // The rack's manager, whatever component the view belongs to; null without one.
    [[nodiscard]] StompelManagerAU* GetManager() const;
    // The open editor, through the instance's user interface; null while none is open.
    [[nodiscard]] FootControllerPanelHost* GetPanelHost() const;
    // The instance's assignment layer; null while the view belongs to no rack.
    [[nodiscard]] DB::AELayer* GetLayer() const;
    // The layer changed since the last tick (an assignment, a name, a lock, the editor's selection, undo): the
    // texts are refreshed and the mid view moves its marker.
    virtual void OnLayerChanged() { textsDirty = true; }
    void SetFittedText(std::int32_t controlId, std::u16string_view text);

    const StompelViewTable& table;
    const bool mid;

private:
    bool textsDirty = true;
    std::uint32_t shownRevision = 0;
};

// The live view of a generation: the board without the panel's handles.
template <const StompelViewTable& Table>
class StompelLiveUI final : public StompelView {
public:
    StompelLiveUI()
        : StompelView(Table, false) {}
};
using Stompel2LiveUI = StompelLiveUI<kStompel2View>;
using Stompel3LiveUI = StompelLiveUI<kStompel3View>;

} // namespace MV::TAV::COMP
