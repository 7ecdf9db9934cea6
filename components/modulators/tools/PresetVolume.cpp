/*
 * Scales a stereo pair in place by one gain that glides to its target, and can find that gain
 * itself by listening. ControlVolume turns Audio Out's parameters into a target and skips reading
 * them while nothing has changed; ProcessControl makes a ramp of the target and Process applies
 * it. While learning, the audio code owns the target and lowers it, and the finished level waits
 * until PublishLearnedVolume writes it back. A new target is heard only after the next control
 * step, except when a clipping peak cuts the gain at once.
 */
#include "components/modulators/tools/PresetVolume.h"

#include "dsp/base/GainTable.h"
#include "dsp/base/Peak.h"
#include "rack/model/Rack.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MV::TAV::COMP {

namespace {
// Below this squared step a ramp is not worth running.
constexpr float kNegligibleStep = 1e-15f;
constexpr float kRampSeconds = 0.02f;
} // namespace

// The ramp is rounded to whole control blocks. At 44100 Hz with blocks of 64 frames, 882 / 64 +
// 0.5 gives 14 blocks, so 896 frames. The minimum of one block keeps rampLength above zero, as
// ProcessControl divides by it.
void PresetVolumeComponentAudioData::DoSetup() {
    const int blocks = std::max(1, static_cast<int>(sampleRate * kRampSeconds / static_cast<float>(blockSize) + 0.5f));
    rampLength = blocks * blockSize;
}

void PresetVolumeComponentAudioData::SetTarget(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    normalised.store(x, std::memory_order_relaxed);
    // A level of 0.5 gives 0 dB, 1 gives +20 dB and 0 gives -20 dB.
    target = DSP::DbGain(x * kRangeDb + kLowestDb);
    changePending = true;
}

void PresetVolumeComponentAudioData::setVolume(float x) {
    // Learning owns the target, so a level from outside would disturb its search. NaN has to stop
    // here because std::clamp lets it through.
    if (IsLearning() || !std::isfinite(x)) return;
    SetTarget(x);
}

void PresetVolumeComponentAudioData::SetLearning(bool on) {
    // The learning flag stays set here. With the countdown at 0, the next processed block takes it
    // below zero and ends the run the usual way, so a run cut short still hands over the level
    // found so far.
    if (!on) {
        learnCountdown = 0;
        return;
    }
    learning.store(true, std::memory_order_relaxed);
    learnedReady.store(false, std::memory_order_relaxed);
    SetTarget(1.0f);
    learnCountdown = static_cast<int>(sampleRate * kLearnSeconds + 0.5f);
}

bool PresetVolumeComponentAudioData::TakeLearnedVolume(float& x) {
    // The exchange reads and clears the flag in one step, so a level is handed out once. Its
    // acquire side pairs with the release store that follows the write of learned.
    if (!learnedReady.exchange(false, std::memory_order_acq_rel)) return false;
    x = learned.load(std::memory_order_relaxed);
    return true;
}

void PresetVolumeComponentAudioData::TakePeaks(float& left, float& right) {
    left = peaks.Read(0, true);
    right = peaks.Read(1, true);
}

void PresetVolumeComponentAudioData::ProcessControl() {
    peaks.CountStep();
    if (changePending) {
        changePending = false;
        // A change during a ramp starts a full new ramp from the gain reached so far, so the gain
        // does not jump.
        step = (target - current) / static_cast<float>(rampLength);
        if (step * step < kNegligibleStep) {
            current = target;
            rampFrames = 0;
            step = 0.0f;
        } else {
            rampFrames = rampLength;
        }
    } else if (rampFrames <= 0) {
        current = target;
        step = 0.0f;
    }
}

void PresetVolumeComponentAudioData::Process(float* const* io, int frames) {
    if (IsOff() || frames <= 0) return;
    if (!IsLearning() && rampFrames <= 0 && !peaks.Wanted()) {
        // A steady gain and nobody reading the peaks: one product a sample, and none at unity.
        const float g = current;
        if (g != 1.0f) {
            DSP::Scale(io[0], frames, g);
            DSP::Scale(io[1], frames, g);
        }
        return;
    }
    ProcessLearningOrMeasured(io, frames);
}

void PresetVolumeComponentAudioData::ProcessLearningOrMeasured(float* const* io, int frames) {
    float* left = io[0];
    float* right = io[1];
    if (IsLearning()) {
        // The scan uses target, not current: it asks how loud the block would be with the ramp
        // finished. A ramp still on its way down would otherwise lower the target again for a
        // level already dealt with.
        float m = 0.0f;
        for (int n = 0; n < frames; ++n)
            m = std::max({m, std::fabs(left[n] * target), std::fabs(right[n] * target)});
        if (m > kLearnPeak) {
            // The factor is below 1, so the gain only falls during a run. With a target of 10 and
            // m = 2.004 the factor is 0.25 and the new target 2.5.
            target *= kLearnPeak / m;
            if (m > 1.0f) {
                // Clipping already: no ramp down, the gain drops at once.
                current = target;
                step = 0.0f;
                rampFrames = 0;
                changePending = false;
            } else {
                changePending = true;
            }
            // The inverse of SetTarget: 20 * log10(gain) = 40 * x - 20, so x = 0.5 + ln(gain) / (2
            // * ln 10). A gain of 2.5 gives 0.699.
            normalised.store(std::clamp(0.5f + std::log(target) / (2.0f * std::numbers::ln10_v<float>), 0.0f, 1.0f),
                             std::memory_order_relaxed);
        }
        learnCountdown -= frames;
        if (learnCountdown < 0) {
            learning.store(false, std::memory_order_relaxed);
            const float x = normalised.load(std::memory_order_relaxed);
            // The gain is derived again from the clamped level: a target that fell below 0.1
            // returns to -20 dB, so the gain in use matches the published value.
            SetTarget(x);
            learned.store(x, std::memory_order_relaxed);
            learnedReady.store(true, std::memory_order_release);
        }
    }
    float peakL = 0.0f, peakR = 0.0f;
    if (rampFrames <= 0 && !peaks.Wanted()) {
        // A steady gain and nobody reading the peaks: one product a sample, and none at unity.
        const float g = current;
        if (g != 1.0f) {
            DSP::Scale(left, frames, g);
            DSP::Scale(right, frames, g);
        }
        return;
    }
    if (rampFrames <= 0) {
        // A steady gain: one product a sample and the peaks in the same pass, four at a time; at unity the
        // products would be the samples themselves.
        const float g = current;
        peakL = g == 1.0f ? DSP::PeakOf(left, frames) : DSP::ScaleAndPeak(left, frames, g);
        peakR = g == 1.0f ? DSP::PeakOf(right, frames) : DSP::ScaleAndPeak(right, frames, g);
    } else {
        for (int n = 0; n < frames; ++n) {
            left[n] *= current;
            right[n] *= current;
            if (rampFrames > 0) {
                // The last step lands on target itself, which removes the rounding of the many
                // additions. A ramp may end inside a block; the remaining frames use the steady
                // gain.
                current += step;
                if (--rampFrames == 0) current = target;
            }
            peakL = std::max(peakL, std::fabs(left[n]));
            peakR = std::max(peakR, std::fabs(right[n]));
        }
    }
    peaks.Raise(peakL, peakR);
}

// The count grows last. A control step that sees the new count therefore sees both new pointers;
// one that catches a new pointer with the old count records the old count and reads again at the
// next step.
void PresetVolumeComponentAU::Follow(ParameterBase* presetVolume, ParameterBase* learnVolume) {
    volumeParameter.store(presetVolume, std::memory_order_release);
    learnParameter.store(learnVolume, std::memory_order_release);
    follows.fetch_add(1, std::memory_order_acq_rel);
}

void PresetVolumeComponentAU::ControlVolume(ComponentAudioBase& unit) {
    auto& self = static_cast<PresetVolumeComponentAU&>(unit);
    const std::uint32_t follows = self.follows.load(std::memory_order_acquire);
    const ParameterBase* learn = self.learnParameter.load(std::memory_order_acquire);
    const ParameterBase* volume = self.volumeParameter.load(std::memory_order_acquire);
    if (!self.seen.Holds(follows, learn, volume)) self.ReadParameters(follows, learn, volume);
    self.data.ProcessControl();
}

bool PresetVolumeComponentAU::SeenParameters::Holds(std::uint32_t followCount, const ParameterBase* learn,
                                                    const ParameterBase* volume) const {
    return settled && followCount == follows && learn == learnParameter && volume == volumeParameter &&
           (learn == nullptr || learn->GetWriteCount() == learnWrites) &&
           (volume == nullptr || volume->GetWriteCount() == volumeWrites);
}

void PresetVolumeComponentAU::ReadParameters(std::uint32_t followCount, const ParameterBase* learn,
                                             const ParameterBase* volume) {
    // The counts are taken before the values, so that a write in between is read again at the next step.
    const std::uint32_t learnWrites = learn != nullptr ? learn->GetWriteCount() : 0;
    const std::uint32_t volumeWrites = volume != nullptr ? volume->GetWriteCount() : 0;
    // Learn comes before volume, so that a level arriving together with a learn start finds
    // IsLearning true and waits.
    if (learn != nullptr) {
        const bool on = learn->GetValueBool();
        // Only a change is passed on: SetLearning(true) starts the countdown afresh, so repeating
        // it could keep a run from ending.
        if (on != lastLearn) data.SetLearning(on);
        lastLearn = on;
    }
    bool waiting = false;
    if (volume != nullptr) {
        const float x = volume->GetValueFloat();
        if (x != lastVolume) {
            // lastVolume is left alone here, so the level still differs at later steps and is
            // taken once learning is over.
            if (data.IsLearning())
                waiting = true;
            else {
                data.setVolume(x);
                lastVolume = x;
            }
        }
    }
    // A level set while learning waits for the learning to end, which it may do by itself: until it is taken, the
    // parameters are read at every step. So is a parameter whose value the adaptor reads from elsewhere.
    const bool countsSuffice = (learn == nullptr || !learn->ReadsData()) && (volume == nullptr || !volume->ReadsData());
    seen = {followCount, learn, volume, learnWrites, volumeWrites, countsSuffice && !waiting};
}

void PresetVolumeComponentAU::ProcessVolume(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                                            const AudioBufferSet&) {
    if (channels < 2) return;
    static_cast<PresetVolumeComponentAU&>(unit).data.Process(io, frames);
}

void PresetVolumeComponent::OnInserted() {
    Component::OnInserted();
    FollowAudioOut();
}

void PresetVolumeComponent::SwitchOnAudio(bool ramp) {
    FollowAudioOut();
    Component::SwitchOnAudio(ramp);
}

void PresetVolumeComponent::FollowAudioOut() {
    auto* unit = static_cast<PresetVolumeComponentAU*>(GetAudio());
    if (unit == nullptr) return;
    ParameterBase* volume = nullptr;
    ParameterBase* learn = nullptr;
    if (DB::Rack* rack = GetRack())
        if (Component* out = rack->GetAudioOut())
            if (ComponentAudioBase* outUnit = out->GetAudio()) {
                volume = outUnit->FindParameterById(u"PV");
                learn = outUnit->FindParameterById(u"LL");
            }
    // Called even when nothing was found: the nulls replace earlier pointers, which may belong to
    // an Audio Out that is gone.
    unit->Follow(volume, learn);
}

void PresetVolumeComponent::PublishLearnedVolume() {
    auto* unit = static_cast<PresetVolumeComponentAU*>(GetAudio());
    float x = 0.0f;
    if (unit == nullptr || !unit->GetData().TakeLearnedVolume(x)) return;
    if (DB::Rack* rack = GetRack())
        if (Component* out = rack->GetAudioOut())
            if (ComponentAudioBase* outUnit = out->GetAudio()) {
                if (ParameterBase* volume = outUnit->FindParameterById(u"PV")) volume->SetValueFloat(x);
                // The run has already ended on the audio thread. Switching the parameter off
                // brings lastLearn back to false, so that the next press is seen as a change.
                if (ParameterBase* learn = outUnit->FindParameterById(u"LL")) learn->SetValueBool(false);
            }
}

void PresetVolumeComponent::WritePresetPartXml(GP::XmlNode& element) const {
    if (const DB::Rack* rack = GetRack())
        if (const Component* out = rack->GetAudioOut()) out->WritePresetPartXml(element);
}

void PresetVolumeComponent::ReadPresetPartXml(const GP::XmlNode& element) {
    if (DB::Rack* rack = GetRack())
        if (Component* out = rack->GetAudioOut()) out->ReadPresetPartXml(element);
}

} // namespace MV::TAV::COMP
