#pragma once
// The tab header over the presets of the current bank: the bank's number and name on the left, the sound menu on the
// right and a line under them. The header only shows; the bank page fills it and runs the menu's entries.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Controls/SubFormControl.h"

#include <cstdint>
#include <functional>
#include <string>

namespace MV::MGL {
class ButtonMenuControl;
class LabelControl;
} // namespace MV::MGL

namespace MV::TAV::GUI {

class ReiterControl final : public MGL::SubFormControl, public MGL::ControlListener {
public:
    static constexpr const char* kClassName = "TavReiterControl";
    static constexpr std::uint32_t kFormId = 89;
    enum ControlId : std::int32_t { kSoundMenu = 3, kBankNumberLabel = 6, kBankNameLabel = 7, kSeparator = 12 };

    ReiterControl();

    // An entry of the sound menu was chosen: its index, separators counted.
    std::function<void(std::int32_t index)> soundMenuChosen;

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    [[nodiscard]] std::int32_t GetBankNameLabelId() const { return kBankNameLabel; }
    [[nodiscard]] std::int32_t GetBankNumberLabelId() const { return kBankNumberLabel; }
    // The controls of the embedded form; null before it is loaded.
    [[nodiscard]] MGL::LabelControl* GetLabel(std::int32_t id) const;
    [[nodiscard]] MGL::ButtonMenuControl* GetSoundMenu() const;
    // The bank's number and name, redrawn when they changed.
    void ShowBank(const std::u16string& number, const std::u16string& name);
};

} // namespace MV::TAV::GUI
