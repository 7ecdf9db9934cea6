/*
 * Checks the compressed document format from both sides: bytes made by the storage are compared
 * with documents built by hand, and hand-built ones are read back. A document is an optional
 * 60-byte header followed by chunks, each with its own type, compression, stored size and raw
 * size. Fixture appends these parts field by field and can state sizes that are untrue, while
 * Reader attaches a storage to finished bytes. Reading runs across chunk borders as one sequence
 * of raw bytes, and the storage's state tells a plain end from a failure.
 */
#include "gp/storage/Stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string_view>
#include <vector>

using namespace MV::GP;

namespace {

using Bytes = std::vector<unsigned char>;

// Exactly 16 characters, stored without a terminator. Together with the tag, two Int32 values and
// the 32-byte type name it makes a header of 4 + 4 + 16 + 32 + 4 = 60 bytes.
constexpr std::string_view kMagic = "#MV#CS#Document#";

// Builds documents byte by byte from the format's description.
struct Fixture {
    // To be set before the first append, since bytes already added are not converted afterwards.
    bool big = false;
    Bytes bytes;

    void Text(std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
    // The text must not be longer than the width, because the difference is unsigned. "TestDoc" in
    // a field of 32 is followed by 25 zeros.
    void Padded(std::string_view text, std::size_t width) {
        Text(text);
        bytes.insert(bytes.end(), width - text.size(), 0);
    }
    // Takes the value as unsigned so that tests can also store bit patterns that read back as
    // negative sizes.
    void Int32(std::uint32_t v) {
        const unsigned char le[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                     static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        for (int i = 0; i < 4; ++i)
            bytes.push_back(big ? le[3 - i] : le[i]);
    }
    // A four-character code: stored as its Int32 value, so reversed in a little-endian document.
    void Code(std::string_view code) { Int32(static_cast<std::uint32_t>(FourCC(code[0], code[1], code[2], code[3]))); }
    void Raw(const Bytes& data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
    void DocumentHeader(std::string_view type, std::uint32_t version, std::string_view magic = kMagic) {
        // The tag reveals the byte order: a little-endian document holds it reversed, just like
        // the four-character codes. The same goes for the chunk tag.
        Text(big ? "-mv-" : "-vm-");
        Int32(2);
        Text(magic);
        Padded(type, 32);
        Int32(version);
    }
    // Appends a 24-byte header and the data. The stored size is taken from the data, but the raw
    // size is the caller's claim and is not checked, which the tests for damaged sizes make use
    // of.
    void Chunk(std::string_view type, std::string_view compression, const Bytes& stored, std::uint32_t raw) {
        Text(big ? "data" : "atad");
        Int32(2);
        Code(type);
        Code(compression);
        Int32(static_cast<std::uint32_t>(stored.size()));
        Int32(raw);
        Raw(stored);
    }
};

Bytes Compress(const Bytes& data) {
    // compressBound gives the largest size the result can have. compress2 then replaces length
    // with the size actually used, and the buffer is cut to it.
    Bytes out(compressBound(static_cast<uLong>(data.size())));
    uLongf length = static_cast<uLongf>(out.size());
    EXPECT_EQ(compress2(out.data(), &length, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
    out.resize(length);
    return out;
}

// Each byte is the low 8 bits of i * seed + i / 8. At index 50, seeds 1, 2 and 3 give 56, 106 and
// 156, so a byte taken from the wrong chunk shows. The second term stretches the repetition from
// at most 256 bytes to 2048, so data shifted by 256 shows as well.
Bytes Pattern(std::size_t n, unsigned seed) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i * seed + (i >> 3));
    return bytes;
}

Bytes Slice(const unsigned char* p, std::size_t n) {
    return Bytes(p, p + n);
}

// Reads a whole document through a compressed storage over read-only bytes.
struct Reader {
    // Declared before the document that reads through it, so that it is destroyed after it.
    MemoryStorage memory;
    CompressedStorage document;
    // The bytes are read in place and have to outlive the reader. The default type and version are
    // those that most tests write.
    explicit Reader(const Bytes& bytes, std::string_view type = "TestDoc", std::int32_t version = 3) {
        memory.OpenReadOnly(bytes.data(), bytes.size());
        document.Attach(&memory, type, version, false);
    }
    // Shrinks the buffer to the count that Read reports. A short result may mean the end of the
    // document or an error, so a test that needs to know looks at the state.
    Bytes ReadAll(std::size_t most = 1 << 20) {
        Bytes out(most);
        out.resize(document.Read(out.data(), out.size()));
        return out;
    }
};

} // namespace

TEST(CompressedStorage, WritesTheDocumentLayout) {
    CompressedMemoryStream stream;
    ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(StorageMode::Write, 128, 128));
    ASSERT_TRUE(stream.Open("TestDoc", 3));
    const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(stream.Write(data.data(), data.size()), data.size());
    ASSERT_TRUE(stream.Finish());

    MemoryStorage& memory = stream.GetMemoryStorage();
    const unsigned char* b = memory.GetBuffer();
    const auto total = static_cast<std::size_t>(memory.Tell());
    // The 60-byte document header and the 24-byte chunk header must be there with data behind
    // them; otherwise total - 84 below would wrap around or be zero.
    ASSERT_GT(total, 84u);
    Fixture header;
    header.DocumentHeader("TestDoc", 3);
    EXPECT_EQ(Slice(b, 60), header.bytes);
    Fixture chunk;
    chunk.Text("atad");
    chunk.Int32(2);
    // Codes are spelled here as they lie in the little-endian file, so zlib appears as "bilz".
    chunk.Text("crng");
    chunk.Text("bilz");
    // The packed size depends on zlib, so it is taken from the document's length; the content is
    // checked by unpacking it.
    chunk.Int32(static_cast<std::uint32_t>(total - 84));
    chunk.Int32(10);
    EXPECT_EQ(Slice(b + 60, 24), chunk.bytes);
    Bytes plain(10);
    uLongf length = 10;
    ASSERT_EQ(uncompress(plain.data(), &length, b + 84, static_cast<uLong>(total - 84)), Z_OK);
    EXPECT_EQ(plain, data);
}

TEST(CompressedStorage, ChunksByTypeAndCompressionReadBackInOrder) {
    const Bytes first = Pattern(5000, 3);
    const Bytes second = Pattern(300, 5);
    CompressedMemoryStream stream;
    ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(StorageMode::Write, 128, 128));
    ASSERT_TRUE(stream.Open("TestDoc", 3));
    CompressedStorage& document = stream.GetCompressedStorage();
    document.SetChunkType(FourCC('h', 'e', 'a', 'd'));
    stream.Write(first.data(), first.size());
    EXPECT_EQ(document.SetCompression(kCompressionNone), kCompressionNone);
    // Compression and type both change between the two writes, yet only one new chunk results: the
    // walk at the end of the test meets head, body and then no more.
    document.SetChunkType(FourCC('b', 'o', 'd', 'y'));
    stream.Write(second.data(), second.size());
    ASSERT_TRUE(stream.Finish());
    MemoryStorage& memory = stream.GetMemoryStorage();
    const Bytes written = Slice(memory.GetBuffer(), static_cast<std::size_t>(memory.Tell()));

    // The plain chunk closes the document: its header and raw bytes are the last 24 + 300 bytes.
    Fixture plain;
    // Without compression the stored and raw sizes are equal, which makes the whole chunk
    // predictable byte for byte.
    plain.Chunk("body", "none", second, 300);
    ASSERT_GT(written.size(), plain.bytes.size());
    EXPECT_EQ(Bytes(written.end() - static_cast<std::ptrdiff_t>(plain.bytes.size()), written.end()), plain.bytes);

    Reader reader(written);
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    // A single Read delivers 5000 + 300 bytes, passing from the zlib chunk into the plain one
    // without a call in between.
    EXPECT_EQ(reader.ReadAll(), expected);

    Reader chunks(written);
    // Asking for the type is enough to open the first chunk; nothing has been read before.
    EXPECT_EQ(chunks.document.GetChunkType(), FourCC('h', 'e', 'a', 'd'));
    EXPECT_EQ(chunks.document.GetChunkSize(), 5000);
    chunks.document.SkipChunk();
    EXPECT_EQ(chunks.document.GetChunkType(), FourCC('b', 'o', 'd', 'y'));
    chunks.document.SkipChunk();
    EXPECT_EQ(chunks.document.GetChunkType(), kNoChunk);
    EXPECT_EQ(chunks.document.GetChunkSize(), 0);
    // Running out of chunks is a normal end and must not count as an error.
    EXPECT_NE(chunks.document.GetState(), StorageState::Error);
}

TEST(CompressedStorage, ReadsABigEndianDocument) {
    Fixture doc;
    doc.big = true;
    doc.DocumentHeader("Sound", 5);
    // The 16 raw bytes are 00000102 = 258, 3FC00000 = 1.5 as a float, a count of 2, and the UTF-16
    // units 0041 and 20AC. The reads below have to follow this order.
    doc.Chunk("snd1", "none",
              {0x00, 0x00, 0x01, 0x02, 0x3F, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x41, 0x20, 0xAC}, 16);
    CompressedMemoryStream stream;
    stream.GetMemoryStorage().OpenReadOnly(doc.bytes.data(), doc.bytes.size());
    ASSERT_TRUE(stream.Open("Sound", 5));
    // The order comes from the document's tag, and the stream takes it over; the values below
    // would come out wrong otherwise.
    EXPECT_EQ(stream.GetByteOrder(), ByteOrder::BigEndian);
    std::int32_t version = 0;
    EXPECT_EQ(stream.GetCompressedStorage().CheckDocumentHeader(version), DocumentCheck::Valid);
    EXPECT_EQ(version, 5);
    EXPECT_EQ(stream.GetCompressedStorage().GetChunkType(), FourCC('s', 'n', 'd', '1'));
    EXPECT_EQ(stream.ReadInt32(), 258);
    EXPECT_EQ(stream.ReadFloat32(), 1.5f);
    std::u16string text;
    EXPECT_TRUE(stream.ReadWString(text));
    EXPECT_EQ(text, u"A\u20AC");
    // The reads have used up all 16 bytes, and no further chunk follows.
    EXPECT_EQ(stream.GetCompressedStorage().GetChunkType(), kNoChunk);
}

TEST(CompressedStorage, DocumentHeaderChecks) {
    struct Case {
        const char* what;
        std::string_view type;
        std::uint32_t version;
        std::string_view magic;
        DocumentCheck expected;
    };
    // The reader expects TestDoc in version 3. An equal or older version is accepted and a newer
    // one is not, while another type and a wrong magic have results of their own.
    const Case cases[] = {
        {"matching", "TestDoc", 3, kMagic, DocumentCheck::Valid},
        {"older version", "TestDoc", 2, kMagic, DocumentCheck::Valid},
        {"newer version", "TestDoc", 4, kMagic, DocumentCheck::TooNew},
        {"other type", "OtherDoc", 3, kMagic, DocumentCheck::OtherDocumentType},
        {"wrong magic", "TestDoc", 3, "#XX#CS#Document#", DocumentCheck::Unreadable},
    };
    for (const Case& c : cases) {
        Fixture doc;
        doc.DocumentHeader(c.type, c.version, c.magic);
        doc.Chunk("crng", "none", {1, 2, 3}, 3);
        Reader reader(doc.bytes);
        std::int32_t version = -1;
        EXPECT_EQ(reader.document.CheckDocumentHeader(version), c.expected) << c.what;
    }

    // Without a document header, the one prepared by Attach stands in for it, also after the first read.
    Fixture headerless;
    headerless.Chunk("crng", "none", {1, 2, 3, 4}, 4);
    for (const bool readFirst : {false, true}) {
        Reader reader(headerless.bytes);
        if (readFirst) {
            // Asking for the byte order makes the storage look at the start of the data, so the
            // second pass checks the header after that has happened.
            EXPECT_EQ(reader.document.GetByteOrder(), ByteOrder::LittleEndian);
        }
        std::int32_t version = 0;
        EXPECT_EQ(reader.document.CheckDocumentHeader(version), DocumentCheck::Valid);
        EXPECT_EQ(version, 3);
        // The header check must not use up any of the chunk: the data still come out from their
        // first byte.
        EXPECT_EQ(reader.ReadAll(), (Bytes{1, 2, 3, 4}));
    }
}

TEST(CompressedStorage, ReadsOldChunkHeaders) {
    const Bytes data = Pattern(700, 11);
    const Bytes packed = Compress(data);
    Fixture doc;
    // This older header has 20 bytes: the tag, eight fixed bytes and the two sizes. It holds no
    // type code, so the chunk reports the default type. A chunk with the newer header follows it
    // in the same document.
    doc.Text("-VM-");
    doc.bytes.insert(doc.bytes.end(), {1, 0, 0, 0, 1, 0, 0, 0});
    doc.Int32(static_cast<std::uint32_t>(packed.size()));
    doc.Int32(static_cast<std::uint32_t>(data.size()));
    doc.Raw(packed);
    doc.Chunk("tail", "none", {9, 8, 7}, 3);

    Reader reader(doc.bytes);
    EXPECT_EQ(reader.document.GetChunkType(), kDefaultChunkType);
    EXPECT_EQ(reader.document.GetChunkSize(), 700);
    reader.document.SkipChunk();
    // Skipping must leave the memory right behind the packed data, at 20 plus its size, or the
    // next chunk's tag would not be found.
    EXPECT_EQ(reader.memory.Tell(), static_cast<std::int64_t>(20 + packed.size()));
    EXPECT_EQ(reader.document.GetChunkType(), FourCC('t', 'a', 'i', 'l'));
    // Positions count raw bytes, and a skipped chunk counts in full with its 700.
    EXPECT_EQ(reader.document.Tell(), 700);
    EXPECT_EQ(reader.ReadAll(), (Bytes{9, 8, 7}));

    Reader whole(doc.bytes);
    Bytes expected = data;
    expected.insert(expected.end(), {9, 8, 7});
    EXPECT_EQ(whole.ReadAll(), expected);
}

TEST(CompressedStorage, SeeksBackAcrossChunks) {
    Fixture doc;
    doc.DocumentHeader("TestDoc", 3);
    const Bytes a = Pattern(100, 1), b = Pattern(100, 2), c = Pattern(100, 3);
    doc.Chunk("aaaa", "zlib", Compress(a), 100);
    doc.Chunk("bbbb", "none", b, 100);
    doc.Chunk("cccc", "zlib", Compress(c), 100);
    Reader reader(doc.bytes);
    unsigned char byte = 0;
    // Each chunk holds 100 raw bytes, so position 250 is byte 50 of the third chunk. Going to 150
    // afterwards means returning to a chunk that has already been passed.
    reader.document.Seek(250, SeekOrigin::Begin);
    ASSERT_EQ(reader.document.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, c[50]);
    reader.document.Seek(150, SeekOrigin::Begin);
    EXPECT_EQ(reader.document.Tell(), 150);
    ASSERT_EQ(reader.document.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, b[50]);
    reader.document.Seek(20, SeekOrigin::Current); // forward inside the open chunk
    ASSERT_EQ(reader.document.Read(&byte, 1), 1u);
    // The read before left the position at 151; 20 further is 171, which is byte 71 of the second
    // chunk.
    EXPECT_EQ(byte, b[71]);
    reader.document.Seek(0, SeekOrigin::End);
    // Seeking from the end has no effect: the position stays at 172, behind the byte just read,
    // and the state stays Ok.
    EXPECT_EQ(reader.document.Tell(), 172);
    EXPECT_EQ(reader.document.GetState(), StorageState::Ok);
    // The document holds only 300 raw bytes, so this target cannot be reached and the storage goes
    // into its error state.
    reader.document.Seek(1000, SeekOrigin::Begin);
    EXPECT_EQ(reader.document.GetState(), StorageState::Error);
}

// Sizes that cannot be true end the read with an error, at once and without a large allocation.
TEST(CompressedStorage, DamagedSizesFailPromptly) {
    const Bytes data = Pattern(64, 7);
    const Bytes packed = Compress(data);
    struct Case {
        const char* what;
        Fixture doc;
    };
    std::vector<Case> cases;
    // Gives each case a valid document header first, so that the failure can only come from what
    // build appends.
    auto add = [&](const char* what, auto build) {
        Case c{what, {}};
        c.doc.DocumentHeader("TestDoc", 3);
        build(c.doc);
        cases.push_back(std::move(c));
    };
    add("negative stored size", [&](Fixture& d) {
        // Written field by field because Chunk would fill in the true stored size. 0xFFFFFF00
        // reads as -256.
        d.Text("atad"), d.Int32(2), d.Code("crng"), d.Code("zlib"), d.Int32(0xFFFFFF00u), d.Int32(64), d.Raw(packed);
    });
    add("negative raw size", [&](Fixture& d) { d.Chunk("crng", "zlib", packed, 0x80000000u); });
    // The stream unpacks to 64 bytes, while the header promises 2,147,483,647.
    add("zlib stream ends early", [&](Fixture& d) { d.Chunk("crng", "zlib", packed, 0x7FFFFFFFu); });
    add("plain chunk claims more than stored", [&](Fixture& d) { d.Chunk("crng", "none", data, 0x7FFFFFFFu); });
    add("stored size beyond the data", [&](Fixture& d) {
        d.Text("atad"), d.Int32(2), d.Code("crng"), d.Code("zlib"), d.Int32(0x7FFFFFFFu), d.Int32(64), d.Raw(packed);
    });
    add("unknown compression", [&](Fixture& d) { d.Chunk("crng", "lzma", data, 64); });
    add("unknown header version", [&](Fixture& d) {
        d.Text("atad"), d.Int32(7), d.Code("crng"), d.Code("none"), d.Int32(1), d.Int32(1), d.Raw({0});
    });
    add("garbage after the header", [&](Fixture& d) { d.Text("what is this, not a chunk"); });
    for (Case& c : cases) {
        Reader reader(c.doc.bytes);
        // Asks for 4 MiB, far more than the 64 real bytes, so the read has to run into the damage
        // instead of stopping content before it.
        reader.ReadAll(4 << 20);
        EXPECT_EQ(reader.document.GetState(), StorageState::Error) << c.what;

        // The same through a stream reading a string of the claimed length.
        CompressedMemoryStream stream;
        // The result of Open is left aside, since some of the damage may already show there. What
        // counts is that no string comes out.
        stream.GetMemoryStorage().OpenReadOnly(c.doc.bytes.data(), c.doc.bytes.size());
        (void)stream.Open("TestDoc", 3);
        std::string text;
        EXPECT_FALSE(stream.ReadString(text)) << c.what;
    }
}

// Every truncation and every single damaged byte of a real document ends in an error or a short read: never a
// crash, a hang or a read outside the buffer (run under the address sanitizer).
TEST(CompressedStorage, TruncatedAndCorruptedDocumentsTerminate) {
    CompressedMemoryStream stream;
    ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(StorageMode::Write, 128, 128));
    ASSERT_TRUE(stream.Open("TestDoc", 3));
    const Bytes data = Pattern(3000, 13);
    // Splits the data into 2000 bytes of zlib and 1000 plain bytes, so that cuts and changes fall
    // into both kinds of chunk and into their headers.
    stream.Write(data.data(), 2000);
    stream.GetCompressedStorage().SetCompression(kCompressionNone);
    stream.GetCompressedStorage().SetChunkType(FourCC('p', 'l', 'a', 'n'));
    stream.Write(data.data() + 2000, 1000);
    ASSERT_TRUE(stream.Finish());
    MemoryStorage& memory = stream.GetMemoryStorage();
    const Bytes document = Slice(memory.GetBuffer(), static_cast<std::size_t>(memory.Tell()));

    for (std::size_t keep = 0; keep < document.size(); ++keep) {
        const Bytes cut(document.begin(), document.begin() + static_cast<std::ptrdiff_t>(keep));
        Reader reader(cut);
        const Bytes got = reader.ReadAll(4000);
        // Even the longest cut loses the last plain byte, so fewer than 3000 bytes may arrive.
        // Asking for 4000 would let any surplus show, and this check also keeps the comparison
        // below within data.
        ASSERT_LT(got.size(), data.size()) << keep;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin())) << keep;
    }
    for (std::size_t at = 0; at < document.size(); ++at) {
        Bytes damaged = document;
        // The mask is not zero, so each byte really changes; 00 becomes A5, for example.
        damaged[at] ^= 0xA5;
        Reader reader(damaged);
        const Bytes got = reader.ReadAll(4000);
        ASSERT_LE(got.size(), 4000u) << at;
        // The content is not compared, because a changed byte in the plain chunk simply reads as
        // another value. Instead the storage is used further after a possible error: seeking,
        // asking for the type and skipping must all return.
        reader.document.Seek(10, SeekOrigin::Begin);
        (void)reader.document.GetChunkType();
        reader.document.SkipChunk();
    }
}
