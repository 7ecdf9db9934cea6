#pragma once
// What the cabinet units share: the adaptor of a switch the cabinet turns off by itself (the learn button, which pops
// out when the level is learnt), adaptors that address one channel or slot of a multi-channel cabinet, and the unit
// of a convolution cabinet, which the amplifiers before it listen to.

#include "components/amps/ChoiceViews.h"
#include "components/amps/cabinets/CabinetLinks.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/cabinets/ConvolutionCabBase.h"
#include "gp/text/Numbers.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace MV::TAV::COMP {

// "%+5.1fdB" of low + (high - low) x: the output volume of a cabinet whose volume spans low .. high dB.
template <int Low, int High>
void CabinetVolumeText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%+5.1fdB", static_cast<float>(Low) + static_cast<float>(High - Low) * normalised);
}

// "%+5.1fdB" of 30 x - 15: the cabinets' bass and treble.
void CabinetToneText(float normalised, std::u16string& out, const Component* owner);
// Pan: "L 40", "C", "R 100".
void CabinetPanText(float normalised, std::u16string& out, const Component* owner);

// A switch the DSP object may turn off by itself: the adaptor pushes the copy as usual and, on the thread that owns
// the object, takes over a state the object reports that differs from the one last pushed.
template <class T, class D, void (D::*Setter)(T), T (D::*Getter)() const>
class FollowingAdaptor final : public ValueAdaptor<T> {
public:
    float ToNormalized(T v) const override {
        if constexpr (std::is_same_v<T, bool>)
            return v ? 1.0f : 0.0f;
        else
            return v;
    }
    T FromNormalized(float n) const override {
        if constexpr (std::is_same_v<T, bool>)
            return RoundToInt(n) != 0;
        else
            return n;
    }
    T Get(DSP::EffectBase* data, bool modulated) const override {
        if (data != nullptr && !modulated) return (static_cast<const D&>(*data).*Getter)();
        return ValueAdaptor<T>::Get(data, modulated);
    }
    void Push(DSP::EffectBase& data) override {
        const T v = this->copy.load(std::memory_order_relaxed);
        pushed = v;
        (static_cast<D&>(data).*Setter)(v);
    }
    void Pull(DSP::EffectBase& data) override {
        const T v = (static_cast<const D&>(data).*Getter)();
        if (v == pushed) return;
        pushed = v;
        this->copy.store(v, std::memory_order_relaxed);
    }
    bool ReadsData() const override { return true; }

private:
    T pushed{}; // the owner thread's: what the object was last given
};

// The normalisation of the cabinets' per-slot values: integers over minimum .. maximum like every integer
// parameter, switches as 0 and 1, levels as they are.
template <class T>
class SlotRangeAdaptor : public ValueAdaptor<T> {
public:
    float ToNormalized(T v) const override {
        if constexpr (std::is_same_v<T, std::int32_t>)
            return LinearValueConverter<std::int32_t>(minimum, maximum).ToNormalized(v);
        else if constexpr (std::is_same_v<T, bool>)
            return v ? 1.0f : 0.0f;
        else
            return v;
    }
    T FromNormalized(float n) const override {
        if constexpr (std::is_same_v<T, std::int32_t>)
            return LinearValueConverter<std::int32_t>(minimum, maximum).FromNormalized(n);
        else if constexpr (std::is_same_v<T, bool>)
            return RoundToInt(n) != 0;
        else
            return n;
    }

protected:
    int minimum = 0;
    int maximum = 1;
};

// A setter of one channel (or slot) of a multi-channel DSP object: setter(index, value).
template <class T, class D>
class IndexedAdaptor final : public SlotRangeAdaptor<T> {
public:
    using Setter = void (D::*)(int, T);
    // Before the parameter is created.
    void Bind(Setter s, int i, int low = 0, int high = 1) {
        setter = s;
        index.store(i, std::memory_order_relaxed);
        this->minimum = low;
        this->maximum = high;
    }

    void Push(DSP::EffectBase& data) override {
        const int i = index.load(std::memory_order_relaxed);
        if (setter != nullptr && i >= 0) (static_cast<D&>(data).*setter)(i, this->copy.load(std::memory_order_relaxed));
    }

private:
    Setter setter = nullptr;
    std::atomic<int> index{-1};
    int minimum = 0;
    int maximum = 1;
};

// The output levels a cabinet's meters show: the audio thread holds each block's peaks, the meters' thread takes the
// highest level of a channel (0 left, 1 right) since its last look, which resets it.
class HeldPeaks {
public:
    void Hold(float left, float right) {
        Raise(levels[0], left);
        Raise(levels[1], right);
    }
    [[nodiscard]] float Take(int channel) {
        if (channel < 0 || channel > 1) return 0.0f;
        return levels[static_cast<std::size_t>(channel)].exchange(0.0f, std::memory_order_relaxed);
    }

private:
    static void Raise(std::atomic<float>& held, float level) {
        float now = held.load(std::memory_order_relaxed);
        while (level > now && !held.compare_exchange_weak(now, level, std::memory_order_relaxed)) {
        }
    }
    std::array<std::atomic<float>, 2> levels{};
};

// A convolution cabinet's unit: "Learn Volume", then the type's rows, the first of which is "Master Volume" (read
// back, since learning moves it). The amplifiers before the cabinet are its listeners (CabinetLinks.h).
template <class D, const auto& Rows>
class ConvolutionCabinetAudio : public ComponentAudio<D>, public CabinetMeterSource {
public:
    using LearnAdaptor = FollowingAdaptor<bool, DSP::ConvolutionCabBase, &DSP::ConvolutionCabBase::learnVolume,
                                          &DSP::ConvolutionCabBase::getLearnVolumeButton>;

    [[nodiscard]] int GetChainRole() const override { return kCabinetRole; }
    ComponentAudioBase::ControlFunction GetControlFunction() const override { return &ConvolutionControl; }
    [[nodiscard]] float TakePeak(int channel) override { return peaks.Take(channel); }

protected:
    // A button: neither stored nor automated.
    void AddLearnButton() {
        BoolParameter* learn = this->AddBoolParameter(&learnAdaptor, u"Learn Volume", u"LL", OnOffText, false, false);
        learn->SetFlags(ParameterFlag::kTwoState);
        learn->ClearFlags(ParameterFlag::kStored | ParameterFlag::kAutomatable);
        learn->SeedDefault(false);
    }
    void AddRows() { rows.CreateAll(*this); }
    void SetRowDefaults() { rows.SetDefaults(*this); }

private:
    // The block's control step, then the peaks of the block before it for the meters.
    static void ConvolutionControl(ComponentAudioBase& unit) {
        auto& self = static_cast<ConvolutionCabinetAudio&>(unit);
        self.data.ProcessControl();
        const DSP::ConvolutionCabBase::PeakLevels p = self.data.TakePeakLevels();
        self.peaks.Hold(p.left, p.right);
    }

    HeldPeaks peaks;
    LearnAdaptor learnAdaptor;
    ParameterTableAdaptors<MonoTarget<D>, D, std::size(Rows)> rows{Rows};
};

// The front class of a convolution cabinet: it opens in its big view, is always stereo capable and switches stereo
// through its own "st" parameter.
template <const ComponentTypeRow& Row, class Audio>
class ConvolutionCabinetComponent : public TypedComponent<Row, Audio, CabinetLinked<Component>> {
public:
    ConvolutionCabinetComponent() {
        this->SetInitialViewMode(ViewMode::Big);
        this->KeepViewModeAsStored();
    }
    [[nodiscard]] bool IsStereoCapable() const override { return true; }
    void SetStereo(bool on) override {
        if (ComponentAudioBase* unit = this->GetAudio())
            if (ParameterBase* p = unit->FindParameterById(u"st")) p->SetValueBool(on);
    }
};

} // namespace MV::TAV::COMP
