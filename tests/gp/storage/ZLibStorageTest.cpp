/*
 * Compresses a pattern through a storage layered over memory, has zlib itself confirm the result,
 * and reads it back with seeks in both directions. A second test feeds the reader complete,
 * shortened and damaged streams and expects each oversized read to end with an error. The writer
 * must be finished before its bytes are used, and the inner storage must be rewound before a
 * reader is opened on it.
 */
#include "gp/storage/ZLibStorage.h"
#include "gp/storage/MemoryStorage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <numeric>
#include <vector>

using namespace MV::GP;

namespace {
// Mixes the block number into each byte so that neighbouring blocks of 256 differ: index 1 gives
// 7, index 257 gives 6. A read from a wrong block is then noticed.
std::vector<unsigned char> Pattern(std::size_t n) {
    std::vector<unsigned char> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>((i * 7) ^ (i >> 8));
    return bytes;
}
} // namespace

TEST(ZLibStorage, SeekCompletesTheStreamAndReadsBack) {
    const auto data = Pattern(300000);
    MemoryStorage compressed;
    ASSERT_TRUE(compressed.OpenGrowable(StorageMode::ReadWrite, 4096, 4096));
    {
        ZLibStorage writer;
        ASSERT_TRUE(writer.Open(&compressed));
        EXPECT_EQ(writer.Write(data.data(), data.size()), data.size());
        // Not a no-op on a writer, although the offset is 0: after it the stream takes no more
        // data, as the next write shows.
        writer.Seek(0, SeekOrigin::Current); // completes the zlib stream
        EXPECT_EQ(writer.Write(data.data(), 1), 0u);
        EXPECT_EQ(writer.GetState(), StorageState::Error);
    }
    // The position gives the length, since the size is rounded up to whole increments of 4096. It
    // has to be taken before the rewind below.
    const auto length = static_cast<uLong>(compressed.Tell());
    // The bytes are one complete zlib stream, as zlib itself reads it.
    std::vector<unsigned char> plain(data.size());
    // Goes in as the room available and comes back as the number of bytes inflated.
    uLongf plainLength = static_cast<uLongf>(plain.size());
    ASSERT_EQ(uncompress(plain.data(), &plainLength, compressed.GetBuffer(), length), Z_OK);
    EXPECT_EQ(plain, data);

    compressed.Seek(0, SeekOrigin::Begin);
    ZLibStorage reader;
    ASSERT_TRUE(reader.Open(&compressed));
    std::vector<unsigned char> out(1000);
    reader.Seek(250000, SeekOrigin::Begin);
    EXPECT_EQ(reader.Read(out.data(), out.size()), out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + 250000));
    // Backwards: rewinds the inner storage and inflates again from the start.
    reader.Seek(1000, SeekOrigin::Begin);
    EXPECT_EQ(reader.Tell(), 1000);
    EXPECT_EQ(reader.Read(out.data(), out.size()), out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + 1000));

    // Seeking from the end is refused, and the error state then stops the read without moving the
    // position.
    reader.Seek(0, SeekOrigin::End);
    EXPECT_EQ(reader.GetState(), StorageState::Error);
    const std::int64_t position = reader.Tell();
    EXPECT_EQ(reader.Read(out.data(), 10), 0u);
    EXPECT_EQ(reader.Tell(), position);
}

TEST(ZLibStorage, EarlyAndDamagedEndsTerminateWithAnError) {
    const auto data = Pattern(5000);
    std::vector<unsigned char> stream(compressBound(static_cast<uLong>(data.size())));
    // Holds the worst-case bound on entry and the real compressed length after the call; the bytes
    // behind that length are not part of the stream.
    uLongf streamLength = static_cast<uLongf>(stream.size());
    ASSERT_EQ(compress2(stream.data(), &streamLength, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);

    struct Case {
        const char* what;
        // The number of leading bytes to keep; flip then inverts the middle one of those.
        std::size_t keep;
        bool flip;
    };
    for (const Case& c : {Case{"complete stream, more asked than it holds", streamLength, false},
                          Case{"cut in half", streamLength / 2, false}, Case{"damaged", streamLength, true}}) {
        std::vector<unsigned char> bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(c.keep));
        if (c.flip) bytes[bytes.size() / 2] ^= 0xFF;
        MemoryStorage inner;
        inner.OpenExternal(StorageMode::Read, bytes.data(), bytes.size());
        ZLibStorage reader;
        ASSERT_TRUE(reader.Open(&inner));
        // Twice the plain size, so that even the intact stream falls short: 10000 bytes asked for,
        // 5000 there.
        std::vector<unsigned char> out(data.size() * 2);
        // No exact count, because how much comes out before the error depends on where the stream
        // breaks.
        EXPECT_LT(reader.Read(out.data(), out.size()), out.size()) << c.what;
        EXPECT_EQ(reader.GetState(), StorageState::Error) << c.what;
    }
}
