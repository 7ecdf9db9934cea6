/*
 * Keeps a lifecycle and an on/off state and calls the Do hooks at their transitions; Prepare runs
 * DoSetup only for a changed rate or block size, but DoReset each time.
 */
#include "dsp/base/EffectBase.h"

namespace MV::DSP {

bool EffectBase::Initialize() {
    if (lifecycle != Lifecycle::None) return false;
    lifecycle = Lifecycle::Initialised;
    blockSize = 1;
    sampleRate = 1.0f;
    onOff = OnOff::Off;
    const bool ok = DoInit();
    // Called directly because SwitchOff does nothing when the state is already Off. It runs even
    // if DoInit failed, and another Initialize then needs Release first.
    DoSwitchOff(false);
    return ok;
}

void EffectBase::Prepare(float rate, int frames) {
    lifecycle = Lifecycle::Prepared;
    // Written as a negated equality so that a NaN rate counts as changed.
    if (!(rate == sampleRate) || frames != blockSize) {
        sampleRate = rate;
        blockSize = frames;
        DoSetup();
    }
    DoReset();
}

void EffectBase::SwitchOn(bool smooth) {
    if (onOff == OnOff::On) return;
    onOff = OnOff::On;
    DoSwitchOn(smooth);
}

void EffectBase::SwitchOff(bool smooth) {
    switch (onOff) {
    case OnOff::On:
        onOff = smooth ? OnOff::FadingOut : OnOff::Off;
        DoSwitchOff(smooth);
        break;
    case OnOff::FadingOut:
        // A second smooth request lets the running fade continue; a hard one ends it at once.
        if (!smooth) {
            onOff = OnOff::Off;
            DoSwitchOff(false);
        }
        break;
    case OnOff::Off:
        break;
    }
}

void EffectBase::Release() {
    if (lifecycle == Lifecycle::None) return;
    lifecycle = Lifecycle::None;
    DoRelease();
}

} // namespace MV::DSP
