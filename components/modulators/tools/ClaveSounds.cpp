/*
 * Synthesises a clave stroke, packs it as a WAV file in memory and opens a decoder on it. Samples
 * pass from the renderer to the image writer and then into a growable memory storage that the
 * decoder reads. Nothing is cached: each call renders the stroke again at the rate it is given.
 */
#include "components/modulators/tools/ClaveSounds.h"

#include "gp/storage/MemoryStorage.h"
#include "media/wav/WaveDecoderStream.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MV::TAV::COMP {

namespace {

// Lowest byte first, as RIFF requires on any host: 44100 (0xAC44) in four bytes goes out as 44 AC
// 00 00.
void PutLittle(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu));
}

// The array of five is four characters and the terminator, which is not written.
void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

std::vector<std::uint8_t> WaveImage(const std::vector<float>& samples, int rate) {
    constexpr int kBytesPerSample = 2;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: the 44 header bytes less those 8 give
    // 36.
    PutLittle(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLittle(out, 16, 4);
    PutLittle(out, 1, 2); // integer PCM
    PutLittle(out, 1, 2); // mono
    PutLittle(out, static_cast<std::uint32_t>(rate), 4);
    PutLittle(out, static_cast<std::uint32_t>(rate * kBytesPerSample), 4);
    PutLittle(out, kBytesPerSample, 2);
    PutLittle(out, 16, 2);
    PutTag(out, "data");
    PutLittle(out, dataBytes, 4);
    for (float s : samples) {
        // The clamp keeps the product within 16 bits: 1 gives 32767 and -1 gives -32767, so -32768
        // is not used.
        const auto v = static_cast<std::int16_t>(std::lrint(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        PutLittle(out, static_cast<std::uint16_t>(v), 2);
    }
    return out;
}

} // namespace

std::vector<float> RenderClave(const ClaveRecipe& recipe, int rate) {
    // Rounded to the nearest frame, and at least one: 0.06 s at 48000 Hz makes 2880 frames.
    const int frames = std::max(1, static_cast<int>(recipe.length * static_cast<float>(rate) + 0.5f));
    // A quarter sine from just above zero: the first sample already sounds.
    const double attackFrames = std::max(1.0, static_cast<double>(recipe.attack) * rate);
    std::vector<double> raw(static_cast<std::size_t>(frames));
    double peak = 0.0;
    for (int n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        double s = 0.0;
        // Cosine phase: the struck bar starts from its largest displacement.
        for (const ClavePartial& p : recipe.partials)
            s += p.level * std::exp(-t / p.decay) * std::cos(2.0 * std::numbers::pi * p.hz * t);
        // With an attack of 0.0005 s at 48000 Hz the divisor is about 25, so the factor climbs
        // from about 0.06 at frame 0 to nearly 1 at frame 23.
        if (n < attackFrames) s *= std::sin(0.5 * std::numbers::pi * (n + 1) / (attackFrames + 1.0));
        raw[static_cast<std::size_t>(n)] = s;
        peak = std::max(peak, std::fabs(s));
    }
    // The peak is known only once all frames are rendered, hence the second pass; an all-zero
    // stroke stays zero instead of being divided by zero.
    const double scale = peak > 0.0 ? recipe.peak / peak : 0.0;
    std::vector<float> out(raw.size());
    for (std::size_t n = 0; n < out.size(); ++n)
        out[n] = static_cast<float>(raw[n] * scale);
    return out;
}

std::vector<std::uint8_t> ClaveWaveImage(ClaveSound sound, int rate) {
    return WaveImage(RenderClave(sound == ClaveSound::High ? kHighClave : kLowClave, rate), rate);
}

std::unique_ptr<MEDIA::AudioDecoderStream> OpenClave(ClaveSound sound, int rate) {
    const std::vector<std::uint8_t> image = ClaveWaveImage(sound, rate);
    auto storage = std::make_unique<GP::MemoryStorage>();
    if (!storage->OpenGrowable(GP::StorageMode::ReadWrite, image.size(), 0)) return nullptr;
    if (storage->Write(image.data(), image.size()) != image.size()) return nullptr;
    (void)storage->Seek(0, GP::SeekOrigin::Begin);
    auto decoder = MEDIA::CreateWaveDecoderStream();
    if (!decoder->AttachStorage(storage.get(), true, true)) return nullptr;
    (void)storage.release();
    return decoder;
}

} // namespace MV::TAV::COMP
