#pragma once
// The data the equalisers' curve widgets draw: the response as one height in pixels per column of the widget, on a
// logarithmic axis from 20 Hz towards 20 kHz, and the borders of the graphic equaliser's bands on the same axis.
//
// Each column stands for two sub-samples of the axis, at the notes 15.4868 + i * 119.58943 / (2 width); a
// magnitude |H| sits at height * (10 log10 |H| / R + 0.5), so that 0 dB is half the height and the full height
// spans -R .. +R dB of gain.

#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

// How a column is formed from its two sub-samples, and where a height below the widget ends up.
enum class CurveColumn : int {
    Peak,   // the larger of the two; below the widget -1 (the line leaves the bottom)
    Second, // the second one; below the widget 0
};

inline constexpr float kCurveLowestNote = 15.4868f;   // 20 Hz
inline constexpr float kCurveNoteSpan = 119.58943f;   // notes from 20 Hz to 20 kHz
inline constexpr float kCurveSilentMagnitude = 1e-7f; // what a magnitude of exactly 0 counts as

// The frequency of sub-sample i of a widget `width` columns wide.
inline float CurveSubSampleHz(int i, int width) {
    return DSP::NoteHz(kCurveLowestNote + static_cast<float>(i) * kCurveNoteSpan / static_cast<float>(2 * width));
}

// The height of one magnitude, truncated towards zero; a magnitude that is not a number lies below the widget.
inline int CurveHeight(float magnitude, int height, float rangeDb) {
    if (magnitude == 0.0f) magnitude = kCurveSilentMagnitude;
    const float h = static_cast<float>(height) * (10.0f * std::log10(magnitude) / rangeDb + 0.5f);
    if (!(h > -1.0f)) return -1;
    return static_cast<int>(std::min(h, static_cast<float>(height)));
}

// Fills `width` columns from magnitude(hz); heights of height - 1 or more are drawn as height - 1.
template <class Magnitude>
void FillResponseCurve(int* columns, int width, int height, float rangeDb, CurveColumn kind, Magnitude magnitude) {
    for (int j = 0; j < width; ++j) {
        const int second = CurveHeight(magnitude(CurveSubSampleHz(2 * j + 1, width)), height, rangeDb);
        int v = second;
        if (kind == CurveColumn::Peak) {
            v = std::max(CurveHeight(magnitude(CurveSubSampleHz(2 * j, width)), height, rangeDb), second);
            v = std::max(v, -1);
        } else {
            v = std::max(v, 0);
        }
        columns[j] = std::min(v, height - 1);
    }
}

} // namespace MV::TAV::COMP
