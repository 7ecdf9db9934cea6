#pragma once
// Audio files made by other programs while the tests run, in a temporary folder, and the checks the readers'
// tests share: a sine's frequency and level, and a sweep of cut and flipped copies of a good file.

#include "dsp/base/AudioBlock.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/storage/MemoryStorage.h"
#include "media/stream/AudioFormatRegistry.h"
#include "media/stream/AudioStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace MediaTest {

using Bytes = std::vector<unsigned char>;

inline bool HaveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A folder of its own under /tmp, removed with the object.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/media-gen-XXXXXX";
        if (mkdtemp(pattern)) root_ = pattern;
    }
    ~TempFolder() {
        if (!root_.empty()) std::filesystem::remove_all(root_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] bool Ok() const { return !root_.empty(); }
    [[nodiscard]] std::string operator/(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
};

inline std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A decoder over a copy of bytes in memory, with its storage.
struct MemoryDecoder {
    Bytes bytes;
    std::unique_ptr<MV::GP::MemoryStorage> storage;
    std::unique_ptr<MV::MEDIA::AudioDecoderStream> decoder;

    MemoryDecoder(std::unique_ptr<MV::MEDIA::AudioDecoderStream> stream, Bytes content, bool seekable = true)
        : bytes(std::move(content))
        , storage(std::make_unique<MV::GP::MemoryStorage>())
        , decoder(std::move(stream)) {
        storage->OpenReadOnly(bytes.data(), bytes.size());
        EXPECT_TRUE(decoder->AttachStorage(storage.get(), seekable, false));
    }
    ~MemoryDecoder() {
        if (decoder) (void)decoder->DetachStorage();
    }
    MemoryDecoder(const MemoryDecoder&) = delete;
    MemoryDecoder& operator=(const MemoryDecoder&) = delete;
    MV::MEDIA::AudioDecoderStream* operator->() const { return decoder.get(); }
};

// The registered decoder for the file's extension, over the file itself, with its header read.
inline std::unique_ptr<MV::MEDIA::AudioDecoderStream> OpenFile(const std::string& path) {
    EXPECT_TRUE(MV::GP::InitStandardFileTypes());
    MV::MEDIA::RegisterAudioFormats();
    auto decoder = MV::MEDIA::OpenAudioFileForReading(MV::GP::FilePath(std::u16string(path.begin(), path.end())));
    EXPECT_NE(decoder, nullptr) << path;
    if (decoder && !decoder->ReadHeader()) {
        ADD_FAILURE() << "header of " << path;
        return nullptr;
    }
    return decoder;
}

// Reads everything from the read position in blocks of `blockFrames`, at most `limit` frames, into one channel
// vector per block channel.
inline std::vector<std::vector<float>> ReadAll(MV::MEDIA::AudioDecoderStream& decoder, int channels, std::int64_t limit,
                                               int blockFrames = 1000) {
    std::vector<std::vector<float>> out(static_cast<std::size_t>(channels));
    MV::DSP::AudioBlock block(channels, blockFrames);
    std::int64_t total = 0;
    int emptyReads = 0;
    while (total < limit && emptyReads < 2) {
        const int got = decoder.Read(block);
        if (got <= 0) {
            ++emptyReads;
            continue;
        }
        for (int c = 0; c < channels; ++c)
            out[static_cast<std::size_t>(c)].insert(out[static_cast<std::size_t>(c)].end(), block.Channel(c),
                                                    block.Channel(c) + got);
        total += got;
    }
    return out;
}

// The sine a·sin(2π f n / rate) in every channel, as signed little-endian raw samples of 16 or 24 bits.
inline double Sine(double amplitude, double frequency, double rate, std::int64_t frame) {
    return amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(frame) / rate);
}
inline bool WriteRawSine(const std::string& path, int bits, int channels, std::int64_t frames, double rate,
                         double frequency, double amplitude) {
    std::ofstream out(path, std::ios::binary);
    const double full = bits == 24 ? 8388607.0 : 32767.0;
    for (std::int64_t f = 0; f < frames; ++f) {
        const auto v = static_cast<std::int32_t>(std::lrint(Sine(amplitude, frequency, rate, f) * full));
        for (int c = 0; c < channels; ++c)
            for (int b = 0; b < bits / 8; ++b)
                out.put(static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * b)));
    }
    return static_cast<bool>(out);
}

struct Tone {
    double frequency = 0.0; // from the zero crossings, in Hz
    double rms = 0.0;
};

// Over [first, first + count): the frequency from the time between the first and the last rising zero crossing,
// the level as the RMS.
inline Tone Measure(const std::vector<float>& x, std::size_t first, std::size_t count, double rate) {
    Tone tone;
    if (first + count > x.size() || count < 2) return tone;
    double sum = 0.0, firstCross = -1.0, lastCross = -1.0;
    int crossings = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        sum += static_cast<double>(x[i]) * x[i];
        if (i > first && x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double at = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (firstCross < 0.0) firstCross = at;
            lastCross = at;
            ++crossings;
        }
    }
    tone.rms = std::sqrt(sum / static_cast<double>(count));
    if (crossings >= 2) tone.frequency = (crossings - 1) * rate / (lastCross - firstCross);
    return tone;
}

// Copies of a good file cut short at many lengths and with bytes flipped at many places. Every copy must either
// be refused by ReadHeader or read to its end, and seek, within its bounds; the sanitizers see the rest.
template <class Factory>
void DamageSweep(Factory makeDecoder, const std::vector<unsigned char>& good, std::int64_t goodLength) {
    const auto exercise = [&](const std::vector<unsigned char>& bytes, const std::string& what) {
        SCOPED_TRACE(what);
        MemoryDecoder d(makeDecoder(), bytes);
        if (!d->ReadHeader()) return;
        const std::int64_t length = d->format.length;
        EXPECT_GE(length, 0);
        EXPECT_GE(d->format.channels, 1);
        EXPECT_GE(d->format.sampleRate, 1);
        const auto all = ReadAll(*d.decoder, 2, goodLength * 2 + 100000, 777);
        EXPECT_LE(static_cast<std::int64_t>(all[0].size()), goodLength * 2 + 100000);
        for (std::int64_t at : {std::int64_t{0}, length / 2, length + 5000}) {
            if (d->Seek(at)) (void)ReadAll(*d.decoder, 1, 3000, 512);
        }
    };
    const std::size_t size = good.size();
    std::vector<std::size_t> cuts{0, 1, 3, 4, 7, 8, 11, 12, 20, 30, 40, 50, 64, 100, 200, 300, 500};
    for (std::size_t step = size / 23 + 1, at = step; at < size; at += step)
        cuts.push_back(at);
    cuts.push_back(size - 1);
    for (std::size_t cut : cuts)
        if (cut < size)
            exercise(std::vector<unsigned char>(good.begin(), good.begin() + cut), "cut " + std::to_string(cut));

    std::vector<std::size_t> flips;
    for (std::size_t at = 0; at < std::min<std::size_t>(size, 256); at += 3)
        flips.push_back(at);
    for (std::size_t step = size / 31 + 1, at = 256; at < size; at += step)
        flips.push_back(at);
    for (std::size_t at : flips)
        for (unsigned char mask : {0xFF, 0x80}) {
            std::vector<unsigned char> bytes = good;
            bytes[at] ^= mask;
            exercise(bytes, "flip " + std::to_string(at) + " by " + std::to_string(mask));
        }
}

} // namespace MediaTest
