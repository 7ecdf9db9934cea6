/*
 * Converts between the planar stereo blocks of the caller and the interleaved samples that
 * SoundTouch takes. Create has to succeed first: until then the setters do nothing and Produce
 * only returns silence. Produce drives the flow, pulling fixed-size input blocks until the library
 * holds enough output and then copying that out. One interleaved buffer serves both directions in
 * turn, and Reset clears the library's samples together with the two frame counters.
 */
#include "media/tapedeck/SoundTouchStretcher.h"

#include <SoundTouch.h>

#include <algorithm>

namespace MV::MEDIA {

namespace {
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 384000;
} // namespace

SoundTouchStretcher::SoundTouchStretcher() = default;
SoundTouchStretcher::~SoundTouchStretcher() = default;

bool SoundTouchStretcher::Create(int sampleRate) {
    if (sampleRate < kLowestRate || sampleRate > kHighestRate) return false;
    kit_ = std::make_unique<soundtouch::SoundTouch>();
    kit_->setChannels(kChannels);
    kit_->setSampleRate(static_cast<unsigned>(sampleRate));
    rate_ = sampleRate;
    input_.Allocate(kChannels, kInputFrames);
    interleaved_.assign(static_cast<std::size_t>(kChannels) * kInputFrames * 4, 0.0f);
    SetFactors(1.0f, 1.0f);
    return true;
}

void SoundTouchStretcher::SetSampleRate(int sampleRate) {
    if (!kit_ || sampleRate == rate_ || sampleRate < kLowestRate || sampleRate > kHighestRate) return;
    kit_->setSampleRate(static_cast<unsigned>(sampleRate));
    rate_ = sampleRate;
    // Samples still held by the library belong to the old rate, so they are dropped and the
    // counters restart.
    Reset();
}

void SoundTouchStretcher::SetFactors(float stretch, float pitch) {
    if (!kit_ || stretch <= 0.0f || pitch <= 0.0f) return;
    stretch_ = stretch;
    // Tempo is speed, the inverse of duration: a stretch of 2 gives a tempo of 0.5.
    kit_->setTempo(1.0 / stretch);
    kit_->setPitch(pitch);
}

void SoundTouchStretcher::Reset() {
    if (kit_) kit_->clear();
    fed_ = 0;
    produced_ = 0;
}

int SoundTouchStretcher::Produce(DSP::AudioBlock& out, const Pull& pull) {
    const int frames = out.Length();
    if (!kit_) {
        out.ClearRange(0, frames);
        return frames;
    }
    int done = 0;
    while (done < frames) {
        // Output is taken in portions of at most 512 frames: a 700-frame block waits for 512
        // first, then for 188.
        while (static_cast<int>(kit_->numSamples()) < std::min(frames - done, kInputFrames)) {
            input_.SetLength(kInputFrames);
            input_.Stamps().Clear();
            pull(input_);
            const float* left = input_.Channel(0);
            const float* right = input_.Channel(1);
            for (int n = 0; n < kInputFrames; ++n) {
                interleaved_[static_cast<std::size_t>(2 * n)] = left[n];
                interleaved_[static_cast<std::size_t>(2 * n + 1)] = right[n];
            }
            kit_->putSamples(interleaved_.data(), kInputFrames);
            fed_ += kInputFrames;
        }
        const int want = std::min(frames - done, kInputFrames);
        const int got = static_cast<int>(kit_->receiveSamples(interleaved_.data(), static_cast<unsigned>(want)));
        for (int n = 0; n < got; ++n) {
            out.Channel(0)[done + n] = interleaved_[static_cast<std::size_t>(2 * n)];
            out.Channel(1)[done + n] = interleaved_[static_cast<std::size_t>(2 * n + 1)];
        }
        done += got;
        if (got == 0) break; // the kit asks for more input first; the loop above feeds it
    }
    if (done < frames) out.ClearRange(done, frames - done);
    produced_ += frames;
    return frames;
}

} // namespace MV::MEDIA
