/*
 * Compresses and decompresses through zlib on top of an inner storage, and imitates seeking on a
 * stream that only runs forward. Positions count uncompressed bytes. Open sets up both zlib states
 * whatever the mode, Read and Write each drive their own, and Close finishes pending output before
 * freeing them. Seek reaches its target by reading and discarding, after a Rewind if the target
 * lies behind.
 */
#include "gp/storage/ZLibStorage.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace MV::GP {

namespace {
constexpr std::size_t kZlibBufferSize = 32768;
constexpr std::size_t kSkipPieceSize = 102400;
constexpr int kCompressionLevel = 9;
} // namespace

std::int64_t EmulatedSeekingStorage::Seek(std::int64_t offset, SeekOrigin origin) {
    // On an unusable stream a relative seek only reports the position and leaves the state as it
    // is.
    if (origin == SeekOrigin::Current && !IsUsable()) return Tell();
    if (!IsOpen()) return -1;
    std::int64_t target = 0;
    switch (origin) {
    case SeekOrigin::Begin:
        target = offset;
        break;
    case SeekOrigin::Current:
        target = Tell() + offset;
        break;
    case SeekOrigin::End:
        // The uncompressed length is not known before everything has been inflated.
        state_ = StorageState::Error;
        return -1;
    }
    if (target < 0) {
        state_ = StorageState::Error;
        return -1;
    }
    std::int64_t skip = 0;
    // From 300000 to 250000, the stream restarts and discards 102400, 102400 and 45200 bytes; from
    // 100 to 400 it just discards 300. Rewinding can also bring a stream out of the Error state.
    if (target < Tell()) {
        Rewind();
        skip = target;
    } else {
        skip = target - Tell();
    }
    if (skip > 0) {
        std::vector<unsigned char> scratch(static_cast<std::size_t>(std::min<std::int64_t>(skip, kSkipPieceSize)));
        while (skip > 0) {
            const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(skip, kSkipPieceSize));
            // A target past the end of the data leaves the stream in error, at the position it
            // actually reached.
            if (Read(scratch.data(), piece) != piece) {
                state_ = StorageState::Error;
                break;
            }
            skip -= static_cast<std::int64_t>(piece);
        }
    }
    return Tell();
}

struct ZLibStorage::Inflater {
    z_stream stream{};
    unsigned char input[kZlibBufferSize];
};

struct ZLibStorage::Deflater {
    z_stream stream{};
    unsigned char output[kZlibBufferSize];
};

// Constructor and destructor are defined here because the unique_ptr members need the complete
// Inflater and Deflater types.
ZLibStorage::ZLibStorage() = default;

ZLibStorage::~ZLibStorage() {
    (void)Close();
}

bool ZLibStorage::Open(IStorage* inner) {
    (void)Close();
    if (!inner) return false;
    innerStart_ = inner->Tell();
    outputPending_ = false;
    auto inflater = std::make_unique<Inflater>();
    if (inflateInit(&inflater->stream) != Z_OK) return false;
    auto deflater = std::make_unique<Deflater>();
    if (deflateInit(&deflater->stream, kCompressionLevel) != Z_OK) {
        // The unique_ptr frees only the struct; what zlib allocated for it must be released by
        // inflateEnd.
        inflateEnd(&inflater->stream);
        return false;
    }
    // Only the pointers move. zlib's internal state refers back to its z_stream, so the structs
    // must keep their addresses.
    inflater_ = std::move(inflater);
    deflater_ = std::move(deflater);
    inner_ = inner;
    position_ = 0;
    mode_ = inner->GetMode();
    state_ = StorageState::Ok;
    return true;
}

bool ZLibStorage::Close() {
    bool ok = true;
    if (inflater_) {
        inflateEnd(&inflater_->stream);
        inflater_.reset();
    }
    if (deflater_) {
        // Write returns 0 both for a completed stream and for a failure, so the state decides. If
        // nothing was written, nothing is pending and the inner storage receives no bytes at all.
        if (outputPending_) ok = Write(nullptr, 0) == 0 && state_ != StorageState::Error;
        deflateEnd(&deflater_->stream);
        deflater_.reset();
    }
    outputPending_ = false;
    inner_ = nullptr;
    mode_ = StorageMode::None;
    state_ = StorageState::Closed;
    return ok;
}

std::size_t ZLibStorage::Read(void* buffer, std::size_t count) {
    if (!IsUsable() || !inner_ || !inflater_) return 0;
    if (count == 0) return 0;
    z_stream& z = inflater_->stream;
    z.next_out = static_cast<Bytef*>(buffer);
    z.avail_out = static_cast<uInt>(count);
    while (z.avail_out > 0) {
        if (z.avail_in == 0) {
            z.next_in = inflater_->input;
            // Input is fetched up to 32768 bytes ahead, so the inner position can lie beyond the
            // compressed data already used. When the inner storage has no more, inflate cannot
            // progress, its result is not Z_OK, and the read fails below.
            z.avail_in = static_cast<uInt>(inner_->Read(inflater_->input, kZlibBufferSize));
        }
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            // The compressed data end before the request is met: deliver what there is and report it.
            if (z.avail_out > 0) state_ = StorageState::Error;
            break;
        }
        if (result != Z_OK) {
            state_ = StorageState::Error;
            // The position does not move here, even if part of the buffer has already been filled.
            return 0;
        }
    }
    const std::size_t produced = count - z.avail_out;
    position_ += static_cast<std::int64_t>(produced);
    return produced;
}

std::size_t ZLibStorage::Write(const void* buffer, std::size_t count) {
    if (!IsUsable() || !inner_ || !deflater_) return 0;
    // An ordinary empty write must not end the stream; only a null buffer with count 0 gets
    // through to Z_FINISH.
    if (buffer && count == 0) return 0;
    z_stream& z = deflater_->stream;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
    z.avail_in = static_cast<uInt>(count);
    const int flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
        z.next_out = deflater_->output;
        z.avail_out = kZlibBufferSize;
        const int result = deflate(&z, flush);
        if (!(result == Z_OK || (flush == Z_FINISH && result == Z_STREAM_END))) {
            state_ = StorageState::Error;
            return 0;
        }
        const std::size_t produced = kZlibBufferSize - z.avail_out;
        // deflate may hold input back, so a small write can succeed before its data reach the
        // inner storage.
        if (produced && inner_->Write(deflater_->output, produced) != produced) {
            state_ = StorageState::Error;
            return 0;
        }
    } while (z.avail_out == 0);
    position_ += static_cast<std::int64_t>(count);
    // Data set the flag and completion clears it, which keeps Close and Seek from finishing the
    // same stream twice.
    outputPending_ = count > 0;
    return count;
}

std::int64_t ZLibStorage::Tell() {
    return IsOpen() ? position_ : -1;
}

std::int64_t ZLibStorage::Seek(std::int64_t offset, SeekOrigin origin) {
    // After data have been written, any seek completes the compressed stream, even one by 0 from
    // the current position. Tell gives the position without that effect.
    if (deflater_ && outputPending_) (void)Write(nullptr, 0);
    return EmulatedSeekingStorage::Seek(offset, origin);
}

void ZLibStorage::Rewind() {
    if (!inflater_ || !inner_) return;
    inflateReset(&inflater_->stream);
    // inflateReset leaves the input fields alone. Bytes left from the old position would otherwise
    // be taken for the start of the stream; a zero avail_in makes the next Read fetch afresh.
    inflater_->stream.next_in = nullptr;
    inflater_->stream.avail_in = 0;
    inflater_->stream.next_out = nullptr;
    inflater_->stream.avail_out = 0;
    position_ = 0;
    inner_->Seek(innerStart_, SeekOrigin::Begin);
    state_ = inner_->IsUsable() ? StorageState::Ok : StorageState::Error;
}

} // namespace MV::GP
