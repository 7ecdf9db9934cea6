// The control-room set-ups and the matched cabinets.

#include "dsp/cabinets/CabinetSetups.h"

#include "dsp/cabinets/CabinetModel.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP::Cabinets {
namespace {

// Microphones (CabinetRows.cpp): 0 dynamic, 1 large dynamic, 2 condenser, 3 tube condenser, 4 ribbon.
// Positions: 0 centre, 1 edge, 2 off axis, 3 distant, 4 room.
constexpr MicrophonePlacement kDynamicCentre{0, 0}, kDynamicEdge{0, 1}, kDynamicOffAxis{0, 2}, kDynamicDistant{0, 3},
    kLargeCentre{1, 0}, kLargeOffAxis{1, 2}, kCondenserCentre{2, 0}, kCondenserEdge{2, 1}, kCondenserOffAxis{2, 2},
    kTubeCentre{3, 0}, kTubeEdge{3, 1}, kTubeOffAxis{3, 2}, kTubeDistant{3, 3}, kRibbonCentre{4, 0}, kRibbonEdge{4, 1},
    kRibbonOffAxis{4, 2}, kRoom{2, 4};

} // namespace

// clang-format off
const CabinetSetup kCabinetSetups[kCabinetSetupCount] = {
    {0, "AMERICAN 2X12",     7, 7, {kDynamicCentre, kDynamicEdge, kLargeOffAxis, kCondenserCentre, kRibbonEdge, kTubeDistant, kRoom}},
    {1, "BRITISH 2X12",      5, 7, {kDynamicCentre, kDynamicEdge, kLargeOffAxis, kCondenserCentre, kRibbonEdge, kTubeDistant, kRoom}},
    {2, "VINTAGE 4X12 V1",  11, 7, {kDynamicCentre, kDynamicEdge, kLargeCentre, kCondenserOffAxis, kRibbonCentre, kTubeDistant, kRoom}},
    {3, "VINTAGE 4X12 V2",  13, 7, {kDynamicCentre, kDynamicEdge, kLargeCentre, kCondenserOffAxis, kRibbonCentre, kTubeDistant, kRoom}},
    {4, "MODERN 4X12",      12, 6, {kDynamicCentre, kDynamicEdge, kLargeOffAxis, kCondenserCentre, kRibbonEdge, kRoom}},
    {5, "BRITISH 2X12 V72",  6, 6, {kDynamicCentre, kDynamicEdge, kLargeOffAxis, kTubeEdge, kRibbonEdge, kRoom}},
    {6, "BRITISH 2X12 GML",  5, 6, {kDynamicCentre, kLargeCentre, kCondenserOffAxis, kTubeEdge, kRibbonCentre, kTubeDistant}},
    {7, "MODERN 4X12 GML",  16, 6, {kDynamicCentre, kLargeCentre, kCondenserOffAxis, kTubeEdge, kRibbonCentre, kTubeDistant}},
    {8, "MODERN 4X12 SM57", 15, 7, {kDynamicCentre, kDynamicEdge, kDynamicOffAxis, kDynamicDistant, kLargeCentre, kRibbonEdge, kRoom}},
    {9, "VINTAGE 4X12 ALT", 10, 7, {kDynamicCentre, kDynamicEdge, kLargeOffAxis, kCondenserCentre, kRibbonEdge, kTubeDistant, kRoom}},
};

// One matched cabinet per number the "Cabinet" selector offers. Each amplifier brings the number of the cabinet voiced
// for it: a closed 4x12 for the lead and high-gain heads, open-backed boxes for the clean and vintage ones, a 4x10
// for the tweed bass head, an 8x10 for the bass amplifier. An amplifier starts its cabinet's crossfader at microphone
// A, so A is the voicing it plays through: the darker capsules and positions go to the brightest heads. The gain sits
// each amplifier's own cabinet at the level of the others, on a played phrase and on a held note alike; the cabinet
// row (CabinetRows.cpp) also decides the amplifier-settings code and its electrical response.
const MatchedCabinetRecord kMatchedCabinets[] = {
    //  name                    cab  microphone A      microphone B      gain dB
    { 0, "1x12 TWEED ALNICO",      0, kDynamicEdge,     kRibbonOffAxis,     0.0f},
    { 1, "4x12 BRANDWERK",        16, kRibbonCentre,    kRibbonOffAxis,   -11.0f},
    { 2, "2x12 BRIT 60s",          5, kCondenserEdge,   kLargeOffAxis,      0.0f},
    { 3, "2x12 CHIEF V-30",        6, kRibbonCentre,    kLargeOffAxis,      0.0f},
    { 4, "2x12 JAZZ",              8, kDynamicCentre,   kDynamicOffAxis,    0.0f},
    { 5, "4x10 TWEED ALNICO",      9, kTubeEdge,        kCondenserOffAxis,  0.0f},
    { 6, "4x12 UK 60s",           11, kDynamicCentre,   kLargeOffAxis,      0.0f},
    { 7, "4x12 UK 80s",           12, kTubeCentre,      kDynamicOffAxis,    0.0f},
    { 8, "4x12 HIGH WHITE",       14, kRibbonCentre,    kTubeOffAxis,       0.0f},
    { 9, "4x12 ULTRASONIC",       16, kDynamicCentre,   kLargeOffAxis,      0.0f},
    {10, "1x15 BASS-PRO",         17, kRibbonCentre,    kRibbonOffAxis,     0.0f},
    {11, "8x10 BASS-PRO",         21, kLargeCentre,     kTubeEdge,         11.5f},
    {12, "4x12 HOT PLEX",         13, kDynamicEdge,     kTubeCentre,       -0.5f},
    {13, "4x12 ULTRASONIC LEAD",  16, kLargeCentre,     kRibbonCentre,      0.0f},
    {14, "4x12 ZODIVEZAR",        15, kDynamicCentre,   kCondenserOffAxis,  0.0f},
    {15, "4x12 LEAD 800",         12, kLargeCentre,     kDynamicCentre,     1.5f},
    {16, "4x12 PLEX TALL",        10, kDynamicCentre,   kRibbonOffAxis,    -2.0f},
    {17, "4x12 CITRUS",           13, kCondenserCentre, kTubeDistant,       0.5f},
    {18, "4x12 HIGH WHITE STACK", 14, kRibbonOffAxis,   kDynamicCentre,     3.0f},
    {19, "1x12 TWEED DELIGHT",     0, kDynamicCentre,   kDynamicEdge,       0.5f},
    {20, "2x12 AC BOX",            5, kDynamicCentre,   kDynamicOffAxis,    3.0f},
    {21, "2x12 TWANG",             7, kDynamicEdge,     kDynamicOffAxis,    6.3f},
    {22, "4x10 TWEEDMAN",          9, kDynamicCentre,   kRibbonCentre,      0.5f},
    {23, "2x12 JAZZ CLEAN",        8, kRibbonOffAxis,   kDynamicDistant,   11.5f},
    {24, "4x12 JUMP",             12, kRibbonCentre,    kTubeDistant,       4.5f},
};
// clang-format on
const int kMatchedCabinetCount = static_cast<int>(std::size(kMatchedCabinets));

int ResponseFrames(float sampleRate) {
    const float frames = std::ceil(static_cast<float>(kResponseFrames) * sampleRate / kResponseRate);
    return std::clamp(static_cast<int>(frames), 1, 8 * kResponseFrames);
}

const CabinetSetup& FindCabinetSetup(int number) {
    for (const auto& s : kCabinetSetups)
        if (s.number == number) return s;
    return kCabinetSetups[0];
}

const MatchedCabinetRecord& FindMatchedCabinet(int number) {
    for (int i = 0; i < kMatchedCabinetCount; ++i)
        if (kMatchedCabinets[i].number == number) return kMatchedCabinets[i];
    return kMatchedCabinets[0];
}

void RenderPlacement(int cabinet, MicrophonePlacement placement, float sampleRate, float* out, int length) {
    constexpr double kSpeedOfSound = 343.0;
    const double closest = kPositionRows[0].distanceMetres;
    const int position = std::clamp(placement.position, 0, kPositionCount - 1);
    const double flight = (kPositionRows[position].distanceMetres - closest) / kSpeedOfSound;
    const int delay = static_cast<int>(std::lround(flight * sampleRate));
    RenderResponse(Entry(cabinet, placement.microphone, position), sampleRate, out, length, delay);
}

} // namespace MV::DSP::Cabinets
