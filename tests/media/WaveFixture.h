/*
 * Assembles WAV files byte by byte in a growing vector, so a test decides the value of each field,
 * wrong ones included. FormatContent and Int16Samples make chunk contents from the little-endian
 * writers, Riff puts headers around them, and the two readers fetch fields back out of finished
 * bytes.
 */
#pragma once
// Hand-built RIFF files and memory streams for the media tests.

#include "gp/storage/MemoryStorage.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace MediaTest {

using Bytes = std::vector<unsigned char>;

inline void PutU16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
inline void PutU32(Bytes& b, std::uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}
inline void PutId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(id[i]));
}

struct Chunk {
    std::string id;
    Bytes content;
    bool pad = true;                // a zero byte after odd content
    std::int64_t declaredSize = -1; // the size field when it should lie
};

inline Bytes FormatContent(int tag, int channels, int rate, int bits, int blockAlign = -1) {
    Bytes b;
    // Bits round up to whole bytes per sample: 12 bits in 2 channels give 2 * ((12 + 7) / 8) = 4
    // bytes per frame.
    const int align = blockAlign >= 0 ? blockAlign : channels * ((bits + 7) / 8);
    PutU16(b, static_cast<std::uint32_t>(tag));
    PutU16(b, static_cast<std::uint32_t>(channels));
    PutU32(b, static_cast<std::uint32_t>(rate));
    PutU32(b, static_cast<std::uint32_t>(align * rate));
    PutU16(b, static_cast<std::uint32_t>(align));
    PutU16(b, static_cast<std::uint32_t>(bits));
    return b;
}

// A RIFF file of the chunks; the container size is computed unless given.
inline Bytes Riff(const std::vector<Chunk>& chunks, std::int64_t containerSize = -1) {
    Bytes body;
    for (const Chunk& c : chunks) {
        PutId(body, c.id.c_str());
        PutU32(body, static_cast<std::uint32_t>(c.declaredSize >= 0 ? c.declaredSize : c.content.size()));
        body.insert(body.end(), c.content.begin(), c.content.end());
        // The pad follows the real content length, not declaredSize. It is left out of the chunk's
        // own size field but counts in the container size.
        if (c.pad && (c.content.size() & 1)) body.push_back(0);
    }
    Bytes file;
    PutId(file, "RIFF");
    PutU32(file, static_cast<std::uint32_t>(containerSize >= 0 ? containerSize : 4 + body.size()));
    PutId(file, "WAVE");
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

inline Bytes Int16Samples(const std::vector<int>& values) {
    Bytes b;
    for (int v : values)
        PutU16(b, static_cast<std::uint32_t>(static_cast<std::uint16_t>(v)));
    return b;
}

inline std::uint32_t U32At(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    // memcpy allows an odd offset, and the value comes out in the host's byte order. The caller
    // must keep at + 4 within the bytes.
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline std::uint16_t U16At(const Bytes& b, std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

} // namespace MediaTest
