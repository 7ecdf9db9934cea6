/*
 * Embeds two font files in the binary at assembly time and hands them out as resource entries that
 * point straight at those bytes, as a span from one function and wrapped in a table from the
 * other.
 */
#include "driver/mwl/fonts/DriverFonts.h"

#include <array>

// The font files are assembled into the library as they are; their paths come from the build.
#define TOLVAR_INCBIN(symbol, path)                                                                                    \
    asm(".section .rodata\n"                                                                                           \
        ".balign 16\n"                                                                                                 \
        ".local " #symbol "_begin\n" #symbol "_begin:\n"                                                               \
        ".incbin \"" path "\"\n"                                                                                       \
        ".local " #symbol "_end\n" #symbol "_end:\n"                                                                   \
        ".previous\n");                                                                                                \
    extern "C" const unsigned char symbol##_begin[];                                                                   \
    extern "C" const unsigned char symbol##_end[]

// The second argument must expand to a string literal, since it is joined with the quoted
// assembler text around it; the first gives the labels their names.
TOLVAR_INCBIN(tolvar_mwl_sans, TOLVAR_DRIVER_SANS_FONT);
TOLVAR_INCBIN(tolvar_mwl_mono, TOLVAR_DRIVER_MONO_FONT);

namespace MV::MWL {
namespace {

std::span<const unsigned char> Bytes(const unsigned char* begin, const unsigned char* end) {
    // The end label directly follows the last byte, so the difference is the file's size.
    return {begin, static_cast<std::size_t>(end - begin)};
}

} // namespace

std::span<const GP::ResourceEntry> GetDriverFontResources() {
    // Static, so that the returned span stays valid after the call.
    static const std::array<GP::ResourceEntry, 2> entries{{
        {"TTFd", kSansFontResource, {}, Bytes(tolvar_mwl_sans_begin, tolvar_mwl_sans_end)},
        {"TTFd", kMonoFontResource, {}, Bytes(tolvar_mwl_mono_begin, tolvar_mwl_mono_end)},
    }};
    return entries;
}

const GP::ResourceTable& GetDriverFontTable() {
    static const GP::ResourceTable table(GetDriverFontResources());
    return table;
}

} // namespace MV::MWL
