/*
 * Feeds small TGA, PNG and JPEG files, built in memory, to the picture loaders and checks the
 * pixels, the alpha flag and the refusals. TGA headers are written byte by byte, while libpng and
 * libjpeg produce the other two formats, some of which are then cut or altered. The bytes pass
 * through a Reader into a Picture, whose pixels read as 0xAARRGGBB. Damaged input must either fail
 * or fill no more than the picture holds.
 */
#include "uia/picture/Picture.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <vector>

namespace MV::UIA {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps its own copy of the bytes for as long as the stream reads them.
struct Reader {
    explicit Reader(Bytes b)
        : bytes(std::move(b)) {
        // Points at the member and not at the parameter, which has been moved from by now.
        stream.GetMemoryStorage().OpenReadOnly(bytes.data(), bytes.size());
    }
    // Declared before the stream, so the bytes are destroyed after it.
    Bytes bytes;
    GP::MemoryStream stream;
};

// Builds the 18-byte header. Width and height are 16-bit values at offsets 12 and 14, low byte
// first, so a width of 0x0102 is stored as 02 01. Type 2 is plain pixels and 10 run length;
// descriptor 0x20 means rows run from top to bottom, 0 from bottom to top.
Bytes TgaHeader(std::uint8_t type, std::uint16_t w, std::uint16_t h, std::uint8_t bits, std::uint8_t descriptor,
                std::uint8_t idLength = 0) {
    return {idLength,
            0,
            type,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            std::uint8_t(w),
            std::uint8_t(w >> 8),
            std::uint8_t(h),
            std::uint8_t(h >> 8),
            bits,
            descriptor};
}

TEST(PictureFilesTest, TgaPixelFormats) {
    { // 16 bits: all colour bits set gives 0xF8 per channel; 0 is transparent black and sets the alpha flag.
        Bytes f = TgaHeader(2, 2, 1, 16, 0x20);
        // Low byte first, the first pixel is 0x7FFF: three channels of five set bits, and 31
        // shifted left by 3 is 0xF8.
        f.insert(f.end(), {0xFF, 0x7F, 0x00, 0x00});
        Reader r(f);
        Picture p;
        ASSERT_TRUE(p.ReadTGA(r.stream, true));
        EXPECT_EQ(p.GetPixel(0, 0), 0xFFF8F8F8u);
        EXPECT_EQ(p.GetPixel(1, 0), 0u);
        EXPECT_TRUE(p.HasAlpha());
    }
    { // 24 bits: B, G, R bytes; rows stored bottom to top are turned around.
        Bytes f = TgaHeader(2, 1, 2, 24, 0);
        f.insert(f.end(), {0x10, 0x20, 0x30, 0x01, 0x02, 0x03});
        Reader r(f);
        Picture p;
        ASSERT_TRUE(p.ReadTGA(r.stream, true));
        // The first stored row belongs at the bottom, so it is found at y = 1.
        EXPECT_EQ(p.GetPixel(0, 1), 0xFF302010u);
        EXPECT_EQ(p.GetPixel(0, 0), 0xFF030201u);
        EXPECT_FALSE(p.HasAlpha());
    }
    { // Run length: 0x83 repeats one pixel four times; the identification field before the pixels is skipped.
        Bytes f = TgaHeader(10, 5, 1, 32, 0x20, 3);
        // The low seven bits of a packet byte hold the count minus one: 0x83 repeats 3 + 1 pixels,
        // and 0x00 is followed by one literal pixel. Together they fill the width of 5.
        f.insert(f.end(), {'a', 'b', 'c', 0x83, 1, 2, 3, 0x80, 0x00, 9, 9, 9, 0xFF});
        Reader r(f);
        Picture p;
        ASSERT_TRUE(p.ReadTGA(r.stream, true));
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(p.GetPixel(x, 0), 0x80030201u);
        EXPECT_EQ(p.GetPixel(4, 0), 0xFF090909u);
        EXPECT_TRUE(p.HasAlpha());
    }
}

TEST(PictureFilesTest, DamagedTgaGivesAnErrorAndNoOverrun) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes runPastEnd = TgaHeader(10, 2, 2, 32, 0x20);
    runPastEnd.insert(runPastEnd.end(), {0xFF, 1, 2, 3, 4}); // 128 pixels for a 4-pixel image: cut at the last one
    Bytes literalPastEnd = TgaHeader(10, 1, 1, 32, 0x20);
    literalPastEnd.push_back(0x7F); // 128 literal pixels announced, one fits, the rest are not there
    for (int i = 0; i < 4; ++i)
        literalPastEnd.insert(literalPastEnd.end(), {1, 2, 3, 4});
    Bytes huge = TgaHeader(2, 0xFFFF, 0xFFFF, 32, 0); // 16 GB announced, no pixels
    Bytes truncated = TgaHeader(2, 4, 4, 32, 0);
    // A 4 by 4 picture of 32 bits needs 64 bytes of pixels; only 20 are there.
    truncated.resize(truncated.size() + 20);
    // The header announces 200 bytes of identification, but the file ends right after it.
    Bytes idBeyondEnd = TgaHeader(2, 1, 1, 32, 0, 200);
    const Case cases[] = {{"header only", TgaHeader(2, 2, 2, 24, 0)},
                          {"short header", {0, 0, 2, 0}},
                          {"bad type", TgaHeader(1, 1, 1, 32, 0)},
                          {"bad depth", TgaHeader(2, 1, 1, 8, 0)},
                          {"huge", huge},
                          {"truncated", truncated},
                          {"id beyond end", idBeyondEnd}};
    for (const Case& c : cases) {
        Reader r(c.bytes);
        Picture p;
        EXPECT_FALSE(p.ReadTGA(r.stream, true)) << c.what;
    }
    {
        Reader r(runPastEnd);
        Picture p;
        // A packet that is too long is no error as long as the picture gets filled: the surplus is
        // dropped and loading succeeds.
        ASSERT_TRUE(p.ReadTGA(r.stream, false));
        EXPECT_EQ(p.GetPixel(1, 1), 0x04030201u);
    }
    {
        Reader r(literalPastEnd);
        Picture p;
        EXPECT_TRUE(p.ReadTGA(r.stream, false));
        EXPECT_EQ(p.GetPixel(0, 0), 0x04030201u);
    }
}

TEST(PictureFilesTest, TgaWrittenAndReadBackIsTheSamePicture) {
    Picture p;
    ASSERT_TRUE(p.SetSize(3, 2));
    // Gives each pixel its own value, row times 16 plus column, so swapped rows or columns would
    // show up in the comparison.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            p.GetRow(y)[x] = 0x80000000u | static_cast<std::uint32_t>(y * 16 + x);
    GP::MemoryStream out;
    ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 64, 64));
    EXPECT_EQ(p.WriteTGA(out), 18u + 3 * 2 * 4);
    EXPECT_EQ(p.GetPixel(0, 1), 0x80000010u); // the picture is put back the right way up
    // Writing leaves the position behind the last byte; without going back, Load would find
    // nothing to read.
    out.GetStorage()->Seek(0, GP::SeekOrigin::Begin);
    Picture q;
    ASSERT_TRUE(q.Load(out, 0, true));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(q.GetPixel(x, y), p.GetPixel(x, y));
}

// Encodes 8-bit samples into a PNG in memory. The palette and transparency are optional and must
// be set before png_write_info, which writes them out ahead of the image data.
Bytes WritePng(int w, int h, int colourType, const Bytes& samples, const png_color* palette = nullptr,
               int paletteSize = 0, const png_byte* trns = nullptr, int trnsCount = 0) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            // The callback captures nothing, as libpng takes a plain function pointer; the output
            // vector reaches it through the io pointer instead.
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), d, d + n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) png_set_PLTE(png, info, palette, paletteSize);
    if (trns) png_set_tRNS(png, info, trns, trnsCount, nullptr);
    png_write_info(png, info);
    // The row length follows from the sample count, so it suits any colour type, but the samples
    // must divide evenly into h rows: 48 bytes of 4 by 4 RGB give 12 per row.
    const std::size_t stride = samples.size() / h;
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(samples.data() + y * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(PictureFilesTest, PngColourTypesAndTheAlphaFlag) {
    { // RGBA all opaque: flag cleared even when asked to detect.
        Reader r(WritePng(2, 1, PNG_COLOR_TYPE_RGBA, {10, 20, 30, 255, 40, 50, 60, 255}));
        Picture p;
        ASSERT_TRUE(p.Load(r.stream, 0, true));
        // Samples are in R, G, B, A order: 10, 20, 30 are 0x0A, 0x14, 0x1E, with alpha 255 on top.
        EXPECT_EQ(p.GetPixel(0, 0), 0xFF0A141Eu);
        EXPECT_FALSE(p.HasAlpha());
    }
    { // RGBA with a translucent pixel sets it.
        Reader r(WritePng(1, 1, PNG_COLOR_TYPE_RGBA, {10, 20, 30, 128}));
        Picture p;
        ASSERT_TRUE(p.Load(r.stream, 0, true));
        EXPECT_EQ(p.GetPixel(0, 0), 0x800A141Eu);
        EXPECT_TRUE(p.HasAlpha());
    }
    { // A palette with a transparency chunk: alpha values from the chunk, the flag stays clear.
        const png_color pal[2] = {{255, 0, 0}, {0, 0, 255}};
        // Covers palette entry 0 only, with alpha 64 (0x40); entry 1 has no value and is opaque.
        const png_byte trns[1] = {64};
        Reader r(WritePng(2, 1, PNG_COLOR_TYPE_PALETTE, {0, 1}, pal, 2, trns, 1));
        Picture p;
        ASSERT_TRUE(p.Load(r.stream, 0, true));
        EXPECT_EQ(p.GetPixel(0, 0), 0x40FF0000u);
        EXPECT_EQ(p.GetPixel(1, 0), 0xFF0000FFu);
        EXPECT_FALSE(p.HasAlpha());
    }
    { // Grey becomes opaque grey.
        Reader r(WritePng(1, 1, PNG_COLOR_TYPE_GRAY, {0x42}));
        Picture p;
        ASSERT_TRUE(p.ReadPNG(r.stream, true));
        EXPECT_EQ(p.GetPixel(0, 0), 0xFF424242u);
    }
}

Bytes WriteJpeg(int w, int h, J_COLOR_SPACE space, int components, const Bytes& samples, const Bytes& iccProfile = {}) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and may replace it as it grows. The pointer and size are final
    // only after jpeg_finish_compress, and the caller has to free the memory.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    // Has to follow jpeg_set_defaults, which chooses the stored colour space itself.
    if (space == JCS_RGB) jpeg_set_colorspace(&c, JCS_RGB); // stored as RGB, not YCbCr: colour-managed
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    if (!iccProfile.empty()) {
        // An ICC marker starts with this zero-terminated name, then the chunk's number and the
        // number of chunks: 1 of 1 here. libjpeg accepts extra markers only between the start of
        // compression and the first row.
        Bytes marker = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
        marker.insert(marker.end(), iccProfile.begin(), iccProfile.end());
        jpeg_write_marker(&c, JPEG_APP0 + 2, marker.data(), static_cast<unsigned>(marker.size()));
    }
    for (int y = 0; y < h; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + y * w * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

TEST(PictureFilesTest, JpegDecodesAndDamagedFilesFail) {
    const Bytes grey(8 * 8, 0x80);
    const Bytes file = WriteJpeg(8, 8, JCS_GRAYSCALE, 1, grey);
    {
        Reader r(file);
        Picture p;
        ASSERT_TRUE(p.Load(r.stream, 0, true));
        EXPECT_EQ(p.GetWidth(), 8);
        const std::uint32_t px = p.GetPixel(3, 3);
        EXPECT_EQ(px >> 24, 0xFFu);
        // JPEG is lossy, so the grey value may be off by a little.
        EXPECT_NEAR(static_cast<int>(px & 0xFF), 0x80, 2);
        EXPECT_FALSE(p.HasAlpha());
    }
    { // Cut in the middle of the image data: no hang, and nothing outside the picture is touched.
        Bytes cut(file.begin(), file.begin() + static_cast<long>(file.size() / 2));
        Reader r(cut);
        Picture p;
        (void)p.ReadJPEG(r.stream, false);
    }
    { // An RGB file that carries a CMYK profile's colour space does not load at all.
        const Bytes rgb(4 * 4 * 3, 0x40);
        // The colour space field of an ICC profile sits at offset 16; the rest of the header stays
        // zero.
        Bytes profile(128, 0);
        profile[16] = 'C';
        profile[17] = 'M';
        profile[18] = 'Y';
        profile[19] = 'K';
        Bytes f = WriteJpeg(4, 4, JCS_RGB, 3, rgb, profile);
        Reader r(f);
        Picture p;
        EXPECT_FALSE(p.ReadJPEG(r.stream, false));
    }
}

TEST(PictureFilesTest, GarbageIsRefusedByEveryLoader) {
    Bytes png = WritePng(4, 4, PNG_COLOR_TYPE_RGB, Bytes(4 * 4 * 3, 7));
    Bytes flipped = png;
    // The middle of the file lies in the image data, so the header still reads well and the
    // failure comes during decoding.
    flipped[png.size() / 2] ^= 0xFF; // a damaged compressed stream
    Bytes hugePng = png;
    // Width field of the IHDR chunk (offset 16): 0x7FFFFFFF.
    hugePng[16] = 0x7F;
    hugePng[17] = hugePng[18] = hugePng[19] = 0xFF;
    for (const Bytes& b : {Bytes{1, 2, 3}, flipped, hugePng, Bytes(64, 0xFF)}) {
        Reader r(b);
        Picture p;
        EXPECT_FALSE(p.Load(r.stream, 0, true));
        // A failed load must leave no partly decoded picture behind, even when it broke off after
        // the header.
        EXPECT_FALSE(p.HasPixels());
    }
}

} // namespace
} // namespace MV::UIA
