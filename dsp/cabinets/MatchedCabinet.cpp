/*
 * Mixes the responses of two microphones on one cabinet into a single impulse that both channels
 * share. The setters publish their values through atomics and request a render only when a value
 * has changed; RenderImpulse picks the values up on the worker.
 */
#include "dsp/cabinets/MatchedCabinet.h"

#include "dsp/base/GainTable.h"

#include <algorithm>

namespace MV::DSP {

namespace {

constexpr float kMatchedMinimumDb = -21.0f;
constexpr float kMatchedMaximumDb = 9.0f;

} // namespace

MatchedCabinet::MatchedCabinet()
    : ConvolutionCabBase(kMatchedMinimumDb, kMatchedMaximumDb) {}

bool MatchedCabinet::DoInit() {
    const bool ok = ConvolutionCabBase::DoInit();
    cabinet.store(nullptr);
    crossfader.store(0.5f);
    return ok;
}

void MatchedCabinet::setParamCrossfader(float x) {
    // The comparison is written so that NaN ends at 0, like a negative value.
    x = x >= 0.0f ? std::min(x, 1.0f) : 0.0f;
    if (crossfader.exchange(x) != x) RequestImpulseRender();
}

void MatchedCabinet::setParamCabinet(int number) {
    const Cabinets::MatchedCabinetRecord* chosen = &Cabinets::FindMatchedCabinet(number);
    // Records are compared and kept by address. The new one is stored before the request, so the
    // worker finds it when it wakes.
    if (cabinet.exchange(chosen) == chosen) return;
    RequestImpulseRender();
    SelectAmpSettings(chosen->cabinet, &CabinetResponse(chosen->cabinet));
}

int MatchedCabinet::CabinetNumber() const {
    const Cabinets::MatchedCabinetRecord* c = cabinet.load(std::memory_order_acquire);
    return c != nullptr ? c->number : -1;
}

void MatchedCabinet::RenderImpulse(ImpulseResponse& impulse, float sampleRate) {
    impulse.stereo = false;
    const Cabinets::MatchedCabinetRecord* c = cabinet.load(std::memory_order_acquire);
    // Until a cabinet is chosen, one zero sample gives a silent impulse that is not empty.
    if (c == nullptr) {
        impulse.left.assign(1, 0.0f);
        impulse.right.assign(1, 0.0f);
        return;
    }
    const int length = Cabinets::ResponseFrames(sampleRate);
    // Both placements depend on cabinet and rate alone, so a crossfader move repeats just the mix
    // below.
    if (c != cachedCabinet || sampleRate != cachedRate) {
        responseA.assign(static_cast<std::size_t>(length), 0.0f);
        responseB.assign(static_cast<std::size_t>(length), 0.0f);
        Cabinets::RenderPlacement(c->cabinet, c->microphoneA, sampleRate, responseA.data(), length);
        Cabinets::RenderPlacement(c->cabinet, c->microphoneB, sampleRate, responseB.data(), length);
        cachedCabinet = c;
        cachedRate = sampleRate;
    }
    const float g = DbGain(c->gainDb);
    const float x = crossfader.load(std::memory_order_acquire);
    impulse.left.resize(static_cast<std::size_t>(length));
    // At x = 0.25 the result is 0.75 of A plus 0.25 of B, times g.
    for (int k = 0; k < length; ++k)
        impulse.left[static_cast<std::size_t>(k)] =
            g * (1.0f - x) * responseA[static_cast<std::size_t>(k)] + g * x * responseB[static_cast<std::size_t>(k)];
    impulse.right = impulse.left;
}

} // namespace MV::DSP
