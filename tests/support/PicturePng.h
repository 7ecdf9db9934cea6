/*
 * Turns each pixel into three bytes and hands the picture to libpng one row at a time, from top to
 * bottom. libpng reports an error by jumping back to the `setjmp` branch, which frees its
 * structures, closes the file and returns false. The other false results are a path that cannot be
 * opened and a close that fails.
 */
#pragma once
// Writes a picture as an RGB PNG file (alpha dropped), for tests that leave a screen behind for a look.

#include "uia/picture/Picture.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace MV::TEST {

inline bool WritePicturePng(const UIA::Picture& picture, const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.GetWidth()), static_cast<png_uint_32>(picture.GetHeight()),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(picture.GetWidth()) * 3);
    for (std::int32_t y = 0; y < picture.GetHeight(); ++y) {
        for (std::int32_t x = 0; x < picture.GetWidth(); ++x) {
            // The shifts keep the low three bytes in red, green, blue order: 0xFF16181C becomes
            // 16, 18, 1C and its top byte is lost.
            const std::uint32_t p = picture.GetPixel(x, y);
            row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // stdio may still hold buffered bytes here, so a full disk can first show itself when the file
    // is closed.
    return std::fclose(file) == 0;
}

} // namespace MV::TEST
