#pragma once
// Value texts of the filters and wahs: blends between filter shapes, envelope times, and the wah's dry level.

#include "components/framework/Component.h"

#include <string>

namespace MV::TAV::COMP {

// Low-pass to band-pass over the first half of the travel, band-pass to high-pass over the second:
// "100% LPF /   0% BPF"; the centre already reads band-pass to high-pass.
void ModeBlendText(float normalised, std::u16string& out, const Component* owner);
// " 50% 2 Pole /  50% 4 Pole".
void PoleBlendText(float normalised, std::u16string& out, const Component* owner);
// The envelope's attack, the period of note 23.532 - 48 x over 2 pi (5 to 80 ms), and its release, 50 to 800 ms.
void FilterAttackText(float normalised, std::u16string& out, const Component* owner);
void FilterReleaseText(float normalised, std::u16string& out, const Component* owner);
// The dry level of 60 x - 60 dB, lifted so that the bottom of the travel is silent: "-Inf dB" .. " +0.0dB".
void WahDryText(float normalised, std::u16string& out, const Component* owner);

} // namespace MV::TAV::COMP
