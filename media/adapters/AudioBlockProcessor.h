#pragma once
// The outermost layer of a playback path: its tracks, the path's own open flag, and the read that the audio side
// (or a worker) calls under the path's lock. ClickDecoder is the path that turns a click sound of any supported
// file into stereo at the engine's rate.

#include "media/adapters/AudioStreamAdapter.h"
#include "media/adapters/MonoStereoConverter.h"
#include "media/adapters/SampleRateConverter.h"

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
        bool play = false;
        PositionQueue<float> positions;
        std::int32_t framesSinceEntry = 0;
        float lastFraction = 0.0f;
    };

    // Not on the audio thread. The result is the path's open flag.
    [[nodiscard]] bool Open(int tracks) {
        this->PauseAndLock();
        tracks_.resize(static_cast<std::size_t>(std::max(tracks, 0)));
        for (Track& track : tracks_) {
            track.play = false;
            track.positions.Resize(kPositionEntries);
            track.positions.Reset();
            track.framesSinceEntry = 0;
            track.lastFraction = 0.0f;
        }
        pathOpen_ = L::Open(tracks);
        this->Unlock();
        return pathOpen_;
    }

    // With tryLock (the audio thread's form) a busy path gives a silent block and reads nothing.
    int Read(DSP::AudioBlock& block, int /*track*/, bool tryLock) {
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

    // Encoder paths, audio thread: hands the block to the layers below, which never wait.
    int Write(const DSP::ConstAudioBlock& block, int track) { return L::Write(block, track); }

    // Stops the tracks, then detaches and deletes an owned stream (a layer that runs a worker closes its own
    // way). Not on the audio thread. False when the stream could not be completed: for an encoder path, the file
    // does not hold everything that was written to the path.
    bool Close() {
        for (Track& track : tracks_)
            track.play = false;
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

    [[nodiscard]] bool IsPathOpen() const { return pathOpen_; }
    [[nodiscard]] int GetTrackCount() const { return static_cast<int>(tracks_.size()); }
    [[nodiscard]] Track& GetTrack(int i) { return tracks_[static_cast<std::size_t>(i)]; }

private:
    std::vector<Track> tracks_;
    bool pathOpen_ = false;
};

using ClickDecoder =
    AudioBlockProcessor<SampleRateConverter<MonoStereoConverter<AudioDecoderStreamAdapter<AudioDecoderStream>>>>;

} // namespace MV::MEDIA
