#pragma once
// The stretch layers of the tape deck's player. TimeStretcher keeps the switch and the two factors (a stretch of 2
// plays twice as long, a pitch of 2 an octave higher) and reads straight through while they do nothing;
// SoundTouchTS runs the stretcher for it. Both run on the read-ahead worker; the factors are set from the GUI.

#include "dsp/base/AudioBlock.h"
#include "media/stream/AudioStream.h"
#include "media/tapedeck/SoundTouchStretcher.h"

#include <atomic>
#include <cmath>
#include <optional>

namespace MV::MEDIA {

template <class L>
class TimeStretcher : public L {
public:
    void SetStretchEnabled(bool on) noexcept { enabled_.store(on, std::memory_order_relaxed); }
    [[nodiscard]] bool IsStretchEnabled() const noexcept { return enabled_.load(std::memory_order_relaxed); }
    // Factors are positive; others are ignored.
    void SetStretch(float factor) noexcept {
        if (factor > 0.0f) stretch_.store(factor, std::memory_order_relaxed);
    }
    void SetPitch(float factor) noexcept {
        if (factor > 0.0f) pitch_.store(factor, std::memory_order_relaxed);
    }
    [[nodiscard]] float GetStretch() const noexcept { return stretch_.load(std::memory_order_relaxed); }
    [[nodiscard]] float GetPitch() const noexcept { return pitch_.load(std::memory_order_relaxed); }
    // The stretch that playback applies now: 1 while stretching is off.
    [[nodiscard]] float GetEffectiveStretch() const noexcept { return IsStretchEnabled() ? GetStretch() : 1.0f; }

    // The converter's format, its length scaled by the stretch in force. A copy: any thread may ask.
    [[nodiscard]] AudioStreamFormat GetPresentedFormat() const {
        AudioStreamFormat presented = L::GetPresentedFormat();
        presented.length =
            static_cast<std::int64_t>(std::llround(static_cast<double>(presented.length) * GetEffectiveStretch()));
        return presented;
    }

    // The same length alone, for any thread.
    [[nodiscard]] std::int64_t GetStretchedLength() const {
        return std::llround(static_cast<double>(this->GetPresentedLength()) * GetEffectiveStretch());
    }

protected:
    [[nodiscard]] bool Bypassed() const noexcept {
        return !IsStretchEnabled() || (GetStretch() == 1.0f && GetPitch() == 1.0f);
    }

private:
    std::atomic<bool> enabled_{false};
    std::atomic<float> stretch_{1.0f};
    std::atomic<float> pitch_{1.0f};
};

template <class L>
class SoundTouchTS : public TimeStretcher<L> {
public:
    [[nodiscard]] bool Open(int tracks) {
        if (!L::Open(tracks)) return false;
        // A rate the stretcher does not take leaves the track unstretched.
        kitReady_ = kit_.Create(L::GetPresentedFormat().sampleRate);
        fedFactors_.reset();
        return true;
    }
    void CloseStretcher() { kitReady_ = false; }

    // Worker, under the path's lock: the source jumped; nothing fed before is heard.
    void ResetAfterJump() {
        kit_.Reset();
        endAt_ = -1;
        this->ResetConversion();
    }

    int Read(DSP::AudioBlock& block) {
        if (!kitReady_ || this->Bypassed()) {
            if (wasStretching_) ResetAfterJump(); // the kit would replay old input when switched on again
            wasStretching_ = false;
            return L::Read(block);
        }
        wasStretching_ = true;
        const int rate = L::GetPresentedFormat().sampleRate;
        if (rate != kit_.GetSampleRate()) kit_.SetSampleRate(rate);
        const std::pair<float, float> factors{this->GetStretch(), this->GetPitch()};
        if (fedFactors_ != factors) {
            kit_.SetFactors(factors.first, factors.second);
            fedFactors_ = factors;
        }
        std::optional<std::int32_t> firstPosition;
        // Stamps carry frames of the file; its length is the looper's (the converter presents it at its own rate).
        const std::int64_t sourceLength = this->GetSourceLength();
        int real = 0;
        kit_.Produce(block, [&](DSP::AudioBlock& input) {
            const std::int64_t fedBefore = kit_.GetFedFrames();
            real += L::Read(input);
            const DSP::PositionStamps& stamps = static_cast<const DSP::ConstAudioBlock&>(input).Stamps();
            // Until the kit has played it out, the source's end is not this output's place.
            if (stamps.Count() > 0 && !firstPosition && stamps[0].position < sourceLength)
                firstPosition = stamps[0].position;
            for (int i = 0; i < stamps.Count() && endAt_ < 0; ++i)
                if (stamps[i].position >= sourceLength)
                    endAt_ = std::llround(static_cast<double>(fedBefore + stamps[i].offset) * kit_.GetStretch());
        });
        // Stamps: where the source stood when this output was fed, and the end once its last frames are out.
        block.Stamps().Clear();
        if (firstPosition) (void)block.Stamps().Add(*firstPosition, 0);
        const std::int64_t before = kit_.GetProducedFrames() - block.Length();
        if (endAt_ >= 0 && endAt_ < before + block.Length())
            (void)block.Stamps().Add(static_cast<std::int32_t>(sourceLength),
                                     static_cast<std::int32_t>(std::max<std::int64_t>(endAt_ - before, 0)));
        return real > 0 ? block.Length() : 0;
    }

private:
    SoundTouchStretcher kit_;
    bool kitReady_ = false;
    bool wasStretching_ = false;
    std::optional<std::pair<float, float>> fedFactors_;
    std::int64_t endAt_ = -1; // the output frame (since the reset) that stands for the source's end; -1: not fed yet
};

} // namespace MV::MEDIA
