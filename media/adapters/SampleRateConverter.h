#pragma once
// The layer that converts a path between the file's rate (inner) and the engine's (outer). It presents the stream's
// format with the outer rate and the frame count scaled to it. On a decoder path a read converts just enough inner
// frames for the block, and what the conversion gives beyond the block is kept for the next read; on an encoder
// path a write converts the engine's block to the file's rate and hands it down.

#include "dsp/resample/BlockResampler.h"
#include "media/stream/AudioStream.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace MV::MEDIA {

template <class L>
class SampleRateConverter : public L {
public:
    static constexpr int kChannels = 2;
    static constexpr int kWorkFrames = 128;

    SampleRateConverter() {
        presented_.valid = false;
        presented_.channels = kChannels;
    }

    // An inner rate below 0 stands for the rate of the stream's presented format. Pauses and locks the path.
    void SetRates(double outer, double inner) {
        this->PauseAndLock();
        outer_ = outer;
        presented_ = L::GetPresentedFormat();
        if (inner < 0) inner = presented_.sampleRate;
        inner_ = inner;
        if (outer_ > 0 && inner_ > 0) {
            innerToOuter_.SetRates(static_cast<float>(inner_), static_cast<float>(outer_), kChannels);
            outerToInner_.SetRates(static_cast<float>(outer_), static_cast<float>(inner_), kChannels);
            presented_.length = static_cast<std::int64_t>(static_cast<double>(presented_.length) * outer_ / inner_);
        }
        presented_.sampleRate = static_cast<std::int32_t>(std::lround(outer_));
        presentedLength_.store(presented_.length);
        carryCount_ = 0;
        carryReal_ = 0;
        this->Unlock();
    }

    [[nodiscard]] bool Open(int tracks) {
        if (!L::Open(tracks)) return false;
        SetRates(outer_, -1.0);
        work_.Allocate(kChannels, kWorkFrames);
        converted_.Allocate(kChannels, kWorkFrames);
        return true;
    }

    // Fills the block at the outer rate; returns the frames that stem from the file. The caller holds the lock.
    int Read(DSP::AudioBlock& block) {
        const int frames = block.Length();
        if (frames <= 0) return 0;
        block.Stamps().Clear();
        for (int c = 0; c < block.ChannelCount(); ++c)
            block.SetSilent(c, false);
        int written = std::min(carryCount_, frames);
        int real = std::min(carryReal_, written);
        if (written > 0) {
            block.CopyRange(converted_, carryOffset_, 0, written);
            carryOffset_ += written;
            carryCount_ -= written;
            carryReal_ -= real;
        }
        if (written < frames) {
            const int need = frames - written;
            const int inner = InnerFramesFor(need);
            if (inner <= 0) {
                block.ClearRange(written, need);
                return real;
            }
            work_.Resize(inner);
            work_.Stamps().Clear();
            const int got = L::Read(work_);
            const auto produced = static_cast<int>(innerToOuter_.GetOutputFrameCount(inner));
            converted_.Resize(std::max(produced, need));
            if (!innerToOuter_.Process(work_, converted_, inner)) {
                block.ClearRange(written, need);
                return real;
            }
            // The stamps follow the frames at every ratio, the plain copy of equal rates included.
            DSP::AudioBlock::TransferMarkers(converted_.Stamps(), work_.Stamps(),
                                             std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max(), innerToOuter_.Ratio());
            const int out = std::min(converted_.Length(), need);
            block.CopyRange(converted_, 0, written, out);
            if (out < need) block.ClearRange(written + out, need - out);
            // Frames converted from the file, as opposed to the silence after its end.
            const int fromFile =
                got >= inner ? converted_.Length() : static_cast<int>(std::int64_t{converted_.Length()} * got / inner);
            real += std::min(fromFile, out);
            carryOffset_ = out;
            carryCount_ = converted_.Length() - out;
            carryReal_ = std::max(fromFile - out, 0);
            written += need;
        }
        return real;
    }

    // Encoder paths: converts the block (outer rate) and writes it below. Returns the block's frames when the layer
    // below took every converted frame, else the share that it took. The caller holds the lock.
    int Write(DSP::AudioBlock& block) {
        const int frames = block.Length();
        if (frames <= 0 || outerToInner_.Mode() == DSP::ResampleMode::None) return 0;
        const auto inner = static_cast<int>(outerToInner_.GetOutputFrameCount(frames));
        if (writeWork_.ChannelCount() != kChannels) writeWork_.Allocate(kChannels, std::max(inner, kWorkFrames));
        writeWork_.Resize(inner);
        if (!outerToInner_.Process(block, writeWork_, frames)) return 0;
        const int converted = writeWork_.Length();
        const int written = converted > 0 ? L::Write(writeWork_) : 0;
        if (const auto* stream = this->GetStream(); stream && inner_ > 0)
            presented_.length = std::llround(static_cast<double>(stream->format.length) * outer_ / inner_);
        presentedLength_.store(presented_.length);
        if (written >= converted) return frames;
        return static_cast<int>(std::int64_t{frames} * written / converted);
    }

    // Forgets what the conversion holds from earlier reads: after a jump of the source, nothing of the old place
    // is heard. The caller holds the lock.
    void ResetConversion() {
        innerToOuter_.Reset();
        carryCount_ = 0;
        carryReal_ = 0;
        carryOffset_ = 0;
    }

    [[nodiscard]] const AudioStreamFormat& GetPresentedFormat() const { return presented_; }
    // Any thread.
    [[nodiscard]] double GetOuterRate() const { return outer_; }
    [[nodiscard]] double GetInnerRate() const { return inner_; }
    [[nodiscard]] std::int64_t GetPresentedLength() const { return presentedLength_.load(); }

private:
    // The fewest inner frames whose conversion covers `frames` outer frames.
    int InnerFramesFor(int frames) const {
        if (outer_ <= 0 || inner_ <= 0 || frames <= 0) return 0;
        return innerToOuter_.GetInputFrameCount(static_cast<unsigned>(frames));
    }

    std::atomic<double> outer_{44100.0};
    std::atomic<double> inner_{44100.0};
    std::atomic<std::int64_t> presentedLength_{0};
    DSP::BlockResampler innerToOuter_;
    DSP::BlockResampler outerToInner_;
    AudioStreamFormat presented_;
    DSP::AudioBlock work_;
    DSP::AudioBlock converted_;
    DSP::AudioBlock writeWork_;
    int carryOffset_ = 0;
    int carryCount_ = 0;
    int carryReal_ = 0;
};

} // namespace MV::MEDIA
