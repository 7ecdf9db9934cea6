#include "components/modulators/tools/MetronomAudioData.h"

#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

namespace {
// Beat positions closer than this to a beat count as on it (host positions carry rounding from the ticks).
constexpr double kOnBeatFrames = 1e-3;
} // namespace

float MetronomAudioData::VolumeGain(float x) {
    const float k = 1200.0f + x * 46.8678f * DSP::kTableStepsPerDecibel;
    return std::max(0.0f, (DSP::ExpTableLookup(k) - 1.0f) * 0.009112009f);
}

void MetronomAudioData::WorkOutInterval() {
    intervalRate = sampleRate;
    intervalBpm = bpm;
    intervalMultiple = signature.multiple;
    const double multiple = signature.multiple > 0.0f ? signature.multiple : 1.0;
    const double beatsPerMinute = bpm > 0.0f ? bpm : 120.0;
    exactInterval = std::max(1.0, static_cast<double>(sampleRate) * 60.0 / beatsPerMinute / multiple);
    interval = std::max(1, static_cast<int>(exactInterval));
}

void MetronomAudioData::setBPM(float value) {
    ++tempoWrites;
    if (sync || !std::isfinite(value)) return;
    bpm = std::clamp(value, kMinimumBpm, kMaximumBpm);
    UpdateInterval();
}

void MetronomAudioData::setSync(bool on) {
    if (on == sync) return;
    sync = on;
    if (on) {
        signatureLocked = false;
        countdown = 0;
    } else {
        waitFirstInterval = false;
        soundNow = false;
    }
    UpdateInterval();
}

void MetronomAudioData::onTap(bool pressed) {
    if (!pressed || sync) return;
    beat = 0;
    SoundBeat();
    position = interval / 2;
    tap.Tap();
    if (tap.HasTempo() && tap.GetTempo() > 0.0) setBPM(static_cast<float>(tap.GetTempo() / signature.multiple));
    const double timeout = tap.HasTempo() ? tap.GetAverageInterval() * DSP::TempoTap::GetTolerance()
                                          : std::round(60000.0 / (bpm / DSP::TempoTap::GetTolerance()));
    countdown = std::max(1, static_cast<int>(std::lround(timeout * sampleRate * 0.001)));
}

void MetronomAudioData::ApplySignature(const TimeSignature& s, bool locked) {
    if (s.numerator < 1 || s.denominator < 1 || !(s.multiple > 0.0f)) return;
    signature = s;
    signatureLocked = locked;
    beat = signature.numerator - 1;
    position = 0;
    UpdateInterval();
    PublishSignatureIndex();
}

void MetronomAudioData::PublishSignatureIndex() {
    int index = 0;
    for (int i = 0; i < kTimeSignatureCount; ++i) {
        const TimeSignature& s = kTimeSignatures[i];
        if (s.multiple == signature.multiple && s.numerator == signature.numerator &&
            s.denominator == signature.denominator && s.accentMask == signature.accentMask &&
            s.soundingMask == signature.soundingMask) {
            index = i;
            break;
        }
    }
    signatureIndex.store(index, std::memory_order_release);
}

void MetronomAudioData::DoSwitchOn(bool) {
    if (sync) {
        waitFirstInterval = true;
        return;
    }
    barCount = 0;
    beat = signature.numerator - 1;
    position = 0;
    countdown = 0;
    waitFirstInterval = false;
}

void MetronomAudioData::ChangeToHostMeter(std::int32_t numerator, std::int32_t denominator) {
    const std::uint32_t accent = signature.accentMask;
    signature.numerator = numerator;
    signature.denominator = denominator;
    std::uint32_t next = 1;
    if (denominator == 4 || denominator == 8) {
        if (numerator == 5)
            next = accent == 5 ? 5 : 9;
        else if (numerator == 7)
            next = accent == 9 ? 9 : 17;
        else if (denominator == 8 && numerator != 9 && numerator != 12)
            next = accent;
    }
    signature.accentMask = next;
    signature.name = u"";
    for (const TimeSignature& s : kTimeSignatures)
        if (s.numerator == numerator && s.denominator == denominator && s.accentMask == next) {
            signature = s;
            break;
        }
    PublishSignatureIndex();
}

void MetronomAudioData::OnTimeInfo(const DSP::TransportInfo* t) {
    if (t == nullptr || !sync || t == published.load(std::memory_order_relaxed)) return;
    const bool present = t->position != 0.0 || t->samplePosition != 0 || t->playSpeed != 0 || t->flags != 0;
    if (!present) return;
    // A tempo of 0 or an absurd one keeps the last good tempo rather than dividing by it.
    if (std::isfinite(t->tempo) && t->tempo > 0.0f && t->tempo <= kHostBpmLimit) bpm = t->tempo;
    hostPlaying = t->Playing();
    if (!signatureLocked) AdoptHostMeter(t->numerator, t->denominator);
    UpdateInterval();
    if (!hostPlaying || !std::isfinite(t->position)) return;

    // Where the host stands on the click grid: the click k began `since` frames ago.
    const double grid = (t->position - t->barStart) * signature.multiple;
    double k = std::floor(grid);
    double since = (grid - k) * exactInterval;
    if (exactInterval - since < kOnBeatFrames) {
        k += 1.0;
        since = 0.0;
    }
    const auto n = static_cast<std::int64_t>(k);
    const int num = signature.numerator;
    // A position inside the bar (the usual case) is its own beat, without the divisions.
    const int hostBeat = n >= 0 && n < num ? static_cast<int>(n) : static_cast<int>(((n % num) + num) % num);
    if (since < kOnBeatFrames) {
        // The click falls on this block's first frame: the next due click advances onto it. An interval that ran
        // out at the end of the last block has passed as a whole.
        if (position >= interval) waitFirstInterval = false;
        beat = hostBeat > 0 ? hostBeat - 1 : num - 1;
        position = 0;
        soundNow = false;
        return;
    }
    // Frames until the next click, rounded up to the first frame at or after it.
    const int ahead = std::clamp(static_cast<int>(std::ceil(exactInterval - since - kOnBeatFrames)), 1, interval);
    if (hostBeat != beat) soundNow = true; // the host moved on its own: sound the beat it moved to at once
    beat = hostBeat;
    position = interval - ahead;
}

double MetronomAudioData::ClockPosition() const {
    // Counted in clicks: a position of 0 is a click due at this frame, the next beat's start, as a full interval
    // is. The record counts tempo beats, `multiple` clicks each, as the host's records that the clock reads.
    const double sinceClick = position == 0 ? 1.0 : static_cast<double>(position) / interval;
    const double clicks = static_cast<double>(barCount) * signature.numerator + beat + sinceClick;
    return clicks / (signature.multiple > 0.0f ? signature.multiple : 1.0);
}

void MetronomAudioData::FillTransport(DSP::TransportInfo& out) const {
    out = DSP::TransportInfo{};
    out.flags = IsOff() ? 0u : static_cast<std::uint32_t>(DSP::TransportInfo::kPlaying);
    out.SetPosition(ClockPosition());
    out.tempo = bpm;
    // The bar start stays at 0, the sample position at 0 and the play speed at 1, as the blank record has them.
    out.numerator = signature.numerator;
    out.denominator = signature.denominator;
}

bool MetronomAudioData::HostGivesTransport(const DSP::TransportInfo& host) {
    constexpr std::uint32_t kTransport =
        DSP::TransportInfo::kPlaying | DSP::TransportInfo::kTempoValid | DSP::TransportInfo::kPositionValid;
    return (host.flags & kTransport) != 0;
}

bool MetronomAudioData::FillClockTransport(const DSP::TransportInfo& host, DSP::TransportInfo& out) const {
    if (sync && HostGivesTransport(host)) return false;
    FillTransport(out);
    published.store(&out, std::memory_order_relaxed);
    return true;
}

bool MetronomAudioData::ReadClock(const DSP::TransportInfo& host, Reading& out) const {
    if (sync && HostGivesTransport(host)) return false;
    out.playing = !IsOff();
    out.tempo = bpm;
    out.position = ClockPosition();
    return true;
}

void MetronomAudioData::SoundBeat() {
    if (beat < 0 || beat >= 32) return;
    const std::uint32_t bit = 1u << beat;
    if ((signature.soundingMask & bit) == 0) return;
    const bool accented = (signature.accentMask & bit) != 0;
    if (accented)
        clickPlay = 0;
    else
        clackPlay = 0;
    // The clock's thread is the only writer.
    const std::uint32_t count = (soundedBeats.load(std::memory_order_relaxed) >> 1) + 1;
    soundedBeats.store(count << 1 | (accented ? kAccentedBit : 0u), std::memory_order_release);
}

int MetronomAudioData::AdvanceClock(int frames) {
    int piece = frames;
    bool regular = true;
    bool restart = false;
    if (countdown > 0) {
        // A tap series holds the regular clicks back; when it times out they restart from beat 1 on that frame.
        regular = false;
        if (countdown <= piece) {
            piece = countdown;
            countdown = 0;
            restart = true;
        } else {
            countdown -= piece;
        }
    }
    if (regular) {
        if (position >= interval || position == 0) {
            if (position >= interval) waitFirstInterval = false;
            position = 0;
            soundNow = false;
            if (++beat >= signature.numerator) {
                beat = 0;
                ++barCount;
            }
            SoundBeat();
        } else if (soundNow) {
            soundNow = false;
            SoundBeat();
        }
        piece = std::clamp(interval - position, 1, frames);
    }
    position += piece;
    if (restart) {
        position = 0;
        beat = signature.numerator - 1;
    }
    return piece;
}

bool MetronomAudioData::RenderPieces(float* const* click, int frames) {
    if (IsOff() || sounds == nullptr) return false;
    // Muted, with the sounds' lengths known and unchanged since, the clock and the sounds only move on, which needs
    // no sample of theirs: no lock then.
    if (muted && lengthsKnown && lengthsAt == sounds->replacements.load(std::memory_order_acquire)) {
        for (int offset = 0; offset < frames;) {
            const int piece = AdvanceClock(frames - offset);
            PassOver(piece);
            offset += piece;
        }
        return false;
    }
    return RenderUnderLock(click, frames);
}

bool MetronomAudioData::RenderUnderLock(float* const* click, int frames) {
    std::unique_lock<std::mutex> guard(sounds->lock, std::try_to_lock);
    if (!guard.owns_lock()) return false;
    clickLength = sounds->click.Length();
    clackLength = sounds->clack.Length();
    lengthsAt = sounds->replacements.load(std::memory_order_relaxed);
    lengthsKnown = true;
    const ClickSounds::Sound& hi = sounds->click;
    const ClickSounds::Sound& lo = sounds->clack;
    bool added = false;
    for (int offset = 0; offset < frames;) {
        const int piece = AdvanceClock(frames - offset);
        const bool audible = !muted && !waitFirstInterval;
        if (!audible || (clickLength - clickPlay <= 0 && clackLength - clackPlay <= 0)) {
            // Nothing reaches the pair, which the rack cleared: the sounds only move on.
            PassOver(piece);
            offset += piece;
            continue;
        }
        added = true;
        for (int n = offset; n < offset + piece; ++n) {
            float l = 0.0f, r = 0.0f;
            if (clickPlay < clickLength) {
                l += hi.left[static_cast<std::size_t>(clickPlay)];
                r += hi.right[static_cast<std::size_t>(clickPlay++)];
            }
            if (clackPlay < clackLength) {
                l += lo.left[static_cast<std::size_t>(clackPlay)];
                r += lo.right[static_cast<std::size_t>(clackPlay++)];
            }
            click[0][n] += gain * l;
            click[1][n] += gain * r;
        }
        offset += piece;
    }
    return added;
}

} // namespace MV::TAV::COMP
