/*
 * Builds the shared exponential table once at start-up, then turns control values into gains and
 * grid coefficients by reading it. A rotary lookup takes two steps: RotaryGridRow and
 * RotaryGridColumn each reduce an input to a cell offset and a fraction, and RotaryGridLookup
 * blends the four surrounding corners with them. The column passes through NoteHz, so it depends
 * on the exponential table too. Nothing is written after initialisation.
 */
#include "dsp/base/GainTable.h"

#include <array>
#include <cmath>

namespace MV::DSP {
namespace {

std::array<ExpTableEntry, kExpTableLast + 1> BuildExpTable() {
    std::array<ExpTableEntry, kExpTableLast + 1> t{};
    t[0].value = static_cast<float>(std::exp2(-20.0));
    for (int i = 1; i <= kExpTableLast; ++i) {
        const double v = std::exp2(i * (1.0 / 60.0) - 20.0);
        t[i].value = static_cast<float>(v);
        // The slope starts from the rounded float stored before it, not the exact power, so
        // interpolation ends on the next entry without carrying that rounding along.
        t[i - 1].slope = static_cast<float>(v - static_cast<double>(t[i - 1].value));
    }
    t[kExpTableLast].slope = 0.0f;
    return t;
}

// Filled during dynamic initialisation, so static initialisers in other source files cannot rely
// on its contents.
const std::array<ExpTableEntry, kExpTableLast + 1> gExpTable = BuildExpTable();

// Row-major: a row's offset is a multiple of 11 and the column is added to it.
constexpr float kG1[121] = {
    0, 0.28179f, 0.50392f, 0.67389f, 0.79907f, 0.88669f, 0.94379f, 0.97723f, 0.99363f, 0.99928f, 1,
    0, 0.26786f, 0.48407f, 0.65359f, 0.78162f, 0.87363f, 0.93532f, 0.97267f, 0.99182f, 0.99893f, 1,
    0, 0.26856f, 0.48734f, 0.65972f, 0.78975f, 0.88224f, 0.94279f, 0.97777f, 0.99423f, 0.99942f, 1,
    0, 0.27649f, 0.50324f, 0.68189f, 0.81531f, 0.90772f, 0.96477f, 0.99359f, 1.0028f,  1.0018f,  1,
    0, 0.28623f, 0.52349f, 0.71124f, 0.85073f, 0.94503f, 0.9993f,  1.0209f,  1.0197f,  1.0079f,  1,
    0, 0.29479f, 0.54314f, 0.74218f, 0.89103f, 0.99094f, 1.0457f,  1.0617f,  1.0489f,  1.0212f,  1,
    0, 0.30096f, 0.56004f, 0.77212f, 0.93399f, 1.0446f,  1.1053f,  1.1202f,  1.0972f,  1.0491f,  1,
    0, 0.30477f, 0.57404f, 0.80089f, 0.97993f, 1.1075f,  1.182f,   1.2041f,  1.1768f,  1.1064f,  1,
    0, 0.30704f, 0.58651f, 0.83036f, 1.0315f,  1.1842f,  1.2836f,  1.3261f,  1.3085f,  1.2246f,  1,
    0, 0.30915f, 0.6f,     0.86424f, 1.0941f,  1.2823f,  1.4223f,  1.5074f,  1.529f,   1.4688f,  1,
    0, 0.31287f, 0.61803f, 0.90798f, 1.1756f,  1.4142f,  1.618f,   1.782f,   1.9021f,  1.9754f,  1,
};

constexpr float kG2[121] = {
    2,        1.7182f,  1.4961f,  1.3261f,  1.2009f,  1.1133f,  1.0562f,  1.0228f,  1.0064f,  1.0007f,  1,
    1.915f,   1.6758f,  1.4809f,  1.3264f,  1.2082f,  1.1219f,  1.0631f,  1.027f,   1.0081f,  1.0011f,  1,
    1.7071f,  1.531f,   1.3835f,  1.2634f,  1.1691f,  1.0987f,  1.0501f,  1.0203f,  1.0055f,  1.0006f,  1,
    1.4583f,  1.3413f,  1.2424f,  1.161f,   1.0968f,  1.0494f,  1.0181f,  1.0014f,  0.99642f, 0.99816f, 1,
    1.2154f,  1.1452f,  1.0866f,  1.0395f,  1.0041f,  0.9806f,  0.96907f, 0.96905f, 0.97842f, 0.99199f, 1,
    0.99227f, 0.95591f, 0.9278f,  0.90798f, 0.8968f,  0.89479f, 0.90257f, 0.92044f, 0.94731f, 0.9785f,  1,
    0.78587f, 0.77299f, 0.76648f, 0.76669f, 0.77413f, 0.78964f, 0.81432f, 0.84938f, 0.89542f, 0.95031f, 1,
    0.58928f, 0.59101f, 0.59814f, 0.61116f, 0.63087f, 0.65844f, 0.69558f, 0.74466f, 0.80887f, 0.89204f, 1,
    0.39527f, 0.40389f, 0.41692f, 0.43503f, 0.45924f, 0.49105f, 0.53275f, 0.588f,   0.6631f,  0.77138f, 1,
    0.1992f,  0.2072f,  0.21803f, 0.23231f, 0.25094f, 0.27533f, 0.30773f, 0.35206f, 0.41611f, 0.52063f, 1,
    0,        0,        0,        0,        0,        0,        0,        0,        0,        0,        1,
};

// RotaryGridLookup writes this stride out as + 11 and + 12, so they must change together.
constexpr int kGridStride = 11;

} // namespace

const ExpTableEntry* const kExpTable = gExpTable.data();

float FaderGain(float position) {
    constexpr float kRangeDb = 38.1697f;   // 20 log10 81
    constexpr float kFloor = 0.012345679f; // 1/81
    constexpr float kNormalise = 1.0125f;  // 81/80
    // Position 0.5 gives about -19.08 dB, a gain of 1/9; less 1/81 and times 81/80 that is 0.1,
    // matching (9 - 1) / 80.
    const float decibels = position * kRangeDb - kRangeDb;
    return (DbGain(decibels) - kFloor) * kNormalise;
}

RotaryGridPosition RotaryGridRow(float p) {
    const float scaled = p * 10.0f;
    // The negated test also sends NaN to the first row.
    if (!(scaled >= 0.0f)) return {0, 0.0f};
    // The top end is row 9 with fraction 1, not row 10, because the lookup also reads the row
    // below. For p = 0.37 the code further down gives offset 33 and fraction 0.7.
    if (scaled >= 10.0f) return {9 * kGridStride, 1.0f};
    const int k = static_cast<int>(scaled);
    return {kGridStride * k, scaled - static_cast<float>(k)};
}

RotaryGridPosition RotaryGridColumn(float note, float frequencyFactor) {
    const float f = NoteHz(note);
    const float scaled = f * frequencyFactor * 10.0f;
    if (!(scaled >= 0.0f)) return {0, 0.0f};
    if (scaled >= 10.0f) return {9, 1.0f};
    const int e = static_cast<int>(scaled);
    return {e, scaled - static_cast<float>(e)};
}

RotaryGridValues RotaryGridLookup(RotaryGridPosition column, RotaryGridPosition row) {
    const int p = row.offset + column.offset;
    const float a = column.fraction;
    const float b = row.fraction;
    auto bilinear = [&](const float* g) {
        // The largest p is 99 + 9 = 108, so p + 12 reaches 120, the last element.
        return (g[p + 1] * (1.0f - b) + g[p + 12] * b) * a + (g[p] * (1.0f - b) + g[p + 11] * b) * (1.0f - a);
    };
    return {bilinear(kG1), bilinear(kG2)};
}

} // namespace MV::DSP
