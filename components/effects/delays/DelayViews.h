#pragma once
// What the delays' faces add to a plain table view: the windows of the digital units, which show a time as its
// parameter reads it (a note value while its sync switch is on, else milliseconds), so that a tapped time shows on
// the face as soon as the effect has taken it; and the hint of the input mute.
//
// Threads: GUI thread. A window reads its parameter on every tick and redraws only when the time or its sync
// switch moved.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ui/ViewTable.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace MV::TAV::COMP {

// A window of a face: the label of that id shows the value text of the time parameter, which the sync switch turns
// into a note value.
struct TimeWindow {
    std::int32_t labelControl = 0;
    std::u16string_view parameter;
    std::u16string_view syncSwitch;
};

// What one window shows, kept so that it is written again only when the time or its switch moved.
class TimeWindowText {
public:
    void Show(ComponentUI& view, const TimeWindow& window);
    void Forget() { shown = false; }

private:
    bool shown = false;
    float time = 0.0f;
    float sync = 0.0f;
};

// A table view with windows (each entry of Windows a TimeWindow) and, with a mute control id, the hint on the
// input mute.
template <const ViewRow& Row, const auto& Windows, std::int32_t MuteControl = -1>
class DelayView : public TableView<Row> {
public:
    void BindControls() override {
        TableView<Row>::BindControls();
        if constexpr (MuteControl >= 0)
            if (MGL::Control* mute = this->GetControl(MuteControl)) mute->SetHintText(kInputMuteHint);
        for (std::size_t i = 0; i < std::size(Windows); ++i) {
            texts[i].Forget();
            texts[i].Show(*this, Windows[i]);
        }
    }

protected:
    void OnTimer(std::int32_t elapsed) override {
        TableView<Row>::OnTimer(elapsed);
        for (std::size_t i = 0; i < std::size(Windows); ++i)
            texts[i].Show(*this, Windows[i]);
    }

private:
    std::array<TimeWindowText, std::size(Windows)> texts{};
};

} // namespace MV::TAV::COMP
