/*
 * Reads WAV files into interleaved 32-bit samples and writes such samples back as 32-bit integer
 * WAV. The reader loads the whole file, walks its chunks to find the format and the sample bytes,
 * and only then converts, so the two chunks may come in either order. Narrower samples are moved
 * up to the top of the 32 bits, so full scale is the same for every source width.
 */
#include "driver/asiohost/WaveFile.h"

#include "gp/files/SafeSave.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace MV::ASIOHOST {

namespace {

constexpr std::size_t kMaxFileBytes = std::size_t{1} << 31;

std::uint32_t U32(const std::uint8_t* p) {
    // Little-endian: the bytes 44 AC 00 00 give 44100. The top byte is widened to unsigned first,
    // so its high bit is not shifted into an int's sign.
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

} // namespace

std::optional<WaveData> ReadWaveFile(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    file.seekg(0, std::ios::end);
    const auto length = static_cast<std::size_t>(file.tellg());
    // Checked before the buffer is allocated. A failed tellg gives -1, which becomes a huge size
    // and is turned away here too.
    if (length > kMaxFileBytes) {
        error = "file too large";
        return std::nullopt;
    }
    file.seekg(0);
    std::vector<std::uint8_t> bytes(length);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return std::nullopt;
    }
    std::uint16_t format = 0, bits = 0;
    WaveData data;
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = U32(&bytes[at + 4]);
        const std::size_t body = at + 8;
        // A chunk that claims more than is left ends the walk; what was found before it still
        // counts.
        if (size > bytes.size() - body) break;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            format = U16(&bytes[body]);
            data.channels = U16(&bytes[body + 2]);
            data.sampleRate = U32(&bytes[body + 4]);
            bits = U16(&bytes[body + 14]);
            // The extensible format keeps the real format code in the first two bytes of its
            // subformat, 24 bytes into the chunk.
            if (format == 0xFFFE && size >= 40) format = U16(&bytes[body + 24]);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            samples = &bytes[body];
            sampleBytes = size;
        }
        // Chunks are padded to an even length: a 5-byte body is followed by one byte that its size
        // does not count.
        at = body + size + (size & 1);
    }
    const bool integer = format == 1 && (bits == 16 || bits == 24 || bits == 32);
    const bool floating = format == 3 && bits == 32;
    if (samples == nullptr || data.channels == 0 || data.channels > 256 || (!integer && !floating)) {
        error = "unsupported WAV format (16, 24 or 32-bit integers or 32-bit floats)";
        return std::nullopt;
    }
    const std::size_t width = bits / 8;
    // Rounds down to whole frames: 1003 bytes of 16-bit stereo hold 501 samples, of which 500 are
    // kept.
    const std::size_t count = sampleBytes / width / data.channels * data.channels;
    data.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = samples + i * width;
        std::int32_t value = 0;
        if (floating) {
            float f = 0;
            std::memcpy(&f, p, 4);
            const double scaled = static_cast<double>(f) * 2147483648.0;
            // 0.5 becomes 1073741824. 1.0 scales to 2147483648, one more than fits, so it is
            // clamped before the cast.
            value = scaled >= 2147483647.0    ? INT32_MAX
                    : scaled <= -2147483648.0 ? INT32_MIN
                                              : static_cast<std::int32_t>(scaled);
        } else if (width == 2) {
            value = static_cast<std::int32_t>(static_cast<std::uint32_t>(U16(p)) << 16);
        } else if (width == 3) {
            // Shifted up as unsigned, which also puts the sign bit in place: FF FF FF becomes
            // FFFFFF00, or -256.
            value = static_cast<std::int32_t>((p[0] | p[1] << 8 | std::uint32_t{p[2]} << 16) << 8);
        } else {
            value = static_cast<std::int32_t>(U32(p));
        }
        data.samples[i] = value;
    }
    return data;
}

bool WriteWaveFile(const std::string& path, const WaveData& data) {
    const std::uint64_t dataBytes = std::uint64_t{data.samples.size()} * 4;
    if (data.channels == 0 || dataBytes > 0xFFFFFFF0u) return false;
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Counts all that follows this field: the 44-byte header less its first 8 bytes, plus the
    // samples. 1000 samples give 4036.
    Put32(out, static_cast<std::uint32_t>(36 + dataBytes));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(data.channels));
    Put32(out, data.sampleRate);
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 384000 and 8.
    Put32(out, data.sampleRate * data.channels * 4);
    Put16(out, static_cast<std::uint16_t>(data.channels * 4));
    Put16(out, 32);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, static_cast<std::uint32_t>(dataBytes));
    for (const std::int32_t s : data.samples)
        Put32(out, static_cast<std::uint32_t>(s));
    return GP::SaveFileSafely(path, {out.data(), out.size()});
}

} // namespace MV::ASIOHOST
