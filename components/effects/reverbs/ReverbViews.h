#pragma once
// What the reverbs' views add to a plain table view: the hint of the input mute, which stops the dry signal from
// feeding the tail while the tail rings on, and the readout that names the program a program knob has chosen.
//
// Threads: GUI thread.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/Component.h"
#include "components/framework/ui/ViewTable.h"

#include <cstdint>
#include <string>

namespace MV::TAV::COMP {

inline constexpr std::int32_t kInputMuteControl = 117;

template <const ViewRow& Row>
class InputMuteView : public TableView<Row> {
public:
    void BindControls() override {
        TableView<Row>::BindControls();
        if (MGL::Control* mute = this->GetControl(kInputMuteControl)) mute->SetHintText(kInputMuteHint);
    }
};

// Label ReadoutId shows the value text of the parameter named Program, written again only when it changes.
template <const ViewRow& Row, std::int32_t ReadoutId, const char16_t* Program>
class ProgramReadoutView : public TableView<Row> {
public:
    static constexpr std::int32_t kReadoutControl = ReadoutId;

    void BindControls() override {
        TableView<Row>::BindControls();
        RefreshReadout();
    }
    void OnTimer(std::int32_t elapsed) override {
        TableView<Row>::OnTimer(elapsed);
        RefreshReadout();
    }

private:
    void RefreshReadout() {
        const Component* component = this->GetComponent();
        const ComponentAudioBase* unit = component != nullptr ? component->GetAudio() : nullptr;
        const ParameterBase* program = unit != nullptr ? unit->FindParameterByName(Program) : nullptr;
        if (program == nullptr) return;
        std::u16string text = program->GetValueText();
        if (text == shown) return;
        this->SetControlText(ReadoutId, text);
        shown = std::move(text);
    }

    std::u16string shown;
};

} // namespace MV::TAV::COMP
