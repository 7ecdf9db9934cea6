#include "hardware/remote/MVRemoteAudioData.h"

#include "gp/settings/Registry.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

namespace {

constexpr const char* kOffsetSetting = "StompelCalOffset";
constexpr const char* kRangeSetting = "StompelCalRange";
constexpr float kTwoPi = 6.2831855f;
constexpr float kDefaultFrequency = 125.0f; // Hz, before a period was measured
// The top resonator of the filter bank sits at this multiple of the base tone.
constexpr float kTopResonatorRatio = 32.0f;
// The base tone is tracked between these (×32: the top resonator's band), 100 Hz … 131 Hz.
constexpr float kLowestBand = 3200.0f;
constexpr float kHighestBand = 4200.0f;
// Base-tone levels that count as a tone: quieter is noise, louder overloads the input.
constexpr float kQuietestTone = 0.0125f;
constexpr float kLoudestTone = 0.25f;
// A tone whose level at half the detection length differs from the level at its end by more than these factors is
// not the controller's: it is lost again.
constexpr float kMostLevelRise = 1.2f;
constexpr float kMostLevelFall = 0.833f;
// The pedal reads as over or under its range once it is this far past an end (in its 0 … 1 travel).
constexpr float kPedalEndMargin = 0.003f;
constexpr float kSwitchOn = 0.18f; // switch partial over base tone
constexpr float kSwitchOff = 0.12f;
constexpr float kActivity = 0.07f;
constexpr int kActivityHoldSteps = 104;
constexpr int kGapHoldOffSteps = 172;
constexpr float kQuietHysteresis = 0.0025f;
constexpr float kBusyHysteresis = 0.015f;

// The newest calibration made in the process; an object holding an older one leaves the settings alone.
std::atomic<std::uint64_t> gNewestCalibration{0};

} // namespace

MVRemoteAudioData::MVRemoteAudioData() {
    (void)GP::ReadRegistryFloat(kOffsetSetting, 0.032f, calibrationOffset_);
    (void)GP::ReadRegistryFloat(kRangeSetting, 0.92f, calibrationRange_);
}

MVRemoteAudioData::~MVRemoteAudioData() {
    if (calibrationSerial_ != 0 && calibrationSerial_ == gNewestCalibration.load(std::memory_order_acquire)) {
        (void)GP::WriteRegistryFloat(kOffsetSetting, calibrationOffset_);
        (void)GP::WriteRegistryFloat(kRangeSetting, calibrationRange_);
    }
}

void MVRemoteAudioData::SetToneInput(std::uint32_t setting) noexcept {
    if (setting == kNoRemote) {
        active_ = false;
    } else if (setting == kToneOnLeft || setting == kToneOnRight) {
        toneOnLeft_ = setting == kToneOnLeft;
        active_ = true;
    }
}

void MVRemoteAudioData::DoSetup() {
    const float rate = sampleRate;
    q_ = 880.0f / rate;
    const float blocksPerSecond = rate / static_cast<float>(blockSize);
    smoothing_ = 20.0f / blocksPerSecond;
    detectionLength_ = static_cast<int>(blocksPerSecond * 2.0f);
}

void MVRemoteAudioData::Process(const float* const* in, int inputs, float* const* out, int frames,
                                std::int64_t unprocessedBefore) {
    if (IsOff()) return;
    if (unprocessedBefore != 0) {
        // Lost samples break the tone's phase: skip to where the next period would start, and let the pedal settle.
        pedalHoldOff_ = kGapHoldOffSteps;
        const int period = std::max(1, static_cast<int>(sampleRate / toneFrequency_));
        samplesToSkip_ += period - static_cast<int>(unprocessedBefore % period);
    }
    if (in == nullptr || in[0] == nullptr) {
        std::fill_n(out[0], frames, 0.0f);
        std::fill_n(out[1], frames, 0.0f);
        return;
    }
    const float* left = in[0];
    const float* right = inputs > 1 && in[1] != nullptr ? in[1] : left;
    if (!active_) {
        std::copy_n(left, frames, out[0]);
        std::copy_n(right, frames, out[1]);
        return;
    }
    const float* guitar = toneOnLeft_ ? right : left;
    const float* tone = toneOnLeft_ ? left : right;
    // The tone channel may be an output buffer too: read it before the guitar is written.
    const float w = w_;
    const float u = w * 0.0054f;
    const float coefficients[6] = {(1.0f - q_) * w, (1.0f - 0.3f * q_) * w * 0.5f, w / 4.0f, w / 8.0f, w / 16.0f,
                                   w / 32.0f};
    for (int n = 0; n < frames; ++n) {
        const float g = tone[n];
        if (samplesToSkip_ > 0) {
            --samplesToSkip_;
            continue;
        }
        for (int k = 0; k < 6; ++k)
            bank_[k].Run(g, coefficients[k]);
        for (int k = 0; k < 4; ++k) {
            switchLevels_[k] = switchLevels_[k] + (std::fabs(bank_[k].y) - switchLevels_[k]) * u + 1e-12f;
        }
        pedalLevel_.Run(std::fabs(bank_[4].y), u * 0.5f);
        baseLevel_.Run(std::fabs(bank_[5].y), u * 0.25f);
        const bool positive = bank_[5].y > 0.0f;
        if (positive && !wasPositive_) {
            period_ = samplesSinceCrossing_;
            samplesSinceCrossing_ = 0;
        } else {
            ++samplesSinceCrossing_;
        }
        wasPositive_ = positive;
    }
    if (out[0] != guitar) std::copy_n(guitar, frames, out[0]);
    if (out[1] != guitar) std::copy_n(guitar, frames, out[1]);
}

void MVRemoteAudioData::DecodeControlStep() {
    ++decodedSteps_;
    const bool inBand = FollowBaseTone();
    const float level = baseLevel_.h;
    DetectTone(level, inBand);
    if (ctrlLeft_ == 0 && ctrlRight_ == 0) return;
    // The partials are read relative to the base tone's level.
    const float toBase = 1.0f / level;
    const float pedalAmplitude = pedalLevel_.h;
    FollowCalibration(level, pedalAmplitude, toBase);
    const float hysteresis = ReadSwitches(toBase);
    if (pedalHoldOff_ > 0) {
        --pedalHoldOff_;
        return;
    }
    ReadPedal(pedalAmplitude * toBase, hysteresis);
}

bool MVRemoteAudioData::FollowBaseTone() {
    // Follow the base tone with the filter bank.
    const float rate = sampleRate;
    const float frequency = period_ > 0 ? rate / static_cast<float>(period_) : kDefaultFrequency;
    toneFrequency_ = (frequency - toneFrequency_) * smoothing_ + toneFrequency_ + 1e-12f;
    float band = toneFrequency_ * kTopResonatorRatio;
    const bool inBand = band >= kLowestBand && band <= kHighestBand;
    band = std::clamp(band, kLowestBand, kHighestBand);
    w_ = band / rate * kTwoPi;
    return inBand;
}

void MVRemoteAudioData::DetectTone(float level, bool inBand) {
    overload_ = 0;
    if (level > kQuietestTone && level < kLoudestTone && inBand) {
        // A tone counts once its level held steady over a detection length: halfway and at the end.
        if (!tonePresent_) {
            tonePresent_ = true;
            detectionCounter_ = 0;
            levelAtHalfTime_ = 0.0f;
        } else if (detectionCounter_ == detectionLength_ / 2) {
            levelAtHalfTime_ = level;
            ++detectionCounter_;
        } else if (detectionCounter_ == detectionLength_) {
            if (levelAtHalfTime_ > level * kMostLevelRise || levelAtHalfTime_ < level * kMostLevelFall) {
                ResetOutputs();
                tonePresent_ = false;
                ++detectionCounter_;
            } else {
                detectionCounter_ = 1;
                (toneOnLeft_ ? ctrlLeft_ : ctrlRight_) = 1;
                levelAtHalfTime_ = 0.0f;
            }
        } else {
            ++detectionCounter_;
        }
    } else {
        if (level >= kLoudestTone) overload_ = 1;
        if (tonePresent_) LoseTone();
    }
}

void MVRemoteAudioData::FollowCalibration(float level, float pedalAmplitude, float toBase) {
    if (calibrate_.load(std::memory_order_relaxed)) {
        // While calibrating, the pedal's travel is measured; when it ends, the travel maps onto 0 … 1.
        if (!calibrating_) {
            calibrationMinimum_ = calibrationMaximum_ = pedalAmplitude;
            calibrating_ = true;
        } else {
            calibrationMinimum_ = std::min(calibrationMinimum_, pedalAmplitude);
            calibrationMaximum_ = std::max(calibrationMaximum_, pedalAmplitude);
        }
    } else if (calibrating_) {
        calibrationOffset_ = calibrationMinimum_ * toBase + 0.003f;
        calibrationRange_ = level / std::max(calibrationMaximum_ - calibrationMinimum_, 0.01f) * 1.006f;
        calibrating_ = false;
        calibrationSerial_ = gNewestCalibration.fetch_add(1, std::memory_order_acq_rel) + 1;
    }
}

float MVRemoteAudioData::ReadSwitches(float toBase) {
    bool activity = false;
    for (int number = 0; number < kSwitchCount; ++number) {
        const float m = switchLevels_[number] * toBase;
        if (!detectors_[number] && m > kSwitchOn) {
            detectors_[number] = true;
            switches_[number] = 1;
            SendToManager(number, 1.0f);
        } else if (detectors_[number] && m < kSwitchOff) {
            detectors_[number] = false;
            switches_[number] = 0;
            SendToManager(number, 0.0f);
        }
        activity = activity || m > kActivity;
    }
    if (switchActivity_ && !activity)
        activityHold_ = kActivityHoldSteps;
    else
        activityHold_ = std::max(activityHold_ - 1, 0);
    switchActivity_ = activity;
    // While a switch is active, and for a hold time after, the pedal needs a larger move to count.
    return activityHold_ == 0 && !activity ? kQuietHysteresis : kBusyHysteresis;
}

void MVRemoteAudioData::ReadPedal(float pedalToBase, float hysteresis) {
    const float t = 1.0f - (pedalToBase - calibrationOffset_) * calibrationRange_;
    pedalOver_ = 0;
    pedalUnder_ = 0;
    if (t > 1.0f) {
        if (t > 1.0f + kPedalEndMargin) pedalOver_ = 1;
        if (pedal_ != 1.0f) {
            SendToManager(kPedalNumber, 1.0f);
            pedal_ = pedalReference_ = 1.0f;
        }
    } else if (t < 0.0f) {
        if (t < -kPedalEndMargin) pedalUnder_ = 1;
        if (pedal_ != 0.0f) {
            SendToManager(kPedalNumber, 0.0f);
            pedal_ = pedalReference_ = 0.0f;
        }
    } else if (t > pedalReference_ + hysteresis || t < pedalReference_ - hysteresis) {
        SendToManager(kPedalNumber, t);
        pedal_ = pedalReference_ = t;
    }
}

void MVRemoteAudioData::SendToManager(int number, float value) {
    if (sink_ == nullptr || number < 0 || number >= static_cast<int>(kControlMap.size())) return;
    sink_->SetControlFromHardware(kControlMap[number], value, false);
}

void MVRemoteAudioData::ResetOutputs() {
    ctrlLeft_ = ctrlRight_ = 0;
    for (int number = 0; number < kSwitchCount; ++number) {
        // A switch held when the tone went must not stay pressed in the manager.
        if (switches_[number] != 0) SendToManager(number, 0.0f);
        switches_[number] = 0;
        detectors_[number] = false;
    }
    pedalOver_ = pedalUnder_ = 0;
    pedal_ = pedalReference_ = 0.5f;
}

void MVRemoteAudioData::LoseTone() {
    tonePresent_ = false;
    ResetOutputs();
    SendToManager(kPedalNumber, 0.5f);
}

} // namespace MV::TAV::COMP
