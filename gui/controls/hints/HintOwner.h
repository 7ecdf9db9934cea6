#pragma once
// A control that offers a tooltip. The editor's form manager shows, refreshes and hides the one tooltip from its
// timer; a control takes part through HintBase<T>, which finds the form manager through its form's host.

#include <string>

namespace MV::MGL {
class Control;
}

namespace MV::TAV::GUI {

class HintOwner {
public:
    HintOwner() = default;
    HintOwner(const HintOwner&) = delete;
    HintOwner& operator=(const HintOwner&) = delete;
    virtual ~HintOwner() = default;

    // The text to show now; false when there is none.
    virtual bool GetHintText(std::u16string& /*text*/) const { return false; }
    [[nodiscard]] virtual bool HasHint() const { return false; }
    [[nodiscard]] virtual MGL::Control* GetControl() = 0;

    [[nodiscard]] bool IsHintEnabled() const { return hintEnabled; }
    void SetHintEnabled(bool on) { hintEnabled = on; }

private:
    bool hintEnabled = true;
};

} // namespace MV::TAV::GUI
