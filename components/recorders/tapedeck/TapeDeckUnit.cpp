/*
 * Turns knob values into the decks' display texts, finds the deck engine behind a component and
 * stamps the two loop-point parameters.
 */
#include "components/recorders/tapedeck/TapeDeckUnit.h"

#include "components/framework/Component.h"
#include "dsp/base/GainTable.h"
#include "gp/text/Numbers.h"

#include <cmath>

namespace MV::TAV::COMP {

namespace {
// Equals -100 dB; anything lower reads as -Inf, which also keeps zero away from the logarithm.
constexpr float kSilentGain = 0.00001f;
}

const MEDIA::TapeDeckBase* FindDeck(const Component* owner) {
    const ComponentAudioBase* unit = owner ? owner->GetAudio() : nullptr;
    // The cast gives null for a unit whose data is no deck, and the position text then shows
    // dashes.
    return unit ? dynamic_cast<const MEDIA::TapeDeckBase*>(&unit->GetEmbeddedData()) : nullptr;
}

void StampLoopHere(ComponentAudioBase& unit) {
    const auto& s = kLoopHereStamp;
    // Packs the parts as two decimal digits each, so every part must stay below 100: {5, 10, 8, 5,
    // 7} becomes 510080507.
    const std::int32_t stamp = s[0] * 100000000 + s[1] * 1000000 + s[2] * 10000 + s[3] * 100 + s[4];
    for (const char16_t* id : {u"lsh", u"leh"})
        if (ParameterBase* p = unit.FindParameterById(id)) p->SetVersionStamp(stamp);
}

void DeckVolumeText(float value, std::u16string& out, const Component*) {
    const float gain = DSP::FaderGain(value);
    if (gain < kSilentGain) {
        out = u"-Inf dB";
        return;
    }
    out = GP::FormatWideValue(u"%+5.1fdB", 20.0f * std::log10(gain));
}

void DeckPositionText(float value, std::u16string& out, const Component* owner) {
    const MEDIA::TapeDeckBase* deck = FindDeck(owner);
    out = deck ? deck->FormatFraction(value) : u"--:--.-";
}

void DeckLoopText(float value, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%2.2f", value * 9.0f + 1.0f);
}

} // namespace MV::TAV::COMP
