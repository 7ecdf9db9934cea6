/*
 * Turns the knob positions of the two compressors into display text and registers the six dynamics
 * effects. Each text function works from the position alone and ignores the owner.
 */
#include "components/effects/dynamics/Dynamics.h"

#include "components/effects/dynamics/CompPedal.h"
#include "components/effects/dynamics/Gates.h"
#include "components/effects/dynamics/Limiter.h"
#include "components/effects/dynamics/TubeCompressor.h"
#include "components/effects/dynamics/VolumePedal.h"
#include "rack/registry/ComponentsDatabase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MV::TAV::COMP {

void CompPedalVolumeText(float normalised, std::u16string& out, const Component*) {
    const float gain = 2.0f * normalised;
    // The negated test also sends NaN to the "-Inf" text and keeps zero away from log10; 0.00001
    // is -100 dB.
    if (!(gain >= 0.00001f)) {
        out = u"-Inf dB";
        return;
    }
    out = GP::FormatWideValue(kSignedDecibelFormat, 20.0f * std::log10(gain));
}

// Turning the knob up lowers the note and so lengthens the time: 0 gives about 106 Hz, which is
// 1.5 ms.
void CompPedalAttackText(float normalised, std::u16string& out, const Component*) {
    const float hz = DSP::NoteHz(44.3756f - 72.7068f * normalised);
    out = GP::FormatWideValue(u"%5.1fms", 1000.0f / (2.0f * std::numbers::pi_v<float> * hz));
}

// Starts at the note where the attack range ends, 44.3756 - 72.7068 = -28.3312, so 0 reads 0.1 s.
void CompPedalReleaseText(float normalised, std::u16string& out, const Component*) {
    const float hz = DSP::NoteHz(-28.3312f - 91.726204f * normalised);
    out = GP::FormatWideValue(u"%5.2fs", 1.0f / (2.0f * std::numbers::pi_v<float> * hz));
}

// Position 0.675 gives 20.25 and reads "20 : 1"; below 1/30 the floor holds it at "1 : 1".
void TubeCompressorRatioText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%d : 1", std::max(1.0f, 30.0f * normalised));
}

void RegisterDynamics(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<VolumePedal>());
    registry.RegisterDescriptor(MakeDescriptor<Limiter>());
    registry.RegisterDescriptor(MakeDescriptor<NoiseGate>());
    registry.RegisterDescriptor(MakeDescriptor<NoiseReduction>());
    registry.RegisterDescriptor(MakeDescriptor<CompPedal>());
    registry.RegisterDescriptor(MakeDescriptor<TubeCompressor>());
}

} // namespace MV::TAV::COMP
