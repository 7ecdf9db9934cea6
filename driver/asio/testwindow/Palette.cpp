#include "driver/asio/testwindow/Palette.h"

#include <array>

namespace MV::ASIO {

namespace {

constexpr std::array<std::int32_t, Palette::kHeaderCount> kHeader = {6, 2};

constexpr std::array<std::uint32_t, Palette::kColourCount> kColours = {
    0xff204040, 0xff458a8a, 0xff408080, 0xa08a8a45, // unused by the layout
    0x80c0c0c0, 0x80d0d0d0, 0x80b0b0b0,             // background: normal, over, down
    0x80f00000, 0x80f00000, 0x80a0a0a0,             // focus border, selected, disabled
    0xff000000, 0xff000000,                         // panel text, panel text while selected
    0x80f0f0f0, 0x80ffffff, 0x80e0e0e0,             // second scheme: normal, over, down
    0x80f00000, 0x800000f0, 0x80a0a0a0,             // second scheme: focus border, selected, disabled
    0xff000000, 0x80808080, 0x80808080, 0x80000000, // unused by the layout
};

struct State {
    bool filled = false;
    std::array<std::int32_t, Palette::kHeaderCount> header{};
    std::array<std::uint32_t, Palette::kColourCount> colours{};
};

State gPalette;

} // namespace

void Palette::Init() {
    if (gPalette.filled) return;
    gPalette.header = kHeader;
    gPalette.colours = kColours;
    gPalette.filled = true;
}

void Palette::Reset() {
    gPalette = State{};
}

bool Palette::IsFilled() {
    return gPalette.filled;
}

std::uint32_t Palette::GetColour(std::int32_t index) {
    if (index < 0 || index >= kColourCount) return 0;
    return gPalette.colours[static_cast<std::size_t>(index)];
}

std::int32_t Palette::GetHeader(std::int32_t index) {
    if (index < 0 || index >= kHeaderCount) return 0;
    return gPalette.header[static_cast<std::size_t>(index)];
}

} // namespace MV::ASIO
