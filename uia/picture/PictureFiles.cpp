// Picture files: PNG through libpng, JPEG through libjpeg with colour management by Little CMS, and TGA read and
// written here. Every size and count read from a file is checked against the bytes that can be there before memory
// is taken for it.

#include "uia/picture/Picture.h"

#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace MV::UIA {

namespace {

// Measures by seeking to the end and then back, so the read position is unchanged for the caller.
// At position 18 of a 1042-byte storage the answer is 1024. Without a storage or a known position
// it is 0, which makes ReadTGA refuse the file.
std::int64_t BytesLeft(GP::Stream& stream) {
    GP::IStorage* s = stream.GetStorage();
    if (s == nullptr) return 0;
    const std::int64_t here = s->Tell();
    if (here < 0) return 0;
    const std::int64_t end = s->Seek(0, GP::SeekOrigin::End);
    s->Seek(here, GP::SeekOrigin::Begin);
    return std::max<std::int64_t>(end - here, 0);
}

// The 64-bit parameters keep the product from overflowing. The side limit alone is not enough:
// 16384 x 16384 is 2^28 pixels and is refused, while 8192 x 8192 is exactly 2^26 and passes. Zero
// sides are refused too.
bool PixelsAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= Picture::kMaxSide && height <= Picture::kMaxSide &&
           width * height <= Picture::kMaxFilePixels;
}

// ---- PNG

struct PngReader {
    // Borrowed, not owned; it points at the stream passed to ReadPNG and is used only while that
    // call runs.
    GP::Stream* stream;
};

// libpng has no return value for a failed read, so a short one has to leave through png_error,
// which ends at the jump point in ReadPNG.
void PngRead(png_structp png, png_bytep data, png_size_t length) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (reader->stream->Read(data, length) != length) png_error(png, "short read");
}

// libpng requires that its error handler does not return. The message is dropped; the caller of
// ReadPNG sees only false.
void PngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

} // namespace

// Asks libpng to turn every accepted colour type into four bytes per pixel in the order B, G, R, A
// and decodes straight into the picture's own rows. After the jump point, libpng's errors and the
// checks made here leave the same way, through png_error.
bool Picture::ReadPNG(GP::Stream& stream, bool detectAlpha) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngReader reader{&stream};
    // What is changed after the jump point lives on the heap, so the error path sees its real state.
    auto rows = std::make_unique<std::vector<png_bytep>>();
    // Returns 0 when first called and 1 when PngError jumps back here. A jump runs no destructors,
    // so objects that own memory must be declared above this line, as rows is; they are then
    // released by the normal return below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        (void)SetSize(0, 0, true);
        return false;
    }
    png_set_read_fn(png, &reader, PngRead);
    // Makes libpng itself refuse a longer side while it reads the header. The area still has to be
    // checked separately by PixelsAllowed.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (!PixelsAllowed(width, height)) png_error(png, "size");
    // A tRNS entry becomes a real alpha channel. libpng applies transformations in its own fixed
    // order and adds the filler only to rows without alpha, so the 0xFF filler requested below
    // does not overwrite this alpha.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        // The filler supplies the fourth byte as opaque alpha, and the grey value is then spread
        // over three channels, so one grey byte 0x40 ends as the pixel 0xFF404040.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_gray_to_rgb(png);
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(png);
        break;
    case PNG_COLOR_TYPE_RGB:
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        png_set_bgr(png);
        break;
    case PNG_COLOR_TYPE_PALETTE:
        png_set_palette_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
        break;
    default:
        png_error(png, "colour type");
    }
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_bgr(png);
    png_set_interlace_handling(png);
    // Puts the requested transformations into effect, so that png_get_rowbytes reports the output
    // layout and not that of the file. All png_set_ transformations must therefore come before it.
    png_read_update_info(png, info);
    // Guards the picture's memory: libpng writes rowbytes bytes through each row pointer, and a
    // row here holds exactly width * 4, or 400 bytes for 100 pixels.
    if (png_get_rowbytes(png, info) != png_size_t(width) * 4) png_error(png, "row layout");
    if (!SetSize(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), false)) png_error(png, "memory");
    rows->resize(height);
    // libpng gets all row pointers at once because an interlaced image is filled in several passes
    // over the whole picture. The pointers are valid only as long as the block is not reallocated,
    // so SetSize has to come first.
    for (png_uint_32 y = 0; y < height; ++y)
        (*rows)[y] = reinterpret_cast<png_bytep>(GetRow(static_cast<std::int32_t>(y)));
    png_read_image(png, rows->data());
    // Reads the chunks after the pixels. An error raised here still goes to the jump point and
    // empties the picture, although all rows have been decoded.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    bool translucent = false;
    // Only files whose own colour type carries alpha are scanned. A single pixel below 0xFF sets
    // the flag; a fully opaque RGBA file leaves it cleared, so its copies replace pixels instead
    // of blending them.
    if (detectAlpha && (colourType == PNG_COLOR_TYPE_GRAY_ALPHA || colourType == PNG_COLOR_TYPE_RGB_ALPHA)) {
        const std::size_t n = std::size_t(width) * height;
        translucent = std::any_of(pixels_, pixels_ + n, [](std::uint32_t p) { return (p >> 24) != 0xFF; });
    }
    alpha_ = translucent ? 1 : 0;
    return true;
}

// ---- JPEG

namespace {

constexpr std::size_t kJpegBufferSize = 512;

// base must stay the first member: libjpeg hands the callbacks only a pointer to the
// jpeg_source_mgr, and they cast it back to the whole structure.
struct JpegSource {
    jpeg_source_mgr base;
    GP::Stream* stream;
    std::array<JOCTET, kJpegBufferSize> buffer;
};

// As with JpegSource, base must come first, because JpegFail casts the error manager pointer back
// to reach jump.
struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Nothing to prepare: make_unique zeroes the source, so bytes_in_buffer starts at 0 and libjpeg
// calls JpegFill for its first byte.
void JpegInit(j_decompress_ptr) {}

// Any number of bytes above zero is a valid refill, so a short read near the end is no error.
// Returning TRUE each time means the decoder is never suspended, which ReadJPEG relies on when it
// expects one row per call.
boolean JpegFill(j_decompress_ptr info) {
    auto* src = reinterpret_cast<JpegSource*>(info->src);
    const std::size_t n = src->stream->Read(src->buffer.data(), src->buffer.size());
    if (n == 0) {
        // The end of the data ends the image: a truncated file decodes what is there instead of looping.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        src->base.next_input_byte = src->buffer.data();
        src->base.bytes_in_buffer = 2;
        return TRUE;
    }
    src->base.next_input_byte = src->buffer.data();
    src->base.bytes_in_buffer = n;
    return TRUE;
}

// Bytes already in the buffer have left the stream, so only the remainder is skipped there. With
// 300 bytes buffered, a skip of 1000 seeks 700 forward. Setting bytes_in_buffer to 0 forces a
// refill, so next_input_byte needs no update.
void JpegSkip(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    auto* src = reinterpret_cast<JpegSource*>(info->src);
    const auto inBuffer = static_cast<long>(src->base.bytes_in_buffer);
    if (count <= inBuffer) {
        src->base.next_input_byte += count;
        src->base.bytes_in_buffer -= static_cast<std::size_t>(count);
        return;
    }
    src->base.bytes_in_buffer = 0;
    if (GP::IStorage* s = src->stream->GetStorage()) s->Seek(count - inBuffer, GP::SeekOrigin::Current);
}

// Bytes read ahead into the buffer are not given back, so after a JPEG the stream may stand beyond
// the end of the image data.
void JpegTerm(j_decompress_ptr) {}

// libjpeg's error_exit must not return. ReadJPEG also calls this directly for its own checks, so
// that each failure after the jump point shares one cleanup path.
void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Replaces libjpeg's default, which prints the message to stderr.
void JpegMessage(j_common_ptr) {}

// The embedded ICC profile: the concatenation of the APP2 "ICC_PROFILE" markers in sequence order, or empty when
// they are incomplete or contradict each other.
std::vector<std::uint8_t> AssembleIccProfile(j_decompress_ptr info) {
    static constexpr char kId[] = "ICC_PROFILE"; // with its NUL: 12 bytes
    // The 12-byte identifier, one byte for the sequence number and one for the count; the profile
    // data begins after them.
    constexpr unsigned kHeader = 14;
    // The map orders the parts by sequence number, so the markers may appear in the file in any
    // order.
    std::map<int, jpeg_saved_marker_ptr> parts;
    int total = -1;
    for (jpeg_saved_marker_ptr m = info->marker_list; m != nullptr; m = m->next) {
        // The length test must precede the reads of data[12] and data[13]. Other APP2 markers are
        // passed over and do not count as a contradiction.
        if (m->marker != JPEG_APP0 + 2 || m->data_length <= 13 || std::memcmp(m->data, kId, 12) != 0) continue;
        const int sequence = m->data[12];
        const int count = m->data[13];
        // The first marker fixes the count and the later ones must agree with it. If it says 3 and
        // only parts 1 and 3 turn up, the size test after the loop gives an empty profile, and
        // ReadJPEG then converts without one.
        if (total == -1) total = count;
        if (count != total || sequence < 1 || sequence > count || parts.count(sequence) != 0) return {};
        parts[sequence] = m;
    }
    if (total <= 0 || static_cast<int>(parts.size()) != total) return {};
    std::vector<std::uint8_t> profile;
    for (const auto& [sequence, m] : parts)
        profile.insert(profile.end(), m->data + kHeader, m->data + m->data_length);
    return profile;
}

// Owns the Little CMS handles and releases them on each way out of ReadJPEG. Null handles are
// skipped, so it may be destroyed with any part of the setup still undone.
struct ColourResources {
    std::vector<std::uint8_t> profile;
    cmsHPROFILE input = nullptr;
    cmsHPROFILE output = nullptr;
    cmsHTRANSFORM transform = nullptr;
    ~ColourResources() {
        if (transform) cmsDeleteTransform(transform);
        if (input) cmsCloseProfile(input);
        if (output) cmsCloseProfile(output);
    }
};

} // namespace

// Decodes one row at a time into a buffer and converts it to picture pixels, either through a
// Little CMS transform when an embedded profile is used or by the arithmetic in the loop.
bool Picture::ReadJPEG(GP::Stream& stream, bool detectAlpha) {
    jpeg_decompress_struct info{};
    JpegError error{};
    auto source = std::make_unique<JpegSource>();
    // What is changed after the jump point lives on the heap, so the error path sees its real state.
    auto colourOwner = std::make_unique<ColourResources>();
    auto rowOwner = std::make_unique<std::vector<JSAMPLE>>();
    ColourResources& colour = *colourOwner;
    std::vector<JSAMPLE>& row = *rowOwner;
    // The error manager and the jump point must be ready before jpeg_create_decompress, which can
    // already report an error. The two overrides follow jpeg_std_error because it fills in the
    // whole table.
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = JpegFail;
    error.base.output_message = JpegMessage;
    // The cleanup also works when creation itself failed: info was zeroed, and
    // jpeg_destroy_decompress frees nothing while its memory manager is null.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        (void)SetSize(0, 0, true);
        return false;
    }
    jpeg_create_decompress(&info);
    source->stream = &stream;
    source->base.init_source = JpegInit;
    source->base.fill_input_buffer = JpegFill;
    source->base.skip_input_data = JpegSkip;
    source->base.resync_to_restart = jpeg_resync_to_restart;
    source->base.term_source = JpegTerm;
    info.src = &source->base;
    // Must come before jpeg_read_header, since libjpeg discards APP2 markers unless told to keep
    // them. The limit 0xFFFF keeps each one whole.
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) JpegFail(reinterpret_cast<j_common_ptr>(&info));

    bool manage = false;
    bool cmyk = false;
    // The output format is limited to one, three or four components, which the row loop relies on.
    // Only files stored as RGB or with four inks look for a profile; YCbCr is converted by libjpeg
    // and goes without.
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_RGB:
        info.out_color_space = JCS_RGB;
        manage = true;
        break;
    case JCS_YCbCr:
        info.out_color_space = JCS_RGB;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        info.out_color_space = JCS_CMYK;
        manage = true;
        cmyk = true;
        break;
    default:
        JpegFail(reinterpret_cast<j_common_ptr>(&info));
    }
    // Files with an Adobe marker store their inks inverted, 255 meaning no ink. Both the
    // transform's input format and the ink helper below take this into account.
    const bool inverted = cmyk && info.saw_Adobe_marker;
    if (manage) {
        colour.profile = AssembleIccProfile(&info);
        const std::vector<std::uint8_t>& profile = colour.profile;
        if (!profile.empty()) {
            colour.input = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
            if (colour.input == nullptr) JpegFail(reinterpret_cast<j_common_ptr>(&info));
            const cmsColorSpaceSignature space = cmsGetColorSpace(colour.input);
            // The transform reads as many channels per pixel as its input format says, so a
            // profile for another colour space, such as an RGB profile in a CMYK file, fails the
            // load.
            if (space != (cmyk ? cmsSigCmykData : cmsSigRgbData)) JpegFail(reinterpret_cast<j_common_ptr>(&info));
            colour.output = cmsCreate_sRGBProfile();
            const cmsUInt32Number inFormat = cmyk ? (inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8) : TYPE_RGB_8;
            colour.transform =
                cmsCreateTransform(colour.input, inFormat, colour.output, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
            if (colour.transform == nullptr) JpegFail(reinterpret_cast<j_common_ptr>(&info));
        }
    }
    // The output dimensions and component count are settled by this call, so the size check and
    // the row buffer have to follow it.
    jpeg_start_decompress(&info);
    if (!PixelsAllowed(info.output_width, info.output_height) ||
        !SetSize(static_cast<std::int32_t>(info.output_width), static_cast<std::int32_t>(info.output_height), false))
        JpegFail(reinterpret_cast<j_common_ptr>(&info));
    // Needed for the alpha: the transform to TYPE_BGRA_8 writes only B, G and R and leaves the
    // fourth byte alone, so the 0xFF set here remains.
    Clear(0xFFFFFFFFu);
    const auto components = static_cast<std::size_t>(info.output_components);
    row.resize(std::size_t(info.output_width) * components);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline; that
        // advance is also what ends the loop.
        const auto y = static_cast<std::int32_t>(info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) JpegFail(reinterpret_cast<j_common_ptr>(&info));
        std::uint32_t* out = GetRow(y);
        if (colour.transform) {
            cmsDoTransform(colour.transform, row.data(), out, info.output_width);
            continue;
        }
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            const JSAMPLE* s = row.data() + std::size_t(x) * components;
            std::uint32_t r, g, b;
            if (components == 1) {
                r = g = b = s[0];
            } else if (components == 3) {
                r = s[0];
                g = s[1];
                b = s[2];
            } else {
                // No profile: a plain subtractive mix of the inks.
                auto ink = [&](int i) { return inverted ? 255u - s[i] : std::uint32_t{s[i]}; };
                // k is the light the black ink lets through, and it scales each colour. Cyan 51
                // with black 55 gives k = 200 and r = 204 * 200 / 255 = 160.
                const std::uint32_t k = 255 - ink(3);
                r = (255 - ink(0)) * k / 255;
                g = (255 - ink(1)) * k / 255;
                b = (255 - ink(2)) * k / 255;
            }
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    // Still under the jump point, so a failure while finishing also empties the picture. It has to
    // precede the destroy call.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (detectAlpha) alpha_ = 0;
    return true;
}

// ---- TGA

namespace {
constexpr std::uint8_t kTgaTrueColour = 2;
constexpr std::uint8_t kTgaRunLength = 10;
// Descriptor bit that says the first row in the file is the top one; without it the rows run
// bottom to top.
constexpr std::uint8_t kTgaTopToBottom = 0x20;
} // namespace

// Reads the 18-byte header field by field, then raw or run-length pixels in file order, and turns
// the picture over at the end if needed. Unused fields are still read because each read moves the
// stream on to the next field.
bool Picture::ReadTGA(GP::Stream& stream, bool detectAlpha) {
    const std::uint8_t idLength = stream.ReadUInt8();
    (void)stream.ReadUInt8(); // colour-map type
    const std::uint8_t imageType = stream.ReadUInt8();
    (void)stream.ReadInt16(); // first colour-map entry
    const std::uint16_t mapLength = stream.ReadUInt16();
    const std::uint8_t mapEntryBits = stream.ReadUInt8();
    (void)stream.ReadInt16(); // origin
    (void)stream.ReadInt16();
    const std::uint16_t width = stream.ReadUInt16();
    const std::uint16_t height = stream.ReadUInt16();
    const std::uint8_t bits = stream.ReadUInt8();
    const std::uint8_t descriptor = stream.ReadUInt8();
    // One check covers all the header reads above; no field may be relied on before it.
    if (stream.HasFailed()) return false;
    if (imageType != kTgaTrueColour && imageType != kTgaRunLength) return false;
    if (bits != 16 && bits != 24 && bits != 32) return false;
    // The identification field and any colour map come before the pixels.
    std::vector<std::uint8_t> skip(std::size_t(idLength) + std::size_t(mapLength) * ((mapEntryBits + 7u) / 8u));
    // The data is read only to get past it. Its size is bounded by the header's field widths to
    // about 2 MB.
    if (!skip.empty() && stream.Read(skip.data(), skip.size()) != skip.size()) return false;
    if (!PixelsAllowed(width, height)) return false;
    const std::size_t bytesPerPixel = bits / 8u;
    const std::int64_t pixelCount = std::int64_t{width} * height;
    // Even a run-length file needs one packet of 1 + bytesPerPixel bytes per 128 pixels.
    const std::int64_t least = imageType == kTgaTrueColour ? pixelCount * std::int64_t(bytesPerPixel)
                                                           : (pixelCount + 127) / 128 * std::int64_t(1 + bytesPerPixel);
    // Comes before SetSize so that a tiny file cannot claim a huge picture. For 300 x 200 at 24
    // bits, raw data needs 180000 bytes and run-length data at least 469 packets of 4, or 1876
    // bytes.
    if (BytesLeft(stream) < least) return false;
    if (!SetSize(width, height, false)) return false;
    if (detectAlpha) alpha_ = 0;

    // Pixels of 16 and 32 bits are put together as numbers in the stream's byte order; 24-bit
    // pixels are taken as B, G, R in either case.
    const bool swap = stream.GetByteOrder() != GP::ByteOrder::LittleEndian;
    bool translucent = false;
    // Turns one file pixel into 0xAARRGGBB and, as a side effect, notes in translucent whether any
    // pixel so far was not opaque.
    auto decode = [&](const std::uint8_t* b) -> std::uint32_t {
        if (bits == 16) {
            std::uint32_t v = swap ? (std::uint32_t{b[0]} << 8 | b[1]) : (std::uint32_t{b[1]} << 8 | b[0]);
            // Only the value 0 is transparent at 16 bits; 0x8000 has no colour bits either but
            // becomes opaque black.
            if (v == 0) {
                translucent = true;
                return 0;
            }
            // Each 5-bit channel is shifted up by 3, so full intensity is 248: 0x7C00 becomes
            // 0xFFF80000.
            const std::uint32_t r = ((v >> 10) & 0x1F) << 3, g = ((v >> 5) & 0x1F) << 3, bl = (v & 0x1F) << 3;
            return 0xFF000000u | (r << 16) | (g << 8) | bl;
        }
        if (bits == 24) return 0xFF000000u | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[1]} << 8) | b[0];
        const std::uint32_t v =
            swap ? (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3])
                 : (std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 | b[0]);
        if ((v >> 24) != 0xFF) translucent = true;
        return v;
    };

    const auto total = static_cast<std::size_t>(pixelCount);
    std::uint8_t px[4] = {};
    if (imageType == kTgaTrueColour) {
        std::vector<std::uint8_t> line(std::size_t(width) * bytesPerPixel);
        for (std::int32_t y = 0; y < height; ++y) {
            if (stream.Read(line.data(), line.size()) != line.size()) {
                (void)SetSize(0, 0, true);
                return false;
            }
            std::uint32_t* out = GetRow(y);
            for (std::int32_t x = 0; x < width; ++x)
                out[x] = decode(line.data() + std::size_t(x) * bytesPerPixel);
        }
    } else {
        // Packets: bit 7 set, one pixel repeated (h & 0x7F) + 1 times; else (h + 1) literal pixels. A packet that
        // runs past the last pixel is cut there.
        std::size_t done = 0;
        // done counts pixels over the whole picture, not per row. Packets may therefore cross row
        // ends, which works because rows are stored without padding.
        while (done < total) {
            const std::uint8_t h = stream.ReadUInt8();
            if (stream.HasFailed()) {
                (void)SetSize(0, 0, true);
                return false;
            }
            // With 10 pixels left, a header of 0x9F asks for 32 repeats and 10 are stored, so the
            // writes below stay inside the picture.
            const std::size_t n = std::min<std::size_t>((h & 0x7Fu) + 1u, total - done);
            if (h & 0x80u) {
                if (stream.Read(px, bytesPerPixel) != bytesPerPixel) {
                    (void)SetSize(0, 0, true);
                    return false;
                }
                std::fill_n(pixels_ + done, n, decode(px));
            } else {
                for (std::size_t i = 0; i < n; ++i) {
                    if (stream.Read(px, bytesPerPixel) != bytesPerPixel) {
                        (void)SetSize(0, 0, true);
                        return false;
                    }
                    pixels_[done + i] = decode(px);
                }
                // Literal pixels beyond the image are read past, not stored.
                for (std::size_t i = n; i < (h & 0x7Fu) + 1u; ++i)
                    (void)stream.Read(px, bytesPerPixel);
            }
            done += n;
        }
    }
    if (detectAlpha && bits != 24) alpha_ = translucent ? 1 : 0;
    // Rows were stored in file order, so a bottom-to-top file is turned over once all of them are
    // in.
    if ((descriptor & kTgaTopToBottom) == 0) FlipVertical();
    return true;
}

// Turns the picture itself over, writes it and turns it back, so nothing else may use the pixels
// meanwhile, and a return added between the two flips would leave it upside down. Write failures
// show only in the result: a 100 x 50 picture should give 20018.
std::size_t Picture::WriteTGA(GP::Stream& stream) {
    FlipVertical();
    std::size_t n = 0;
    n += stream.WriteUInt8(0);
    n += stream.WriteUInt8(0);
    n += stream.WriteUInt8(kTgaTrueColour);
    n += stream.WriteInt16(0);
    n += stream.WriteInt16(0);
    n += stream.WriteUInt8(0);
    n += stream.WriteInt16(0);
    n += stream.WriteInt16(0);
    n += stream.WriteUInt16(static_cast<std::uint16_t>(width_));
    n += stream.WriteUInt16(static_cast<std::uint16_t>(height_));
    n += stream.WriteUInt8(32);
    // A descriptor of 0 declares bottom-to-top rows, which matches the flip above and makes
    // ReadTGA flip them again.
    n += stream.WriteUInt8(0);
    // A picture without pixels produces just the 18 header bytes.
    if (HasPixels()) {
        for (std::int32_t y = 0; y < height_; ++y) {
            const std::uint32_t* row = GetRow(y);
            std::uint8_t line[4 * 256];
            for (std::int32_t x = 0; x < width_;) {
                // The row goes out in pieces that fit the stack buffer: 600 pixels as 256, 256 and
                // 88.
                const std::int32_t chunk = std::min(width_ - x, 256);
                for (std::int32_t i = 0; i < chunk; ++i) {
                    const std::uint32_t p = row[x + i];
                    // Splitting by shifts fixes the byte order whatever the host's: 0x80FF4020 is
                    // written as 20, 40, FF, 80.
                    line[4 * i] = static_cast<std::uint8_t>(p);
                    line[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
                    line[4 * i + 2] = static_cast<std::uint8_t>(p >> 16);
                    line[4 * i + 3] = static_cast<std::uint8_t>(p >> 24);
                }
                n += stream.Write(line, std::size_t(chunk) * 4);
                x += chunk;
            }
        }
    }
    FlipVertical();
    return n;
}

// TGA comes last because it has no signature to test; ReadTGA accepts on little more than image
// type, depth and size, so other data could pass for one.
bool Picture::Load(GP::Stream& stream, int unused, bool detectAlpha) {
    (void)unused;
    GP::IStorage* storage = stream.GetStorage();
    if (storage == nullptr) return false;
    // The picture need not start at position 0, so the rewinds go back to this position and not to
    // the beginning of the storage.
    const std::int64_t start = storage->Tell();
    if (ReadPNG(stream, detectAlpha)) return true;
    storage->Seek(start, GP::SeekOrigin::Begin);
    if (ReadJPEG(stream, detectAlpha)) return true;
    storage->Seek(start, GP::SeekOrigin::Begin);
    return ReadTGA(stream, detectAlpha);
}

} // namespace MV::UIA
