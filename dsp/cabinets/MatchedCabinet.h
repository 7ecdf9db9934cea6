#pragma once
// One cabinet matched to an amplifier, heard through two microphones with a crossfader between them; mono.

#include "dsp/cabinets/CabinetSetups.h"
#include "dsp/cabinets/ConvolutionCabBase.h"

#include <atomic>

namespace MV::DSP {

class MatchedCabinet : public ConvolutionCabBase {
public:
    MatchedCabinet();

    void setParamCrossfader(float x);
    void setParamCabinet(int number);
    int CabinetNumber() const;

protected:
    bool DoInit() override;
    void RenderImpulse(ImpulseResponse& impulse, float sampleRate) override;

private:
    std::atomic<float> crossfader{0.5f};
    std::atomic<const Cabinets::MatchedCabinetRecord*> cabinet{nullptr};

    // Worker thread only: both microphones rendered at the current rate.
    const Cabinets::MatchedCabinetRecord* cachedCabinet = nullptr;
    float cachedRate = 0.0f;
    std::vector<float> responseA, responseB;
};

} // namespace MV::DSP
