/*
 * Wraps one libmpg123 handle in feed mode and turns whole frames into interleaved floats. Create
 * makes the handle, Reset reopens its feed, and Decode pushes one frame in and drains what that
 * completes. Initialise tries bytes on a second handle, so the one that plays keeps its state.
 * With no handle, before Create or after a failed Reset, Initialise and Decode return false.
 */
#include "media/mp3/Mp3FrameDecoder.h"

#include <mpg123.h>

#include <mutex>

namespace MV::MEDIA {

namespace {

// Every rate in float, as many channels as the stream has; the info frame of an encoder is decoded as the
// (silent) frame it is, and no samples are trimmed, so that every frame gives its samples and the frame index
// stays the sample index.
mpg123_handle* NewHandle() {
    static std::once_flag initialised;
    std::call_once(initialised, [] { (void)mpg123_init(); });
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return nullptr;
    bool ok = mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT | MPG123_IGNORE_INFOFRAME, 0) ==
                  MPG123_OK &&
              mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0) == MPG123_OK &&
              mpg123_format_none(handle) == MPG123_OK;
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    // The format table was emptied just above, so each rate is enabled again with float as its
    // only encoding; one refusal gives up the whole handle.
    for (std::size_t i = 0; ok && i < count; ++i)
        ok = mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) == MPG123_OK;
    if (!ok || mpg123_open_feed(handle) != MPG123_OK) {
        mpg123_delete(handle);
        return nullptr;
    }
    return handle;
}

} // namespace

Mp3FrameDecoder::~Mp3FrameDecoder() {
    if (handle_) mpg123_delete(handle_);
}

bool Mp3FrameDecoder::Create() {
    if (handle_) mpg123_delete(handle_);
    handle_ = NewHandle();
    return handle_ != nullptr;
}

void Mp3FrameDecoder::Reset() {
    if (!handle_) return;
    mpg123_close(handle_);
    if (mpg123_open_feed(handle_) != MPG123_OK) {
        mpg123_delete(handle_);
        handle_ = nullptr;
    }
}

bool Mp3FrameDecoder::Initialise(const unsigned char* bytes, std::size_t count) const {
    if (!handle_ || !bytes || count == 0) return false;
    mpg123_handle* probe = NewHandle();
    if (!probe) return false;
    off_t frame = 0;
    unsigned char* audio = nullptr;
    std::size_t produced = 0;
    // The first successful decode call on a new handle reports the format it found and no samples,
    // so MPG123_NEW_FORMAT is the proof of a usable frame.
    const bool ok = mpg123_feed(probe, bytes, count) == MPG123_OK &&
                    mpg123_decode_frame(probe, &frame, &audio, &produced) == MPG123_NEW_FORMAT;
    mpg123_delete(probe);
    return ok;
}

bool Mp3FrameDecoder::Decode(const unsigned char* frame, std::size_t size, std::vector<float>& samples, int& channels) {
    samples.clear();
    if (!handle_ || mpg123_feed(handle_, frame, size) != MPG123_OK) return false;
    for (;;) {
        off_t number = 0;
        unsigned char* audio = nullptr;
        std::size_t bytes = 0;
        const int result = mpg123_decode_frame(handle_, &number, &audio, &bytes);
        // This is the normal way out, with or without samples gathered. A stereo frame of 1152
        // samples arrives as 9216 bytes and adds 2304 floats.
        if (result == MPG123_NEED_MORE) break;
        if (result == MPG123_NEW_FORMAT) continue;
        if (result != MPG123_OK) return false;
        long rate = 0;
        int encoding = 0;
        if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || channels < 1) return false;
        const auto* values = reinterpret_cast<const float*>(audio);
        samples.insert(samples.end(), values, values + bytes / sizeof(float));
    }
    return true;
}

} // namespace MV::MEDIA
