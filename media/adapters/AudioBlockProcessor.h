#pragma once
// The outermost layer of a playback path: its tracks, the path's own open flag, and the read that the audio side
// (or a worker) calls under the path's lock. ClickDecoder is the path that turns a click sound of any supported
// file into stereo at the engine's rate.

#include "media/adapters/AudioStreamAdapter.h"
#include "media/adapters/MonoStereoConverter.h"
#include "media/adapters/SampleRateConverter.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace MV::MEDIA {

// A ring of {frames, position fraction} entries: where a track's source stood a number of frames ago.
template <class T>
class PositionQueue {
public:
    struct Entry {
        std::int32_t frames = 0;
        T fraction = T{};
    };

    // A new count gives new entries, all {0, 0}; the same count keeps them.
    void Resize(int count) {
        if (count == Count()) return;
        entries_.assign(static_cast<std::size_t>(std::max(count, 0)), Entry{});
    }
    void Reset() { std::fill(entries_.begin(), entries_.end(), Entry{}); }
    [[nodiscard]] int Count() const { return static_cast<int>(entries_.size()); }
    [[nodiscard]] Entry& operator[](int i) { return entries_[static_cast<std::size_t>(i)]; }
    [[nodiscard]] const Entry& operator[](int i) const { return entries_[static_cast<std::size_t>(i)]; }

private:
    std::vector<Entry> entries_;
};

template <class L>
class AudioBlockProcessor : public L {
public:
    static constexpr int kPositionEntries = 32;

    struct Track {
        std::atomic<bool> play{false};
        PositionQueue<float> positions; // the reading thread's
        std::int32_t framesSinceEntry = 0;
        float lastFraction = 0.0f;
        std::atomic<float> published{0.0f};     // the fraction at the look-back, for other threads
        std::atomic<float> seekFraction{-1.0f}; // set by a seek, taken by the next read
    };

    // Not on the audio thread. The result is the path's open flag.
    [[nodiscard]] bool Open(int tracks) {
        this->PauseAndLock();
        tracks_.clear();
        for (int i = 0; i < std::max(tracks, 0); ++i) {
            auto track = std::make_unique<Track>();
            track->positions.Resize(kPositionEntries);
            tracks_.push_back(std::move(track));
        }
        pathOpen_ = L::Open(tracks);
        this->Unlock();
        return pathOpen_;
    }

    // With tryLock (the audio thread's form) a busy path gives a silent block and reads nothing. On a read-ahead
    // path the block comes from the frames decoded ahead while the track plays, and silence while it does not;
    // the path's output fade runs over it either way.
    int Read(DSP::AudioBlock& block, int track, bool tryLock) {
        if constexpr (requires(L & layer, DSP::AudioBlock & b) { layer.ReadTrack(b, 0); }) {
            return ReadAhead(block, track);
        } else {
            GP::Mutex& lock = this->GetLock();
            if (tryLock) {
                if (!lock.TryLock()) {
                    block.ClearRange(0, block.Length());
                    return 0;
                }
            } else {
                lock.Lock();
            }
            const int frames = L::Read(block);
            lock.Unlock();
            return frames;
        }
    }

    // Read-ahead paths, any thread: playback of the track goes on at this frame (engine rate, stretched).
    void Seek(std::int64_t frames, int track) {
        L::Seek(frames, track);
        if (track < 0 || track >= GetTrackCount()) return;
        const auto length = static_cast<double>(this->GetStretchedLength());
        const float fraction = length > 0 ? static_cast<float>(static_cast<double>(frames) / length) : 0.0f;
        Track& t = GetTrack(track);
        t.published.store(fraction, std::memory_order_relaxed);
        t.seekFraction.store(fraction, std::memory_order_release);
    }
    // Any thread: where the track's source stood `lookBack` frames before the newest block, as a fraction of the
    // file. The ring is the reading thread's; it publishes the answer for the look-back set here.
    void SetPositionLookBack(int frames) noexcept { lookBack_.store(std::max(frames, 0), std::memory_order_relaxed); }
    [[nodiscard]] float GetPositionFraction(int track) const {
        if (track < 0 || track >= GetTrackCount()) return 0.0f;
        return tracks_[static_cast<std::size_t>(track)]->published.load(std::memory_order_relaxed);
    }

    // Encoder paths, audio thread: hands the block to the layers below, which never wait.
    int Write(const DSP::ConstAudioBlock& block, int track) { return L::Write(block, track); }

    // Stops the tracks, then detaches and deletes an owned stream (a layer that runs a worker closes its own
    // way). Not on the audio thread. False when the stream could not be completed: for an encoder path, the file
    // does not hold everything that was written to the path.
    bool Close() {
        for (auto& track : tracks_)
            track->play = false;
        pathOpen_ = false;
        if constexpr (requires(L & layer) { layer.CloseLayer(); }) {
            return L::CloseLayer();
        } else {
            this->PauseAndLock();
            const bool ok = this->CloseStream();
            this->Unlock();
            return ok;
        }
    }

    [[nodiscard]] bool IsPathOpen() const { return pathOpen_.load(); }
    [[nodiscard]] int GetTrackCount() const { return static_cast<int>(tracks_.size()); }
    [[nodiscard]] Track& GetTrack(int i) { return *tracks_[static_cast<std::size_t>(i)]; }

private:
    int ReadAhead(DSP::AudioBlock& block, int track) {
        GP::MutexTryLock lock(this->GetLock()); // busy while the path opens or closes
        if (!lock.owns()) {
            block.ClearRange(0, block.Length());
            return 0;
        }
        Track* t = track >= 0 && track < GetTrackCount() ? &GetTrack(track) : nullptr;
        block.Stamps().Clear();
        int frames = 0;
        if (t) TakeSeek(*t);
        if (pathOpen_ && t && t->play.load(std::memory_order_relaxed)) {
            frames = L::ReadTrack(block, track);
            RecordPositions(*t, block);
        } else {
            block.ClearRange(0, block.Length());
            if (t) t->framesSinceEntry += block.Length();
        }
        this->ApplyFade(block);
        return frames;
    }

    void TakeSeek(Track& t) {
        const float fraction = t.seekFraction.exchange(-1.0f, std::memory_order_acq_rel);
        if (fraction < 0.0f) return;
        for (int i = 0; i < t.positions.Count(); ++i)
            t.positions[i] = {-1, fraction};
        t.framesSinceEntry = 0;
        t.lastFraction = fraction;
    }

    // One ring entry per stamp: the frames since the entry before it and the source's fraction there.
    void RecordPositions(Track& t, const DSP::AudioBlock& block) {
        const auto length = static_cast<double>(this->GetSourceLength());
        const DSP::PositionStamps& stamps = static_cast<const DSP::ConstAudioBlock&>(block).Stamps();
        int last = 0;
        for (int i = 0; i < stamps.Count(); ++i) {
            t.framesSinceEntry += stamps[i].offset - last;
            last = stamps[i].offset;
            t.lastFraction = length > 0 ? static_cast<float>(stamps[i].position / length) : 0.0f;
            std::rotate(&t.positions[0], &t.positions[1], &t.positions[0] + t.positions.Count());
            t.positions[t.positions.Count() - 1] = {t.framesSinceEntry, t.lastFraction};
            t.framesSinceEntry = 0;
        }
        t.framesSinceEntry += block.Length() - last;
        t.published.store(LookBack(t, lookBack_.load(std::memory_order_relaxed)), std::memory_order_relaxed);
    }

    // Walks from the newest entry back until the frames add up to `frames`.
    static float LookBack(const Track& t, int frames) {
        const int count = t.positions.Count();
        if (count == 0) return t.lastFraction;
        int sum = t.framesSinceEntry;
        for (int i = count - 1; i >= 0; --i) {
            if (sum >= frames || t.positions[i].frames < 0) return t.positions[i].fraction;
            sum += t.positions[i].frames;
        }
        return t.positions[0].fraction;
    }

    std::vector<std::unique_ptr<Track>> tracks_;
    std::atomic<int> lookBack_{0};
    std::atomic<bool> pathOpen_{false}; // read by the audio thread
};

using ClickDecoder =
    AudioBlockProcessor<SampleRateConverter<MonoStereoConverter<AudioDecoderStreamAdapter<AudioDecoderStream>>>>;

} // namespace MV::MEDIA
