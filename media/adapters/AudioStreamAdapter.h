#pragma once
// The layers that hold a path's stream. AudioStreamAdapter keeps the stream (owned or borrowed) and the open flag;
// on a decoder path its FadingBlocker is the virtual base that every layer above locks and pauses through.
// AudioDecoderStreamAdapter reads blocks from the decoder straight into the caller's block and stamps them with
// the source frames they came from.

#include "media/adapters/FadingBlocker.h"
#include "media/stream/AudioStream.h"

#include <atomic>
#include <concepts>
#include <memory>

namespace MV::MEDIA {

template <class S>
class AudioStreamAdapter : public FadingBlocker<Empty<S>> {
public:
    [[nodiscard]] bool IsOpen() const override { return open_.load(); }

    // While the path is closed. An owned stream goes with Close (or with the path).
    void AttachStream(std::unique_ptr<S> stream) {
        owned_ = std::move(stream);
        stream_ = owned_.get();
    }
    void AttachStream(S* borrowed) {
        owned_.reset();
        stream_ = borrowed;
    }
    [[nodiscard]] S* GetStream() const { return stream_; }
    // The open decoder's length in its own frames, 0 while none is open. Any thread: it never touches the stream,
    // which the path's closer may be deleting.
    [[nodiscard]] std::int64_t GetStreamLength() const { return streamLength_.load(std::memory_order_acquire); }

    // Marks the adapter open and reads the decoder's header, or writes the encoder's (whose format the owner set
    // before): false when the header cannot be read or written or its handling throws. The open flag stays set
    // until the stream is closed.
    [[nodiscard]] bool OpenStream() {
        open_ = true;
        if (!stream_) return false;
        try {
            if constexpr (std::derived_from<S, AudioDecoderStream>) {
                if (!stream_->ReadHeader()) return false;
                streamLength_.store(stream_->format.length, std::memory_order_release);
                return true;
            } else
                return stream_->WriteHeader();
        } catch (...) {
            return false;
        }
    }

protected:
    // Clears the open flag; an owned stream is detached from its storage and deleted, a borrowed one forgotten.
    // False when the detach failed (for an encoder: the file is not complete).
    bool CloseStream() {
        open_ = false;
        streamLength_.store(0, std::memory_order_release);
        bool ok = true;
        if (owned_) ok = owned_->DetachStorage();
        owned_.reset();
        stream_ = nullptr;
        return ok;
    }

private:
    std::unique_ptr<S> owned_;
    S* stream_ = nullptr;
    std::atomic<bool> open_{false}; // asked from any thread
    std::atomic<std::int64_t> streamLength_{0};
};

template <class S = AudioDecoderStream>
class AudioDecoderStreamAdapter : public virtual FadingBlocker<AudioStreamAdapter<S>> {
public:
    // Fills the block from the read position; the frames the decoder did not deliver are left as they were. The
    // block carries the stamps (0, position) and (n, position + n).
    int Read(DSP::AudioBlock& block) {
        S* stream = this->GetStream();
        if (!stream) return 0;
        const int n = stream->FillBlock(block);
        const auto position = static_cast<std::int32_t>(readPosition_);
        (void)block.Stamps().Add(position, 0);
        (void)block.Stamps().Add(static_cast<std::int32_t>(readPosition_ + n), n);
        readPosition_ += n;
        return n;
    }
    [[nodiscard]] std::int64_t GetReadPosition() const { return readPosition_; }

protected:
    std::int64_t readPosition_ = 0;
};

} // namespace MV::MEDIA
