#pragma once
// The value texts of the delays. A time or a rate driven by a tempo-sync timer reads as a note value while its sync
// switch is on, else in the timer's own unit. Such a text is formatted by a model of the effect set to the owner's
// switch, because the live object belongs to the audio thread while a chain runs; without an owner it stays as it
// was.

#include "components/framework/Parameter.h"

#include <string>

namespace MV::TAV::COMP {

inline constexpr char16_t kSignedHundredthsFormat[] = u"%+1.2f";

// Twin Delay: the main times follow "Sync Main-Delays", the pre-delays "Sync Pre-Delays".
void DualDelayTimeLeftText(float normalised, std::u16string& out, const Component* owner);
void DualDelayTimeRightText(float normalised, std::u16string& out, const Component* owner);
void DualDelayPreDelayLeftText(float normalised, std::u16string& out, const Component* owner);
void DualDelayPreDelayRightText(float normalised, std::u16string& out, const Component* owner);

// Quad Delay: the delay time, the two tone corners and the modulation rate.
void QuadDelayTimeText(float normalised, std::u16string& out, const Component* owner);
void QuadDelayTrebleText(float normalised, std::u16string& out, const Component* owner);
void QuadDelayBassText(float normalised, std::u16string& out, const Component* owner);
void QuadDelayModRateText(float normalised, std::u16string& out, const Component* owner);

// "%3.0f %% Dry / %3.0f %% Wet".
void DelayMixText(float normalised, std::u16string& out, const Component* owner);

// PsycheDelay: the delay time, the detune in cents, the pitch in semitones and the stereo side's time ratio.
void PsycheDelayTimeText(float normalised, std::u16string& out, const Component* owner);
void PsycheDelayDetuneText(float normalised, std::u16string& out, const Component* owner);
void PsycheDelayPitchText(float normalised, std::u16string& out, const Component* owner);
void PsycheDelayStereoTimeText(float normalised, std::u16string& out, const Component* owner);

// Grain Delay: the grain size follows "Sync".
void GrainDelaySizeText(float normalised, std::u16string& out, const Component* owner);

// Tape Echo: the head a selector position picks, and the tape speed on the ten scale or as a note value.
void SpaceTapeHeadText(float normalised, std::u16string& out, const Component* owner);
void SpaceTapeSpeedText(float normalised, std::u16string& out, const Component* owner);

// Delay Man: the delay and the two modulation rates.
void DelayManTimeText(float normalised, std::u16string& out, const Component* owner);
void DelayManChorusRateText(float normalised, std::u16string& out, const Component* owner);
void DelayManVibratoRateText(float normalised, std::u16string& out, const Component* owner);

} // namespace MV::TAV::COMP
