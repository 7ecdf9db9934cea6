#pragma once
// Value texts of the modulation and pitch effects: rates told in hertz or, at the host's tempo, as the note value
// they come nearest to; rotations, blends, pans and levels. A rate text that depends on a sync switch reads that
// switch from the component it is asked for; asked for a bare value, it tells the free rate.

#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"

#include <string>
#include <string_view>

namespace MV::TAV::COMP {

// True when the owner has a parameter of that short id and it is on.
[[nodiscard]] bool IsSwitchOn(const Component* owner, std::u16string_view shortId);

// The note value ("1/4", "1/8.", "1/8T") nearest to the rate of pitch c, in semitones with 8.1758 Hz at 0.
void NoteValueText(float pitch, std::u16string& out);

// (x - 0.5) x 360 degrees: "+90 deg".
void RotationText(float normalised, std::u16string& out, const Component* owner);
// " 75 % Dry /  25 % Wet".
void DryWetText(float normalised, std::u16string& out, const Component* owner);
// "Center" at 0.5, the named end at 0 and 1, else the distance from the centre in percent and the side: " 50 Left".
void PanText(float normalised, std::u16string& out, const Component* owner);
void BalanceText(float normalised, std::u16string& out, const Component* owner);
// 20 log10 of the gain in one decimal, "-Inf dB" below -100 dB: "-6.0 dB".
void LevelText(float gain, std::u16string& out);

// The rate of an LFO as its effect tells it: in hertz, or as a note value while the owner's sync switch (short id
// SyncId) is on. The curve and note range are the effect's own; they are read from a reference object, since they
// are the same for every instance and never change.
template <class D, const auto& SyncId>
void EffectRateText(float normalised, std::u16string& out, const Component* owner) {
    static const D reference;
    reference.GetRateText(normalised, IsSwitchOn(owner, SyncId), out);
}

} // namespace MV::TAV::COMP
