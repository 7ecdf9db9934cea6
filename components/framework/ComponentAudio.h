#pragma once
// The per-type audio units. ComponentAudio embeds the type's DSP object and supplies the unit's lifecycle around
// it; ComponentAudioStereo holds two mono objects in an EffectBaseStereo and adds the "Stereo" switch; EffectAudio
// and EffectAudioStereo build a unit's parameters from its parameter table, so that a type's unit is one line.
//
// The DSP object never moves: the chain calls the unit, and the unit's callbacks reach the object in place.

#include "components/framework/ParameterTable.h"

#include <algorithm>
#include <cstring>

namespace MV::TAV::COMP {

template <class DSPObject>
class ComponentAudio : public ComponentAudioBase {
public:
    using Data = DSPObject;

    bool Activate() override {
        (void)ComponentAudioBase::Activate();
        return data.Initialize();
    }
    void Deactivate() override {
        data.Release();
        ComponentAudioBase::Deactivate();
    }
    void SetupData(float sampleRate, int blockSize) override { PrepareNow(sampleRate, blockSize); }
    DSP::EffectBase& GetEmbeddedData() override { return data; }
    ProcessFunction GetProcessFunction() const override { return &ProcessPlain; }
    ControlFunction GetControlFunction() const override {
        if constexpr (DSP::ControlsNothing<Data>)
            return nullptr;
        else
            return &ControlPlain;
    }

    // The object itself. Only the audio thread, or the writer while no chain runs, may touch it.
    [[nodiscard]] Data& GetData() { return data; }

protected:
    // The plain process step does nothing while the object is off.
    [[nodiscard]] bool CanRest() const override { return GetProcessFunction() == &ProcessPlain; }

    // The object processes the unit's first channel pair in place while it is not off.
    static void ProcessPlain(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                             const AudioBufferSet&) {
        auto& self = static_cast<ComponentAudio&>(unit);
        if (channels < 2 || self.data.IsOff()) return;
        (void)self.data.Process(io, io, frames);
    }
    static void ControlPlain(ComponentAudioBase& unit) { static_cast<ComponentAudio&>(unit).data.ProcessControl(); }

    Data data;
};

// Two mono objects of D; the second one runs while "Stereo" is on and fades in and out over 20 ms.
template <class D>
class ComponentAudioStereo : public ComponentAudio<DSP::EffectBaseStereo<D>> {
    using Base = ComponentAudio<DSP::EffectBaseStereo<D>>;

public:
    static constexpr int kScratchBuffers = 4;

    // Switches the wrapper's second object; a value equal to the wrapper's own does nothing.
    class ComponentStereoAdaptor final : public ValueAdaptor<bool> {
    public:
        float ToNormalized(bool v) const override { return v ? 1.0f : 0.0f; }
        bool FromNormalized(float n) const override { return RoundToInt(n) != 0; }
        void Push(DSP::EffectBase& data) override {
            auto& wrapper = static_cast<DSP::EffectBaseStereo<D>&>(data);
            const bool on = copy.load(std::memory_order_relaxed);
            if (wrapper.IsStereo() != on) wrapper.SetStereo(on);
        }
    };

    void CreateParameters() override {
        ComponentAudioBase::CreateParameters();
        BoolParameter* stereo = this->AddBoolParameter(&stereoAdaptor, u"Stereo", u"CASSt", OnOffText, true, false);
        stereo->ClearFlags(ParameterFlag::kInitial);
        stereo->SetFlags(ParameterFlag::kTwoState);
    }
    bool IsStereo() const override { return true; }
    int GetScratchBufferCount() const override { return kScratchBuffers; }
    ComponentAudioBase::ProcessFunction GetProcessFunction() const override { return &ProcessStereo; }

protected:
    [[nodiscard]] bool CanRest() const override { return GetProcessFunction() == &ProcessStereo; }

private:
    // Mono: an object that processes in place (DSP::ProcessesInPlace) takes L and R themselves while the right object
    // is off. Otherwise the first pair of scratch buffers takes L and R, and the left object's result goes back to L
    // and R; the second pair is filled only while the right object still runs (fading out after a switch to mono),
    // since nothing else reads it. Stereo: the left object takes L on both its inputs and the right object R, and each
    // output is the mean of its object's two outputs.
    static void ProcessStereo(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                              const AudioBufferSet& scratch) {
        auto& self = static_cast<ComponentAudioStereo&>(unit);
        auto& wrapper = self.data;
        if (wrapper.IsOff() || channels < 2 || scratch.buffers.size() < kScratchBuffers) return;
        // The usual case, mono with the right object at rest, costs its tests and the left object's call alone: the
        // left object on L and R, as the wrapper runs it while its second object is off.
        if constexpr (DSP::ProcessesInPlace<D>) {
            if (!wrapper.IsStereo() && wrapper.Second().IsOff()) {
                (void)wrapper.First().Process(io, io, frames);
                return;
            }
        }
        ProcessThroughScratch(wrapper, io, frames, scratch);
    }

    // Out of line, so that the usual case above saves no registers for the copies.
    [[gnu::noinline]] static void ProcessThroughScratch(DSP::EffectBaseStereo<D>& wrapper, float* const* io, int frames,
                                                        const AudioBufferSet& scratch) {
        float* left = io[0];
        float* right = io[1];
        float* const s[kScratchBuffers] = {scratch.buffers[0], scratch.buffers[1], scratch.buffers[2],
                                           scratch.buffers[3]};
        const std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(float);
        if (!wrapper.IsStereo()) {
            std::memcpy(s[0], left, bytes);
            std::memcpy(s[1], right, bytes);
            if (!wrapper.Second().IsOff()) {
                std::memcpy(s[2], left, bytes);
                std::memcpy(s[3], right, bytes);
            }
            wrapper.Process(s, s, frames);
            std::memcpy(left, s[0], bytes);
            std::memcpy(right, s[1], bytes);
            return;
        }
        std::memcpy(s[0], left, bytes);
        std::memcpy(s[1], left, bytes);
        std::memcpy(s[2], right, bytes);
        std::memcpy(s[3], right, bytes);
        wrapper.Process(s, s, frames);
        for (int n = 0; n < frames; ++n) {
            left[n] = 0.5f * (s[0][n] + s[1][n]);
            right[n] = 0.5f * (s[2][n] + s[3][n]);
        }
    }

    ComponentStereoAdaptor stereoAdaptor;
};

// A plain effect unit made from its parameter table.
template <class D, const auto& Rows>
class EffectAudio : public ComponentAudio<D> {
public:
    void CreateParameters() override {
        ComponentAudioBase::CreateParameters();
        adaptors.CreateAll(*this);
    }
    void SetDefaults() override { adaptors.SetDefaults(*this); }

private:
    ParameterTableAdaptors<MonoTarget<D>, D, std::size(Rows)> adaptors{Rows};
};

// A stereo-capable effect unit made from its parameter table: "On/Off", "Stereo", then the rows.
template <class D, const auto& Rows>
class EffectAudioStereo : public ComponentAudioStereo<D> {
public:
    void CreateParameters() override {
        ComponentAudioStereo<D>::CreateParameters();
        adaptors.CreateAll(*this);
    }
    void SetDefaults() override { adaptors.SetDefaults(*this); }

private:
    ParameterTableAdaptors<StereoTarget<D>, D, std::size(Rows)> adaptors{Rows};
};

} // namespace MV::TAV::COMP
