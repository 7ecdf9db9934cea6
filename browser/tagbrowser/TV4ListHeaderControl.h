#pragma once
// The row of three column buttons over the result list ("#", "Presetname", "Rating") that chooses the sort: a click
// on the active column turns its direction round, a click on another makes that column active with the direction
// it had last. The active button is lit and carries an arrow pointing the way the column runs.
//
// Threads: GUI thread only.

#include "gp/signals/EventSignaling.h"
#include "mgl/src/Controls/SubFormControl.h"

#include <array>
#include <cstdint>

namespace MV::MGL {
class SwitchControl;
}

namespace MV::TAV::GUI {

enum class ListHeaderItem : std::int32_t { Number = 0, Name = 1, Rating = 2, None = 3 };

class TV4ListHeaderControl final : public MGL::SubFormControl, public MGL::ControlListener {
public:
    static constexpr const char* kClassName = "TV4ListHeaderControl";
    enum ControlId : std::int32_t { kNumberButton = 2, kNameButton = 4, kRatingButton = 5 };
    static constexpr std::uint32_t kAscending = 0;
    static constexpr std::uint32_t kDescending = 1;
    // Room left between two buttons (pixels).
    static constexpr std::int32_t kButtonGap = 3;

    // The column and its direction (0 ascending, 1 descending), after every click.
    GP::EventSignaling<ListHeaderItem, std::uint32_t> SortChanged;

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    // Over the buttons: the active column's underline and the arrow of its direction.
    void Paint(UIA::Picture& picture) override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    // A column's button takes the width; the buttons to its right follow, keeping theirs.
    void SetColumnWidth(ListHeaderItem item, std::int32_t width);
    [[nodiscard]] std::int32_t GetColumnWidth(ListHeaderItem item) const;
    [[nodiscard]] ListHeaderItem GetActiveItem() const { return active; }
    [[nodiscard]] std::uint32_t GetDirection(ListHeaderItem item) const;

private:
    void ShowSort();

    std::array<MGL::SwitchControl*, 3> buttons{};
    ListHeaderItem active = ListHeaderItem::None;
    std::array<std::uint32_t, 3> directions{};
};

} // namespace MV::TAV::GUI
