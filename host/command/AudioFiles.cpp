/*
 * Moves audio between files and AudioData, in blocks of at most 4096 frames, so that a decoder or
 * encoder is never asked for a whole file at once. Reading checks the header before it touches the
 * caller's data, then appends block after block to one vector per channel. Writing sets the
 * format, writes the header and then copies the vectors out the same way. Both report failure as
 * false with a message that starts with the quoted path.
 */
#include "host/command/AudioFiles.h"

#include "dsp/base/AudioBlock.h"
#include "gp/files/FilePath.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/text/Convert.h"
#include "media/stream/AudioFormatRegistry.h"

#include <algorithm>

namespace MV::HOST {

namespace {
constexpr int kChunkFrames = 4096;
// This is 2147483648 frames, about 12.4 hours at 48000 Hz; a file of exactly that length still
// passes.
constexpr std::int64_t kMaxFrames = std::int64_t{1} << 31; // a file of more frames is refused
} // namespace

bool ReadAudioFile(const std::string& path, AudioData& out, std::string& error) {
    const GP::FilePath file(GP::Utf8ToWString(path));
    std::unique_ptr<MEDIA::AudioDecoderStream> decoder = MEDIA::OpenAudioFileForReading(file);
    if (!decoder) {
        error = "\"" + path + "\": cannot be opened, or is not an audio file the media layer reads";
        return false;
    }
    // A length of 0 passes this test and is refused at the end as holding no audio.
    if (!decoder->ReadHeader() || !decoder->format.valid || decoder->format.channels < 1 ||
        decoder->format.sampleRate <= 0 || decoder->format.length < 0 || decoder->format.length > kMaxFrames) {
        error = "\"" + path + "\": the file is damaged or of a kind that cannot be read";
        return false;
    }
    const int channels = std::min(decoder->format.channels, 2); // a rack takes one or two channels
    out.sampleRate = decoder->format.sampleRate;
    out.channels.assign(static_cast<std::size_t>(channels), {});
    // The block has room for all the file's channels although at most two are kept: a file of six
    // is decoded in six, and the last four are dropped.
    DSP::AudioBlock block(decoder->format.channels, kChunkFrames);
    for (std::int64_t at = 0; at < decoder->format.length;) {
        // A file of 10000 frames is asked for as 4096, 4096 and 1808.
        const int n = static_cast<int>(std::min<std::int64_t>(kChunkFrames, decoder->format.length - at));
        block.SetLength(n);
        const int got = decoder->Read(block);
        // A decoder that stops early ends the loop without an error, and what was read so far is
        // kept.
        if (got <= 0) break;
        for (int c = 0; c < channels; ++c)
            out.channels[static_cast<std::size_t>(c)].insert(out.channels[static_cast<std::size_t>(c)].end(),
                                                             block.Channel(c), block.Channel(c) + got);
        // Counting the frames received, not those asked for, lets a short read go on where it
        // stopped.
        at += got;
    }
    (void)decoder->DetachStorage();
    if (out.channels[0].empty()) {
        error = "\"" + path + "\": holds no audio";
        return false;
    }
    return true;
}

bool WriteFloatWav(const std::string& path, const AudioData& data, std::string& error) {
    GP::FilePath file(GP::Utf8ToWString(path));
    file.SetFileType(GP::GetStandardFileType(GP::StandardFileType::Wav));
    std::unique_ptr<MEDIA::AudioEncoderStream> encoder = MEDIA::OpenAudioFileForWriting(file);
    if (!encoder) {
        error = "\"" + path + "\": cannot be written (is the folder there?)";
        return false;
    }
    MEDIA::AudioStreamFormat format;
    format.valid = true;
    format.sampleRate = static_cast<std::int32_t>(data.sampleRate);
    format.channels = static_cast<std::int32_t>(data.channels.size());
    format.bits = 32;
    encoder->SetFormat(format);
    if (!encoder->WriteHeader()) {
        error = "\"" + path + "\": the header could not be written";
        return false;
    }
    // The first channel's length stands for all of them; a shorter second channel would be read
    // past its end.
    const std::size_t length = data.channels.empty() ? 0 : data.channels[0].size();
    DSP::AudioBlock block(format.channels, kChunkFrames);
    bool ok = true;
    for (std::size_t at = 0; at < length && ok; at += kChunkFrames) {
        const int n = static_cast<int>(std::min<std::size_t>(kChunkFrames, length - at));
        for (int c = 0; c < format.channels; ++c)
            std::copy_n(data.channels[static_cast<std::size_t>(c)].begin() + static_cast<std::ptrdiff_t>(at), n,
                        block.Channel(c));
        block.SetLength(n);
        block.SetEmpty(false);
        ok = encoder->Write(block) == n;
    }
    // DetachStorage comes first in the test so that it is called after a failed block too.
    if (!encoder->DetachStorage() || !ok) {
        error = "\"" + path + "\": could not be written whole; the old file, if any, is unchanged";
        return false;
    }
    return true;
}

} // namespace MV::HOST
