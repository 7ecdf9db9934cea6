#pragma once
// The audio file streams: one class per format, reading through AudioDecoderStream or writing through
// AudioEncoderStream. Both rest on one AudioStream part that holds the file's format record, the storage the stream
// works on and the file's tags. A stream is created unattached, attached to a storage, used by one thread at a time,
// and detached; a writer brings its header up to date when it is detached.

#include "dsp/base/AudioBlock.h"
#include "gp/storage/IStorage.h"
#include "media/stream/Metadata.h"

#include <cstdint>

namespace MV::MEDIA {

// Plain data, copied by value.
struct AudioStreamFormat {
    bool valid = false; // decoders: the header was read; encoders: the creator set the format
    std::int32_t sampleRate = 44100;
    std::int64_t length = 0; // in frames; an encoder keeps the highest frame written
    std::int32_t channels = 2;
    std::int32_t bits = 16; // bits per sample in the file (16 for decoded compressed formats)
    std::int32_t bitRate = 705600;
    bool variableBitRate = false;
    std::int32_t framesPerBlock = 1024;
    std::int64_t blockCount = 0;
    bool seekable = false;
};

class AudioStream : public Metadata {
public:
    AudioStream() = default;
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;
    // Releases an owned storage that the owner left attached (without the format's own detach steps; concrete
    // streams detach in their destructors).
    ~AudioStream() override;

    // The frame at which the next Read or Write works.
    [[nodiscard]] virtual bool Seek(std::int64_t frame) = 0;
    virtual void SetFormat(const AudioStreamFormat& newFormat) { format = newFormat; }
    // Keeps the storage; with owns the stream deletes it when detached. A stream that is still attached detaches
    // first.
    [[nodiscard]] virtual bool AttachStorage(GP::IStorage* storage, bool seekable, bool owns);
    // Ends the use of the storage. False when the storage failed on the way or, for an owned file being written,
    // when its save did not complete (the old file is then left as it was).
    virtual bool DetachStorage();

    [[nodiscard]] bool IsAttached() const { return storage_ != nullptr; }
    [[nodiscard]] GP::IStorage* GetStorage() const { return storage_; }
    [[nodiscard]] bool IsStorageSeekable() const { return seekable_; }
    [[nodiscard]] bool OwnsStorage() const { return ownsStorage_; }

    AudioStreamFormat format;

private:
    bool ReleaseStorage();

    GP::IStorage* storage_ = nullptr;
    bool seekable_ = false;
    bool ownsStorage_ = false;
};

class AudioDecoderStream : public virtual AudioStream {
public:
    // False when the storage does not hold a file of this format or the file is damaged.
    [[nodiscard]] virtual bool ReadHeader() = 0;
    // Fills the block's length in frames from the read position; frames past the end become silence. Returns the
    // frames that came from the file.
    virtual int Read(DSP::AudioBlock& block) = 0;
    // Reads through views of the block until it is full or a Read delivers nothing; the block's stamps are cleared
    // first. Returns the frames read.
    int FillBlock(DSP::AudioBlock& block);
};

class AudioEncoderStream : public virtual AudioStream {
public:
    // Called once after AttachStorage, with the format set.
    [[nodiscard]] virtual bool WriteHeader() { return true; }
    // Writes the block's length in frames at the write position. Returns the frames that reached the storage.
    virtual int Write(const DSP::ConstAudioBlock& block) = 0;
};

} // namespace MV::MEDIA
