/*
 * Divides the control into eight vertical bands and turns presses and drags over them into gain
 * values. The band edges come from the curve source or from an equal split, and are computed again
 * when the form, the bounds or the source's layout changes. A mouse x is looked up in these edges
 * to find the active band, and the mouse y gives the gain submitted to the parameter bound for it.
 * Hovering, dragging and the hint text share that active band. The timer polls the source for a
 * changed response or layout.
 */
#include "gui/controls/eq/EQ_GraphicControl.h"

#include "uia/events/Events.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::GUI {

namespace {
constexpr std::int32_t kHandleSize = 5;
constexpr std::int32_t kStripLeft = 6, kStripRight = 6; // middle - 6 .. middle + 5
} // namespace

// The order matters, as a band number serves directly as the index of its bound parameter.
std::vector<std::u16string_view> EQ_GraphicControl::BoundNames() const {
    return {u"Band 1", u"Band 2", u"Band 3", u"Band 4", u"Band 5", u"Band 6", u"Band 7", u"Band 8"};
}

void EQ_GraphicControl::SetForm(MGL::Form* form) {
    EqCurveControl::SetForm(form);
    ComputeBandEdges();
}

// The edges include the left side of the bounds, so even a move at the same width needs them
// computed again.
void EQ_GraphicControl::SetBounds(const GP::Rect& rect) {
    EqCurveControl::SetBounds(rect);
    ComputeBandEdges();
}

void EQ_GraphicControl::ComputeBandEdges() {
    const GP::Rect& b = GetBounds();
    // At width 0 all the edges of the equal split coincide, and BandAt then finds no band.
    const std::int32_t width = std::max(b.Width(), 0);
    if (Source() != nullptr && Source()->HasBandLayout()) {
        int edges[kBands + 1] = {};
        Source()->GetBandEdges(edges, width);
        for (int i = 0; i <= kBands; ++i)
            bandEdges[static_cast<std::size_t>(i)] = edges[i];
    } else {
        // The equal split rounds each inner border on its own, so errors don't add up. A width of
        // 300 gives 0, 38, 75, 112 and so on with halves rounded to even, and the last edge is the
        // width itself.
        bandEdges[0] = 0;
        for (int i = 1; i < kBands; ++i)
            bandEdges[static_cast<std::size_t>(i)] =
                static_cast<std::int32_t>(std::nearbyint(static_cast<double>(i) * width * 0.125));
        bandEdges[kBands] = width;
    }
    // From here on the edges are in the same coordinates as the mouse.
    for (std::int32_t& edge : bandEdges)
        edge += b.left;
    Invalidate();
}

// A border column belongs to the band on its right, and the last edge is already outside. A band
// of no width is never answered.
int EQ_GraphicControl::BandAt(std::int32_t x) const {
    if (x < bandEdges[0] || x >= bandEdges[kBands]) return -1;
    for (int i = 1; i < kBands; ++i)
        if (x < bandEdges[static_cast<std::size_t>(i)]) return i - 1;
    return kBands - 1;
}

// Half the width is rounded up: a band from 38 to 75 has its middle at 57. The band must be a
// valid one, since nothing is checked here.
std::int32_t EQ_GraphicControl::BandMiddle(int band) const {
    const std::int32_t a = bandEdges[static_cast<std::size_t>(band)];
    const std::int32_t b = bandEdges[static_cast<std::size_t>(band) + 1];
    return a + (b - a + 1) / 2;
}

std::int32_t EQ_GraphicControl::GetParameterIndexAt(std::int32_t x, std::int32_t y) const {
    const GP::Rect& b = GetBounds();
    if (y < b.top || y >= b.bottom) return -1;
    const int band = BandAt(x);
    return band < 0 ? -1 : GetParameterIndex(band);
}

GP::Rect EQ_GraphicControl::HighlightStrip(std::size_t n) const {
    const GP::Rect& b = GetBounds();
    const std::int32_t middle = BandMiddle(static_cast<int>(n));
    return {middle - kStripLeft, b.top, middle + kStripRight, b.bottom};
}

void EQ_GraphicControl::Paint(UIA::Picture& picture) {
    EqCurveControl::Paint(picture);
    const GP::Rect& b = GetBounds();
    // The borders between the bands, where a press changes from one band to the next.
    for (int i = 1; i < kBands; ++i)
        picture.DrawVerticalLine(bandEdges[static_cast<std::size_t>(i)], b.top, b.Height(), kGridColour);
    const std::vector<std::int32_t>& columns = GetColumns();
    for (int band = 0; band < kBands; ++band) {
        const std::int32_t middle = BandMiddle(band);
        // The curve columns count from the left side of the control. A middle that the computed
        // curve doesn't cover gets no handle.
        const std::int32_t column = middle - b.left;
        if (column < 0 || static_cast<std::size_t>(column) >= columns.size()) continue;
        // The column value is a height above the bottom, so the handle sits on the drawn curve,
        // not at the band's own gain.
        picture.FillRect(middle - 3, b.bottom - columns[static_cast<std::size_t>(column)] - 3, kHandleSize, kHandleSize,
                         GetTraceColour());
    }
}

bool EQ_GraphicControl::GetHintText(std::u16string& text) const {
    // Cleared first, so the text is empty when the answer is false.
    text.clear();
    const COMP::FloatParameter* gain = activeBand >= 0 ? Bound(static_cast<std::size_t>(activeBand)) : nullptr;
    if (gain == nullptr) return false;
    text = gain->GetLongName() + u": " + gain->GetValueText();
    return true;
}

bool EQ_GraphicControl::HandleButton(const UIA::MouseButtonEventData& mouse) {
    if (mouse.button != UIA::MouseButtonBit::Left) return false;
    if (mouse.action == UIA::ButtonAction::DoubleClick) {
        // With Ctrl all the bound parameters go back to the flat gain, otherwise just the band
        // under the mouse.
        if ((mouse.modifiers & UIA::Modifier::Ctrl) != 0) {
            for (std::size_t n = 0; n < BoundCount(); ++n)
                (void)SubmitValue(Bound(n), kFlatGain);
        } else {
            activeBand = BandAt(mouse.x);
            if (activeBand >= 0) (void)SubmitValue(Bound(static_cast<std::size_t>(activeBand)), kFlatGain);
        }
        Invalidate();
        return true;
    }
    if (mouse.action == UIA::ButtonAction::Pressed) {
        activeBand = BandAt(mouse.x);
        if (activeBand < 0) return false;
        (void)SubmitValue(Bound(static_cast<std::size_t>(activeBand)), GainAt(mouse.y));
        // With the capture, a drag goes on outside the control.
        SetCapture();
        return true;
    }
    if (HasCapture()) {
        ReleaseCapture();
        return true;
    }
    return false;
}

bool EQ_GraphicControl::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer) {
        if (EqCurveSource* source = Source()) {
            if (source->HasResponseChanged()) RecomputeCurve();
            // ComputeBandEdges also asks for the redraw.
            if (source->HasBandLayoutChanged()) ComputeBandEdges();
        }
        return EqCurveControl::HandleEvent(code, data);
    }
    const bool hinted = EqCurveControl::HandleEvent(code, data);
    switch (code) {
    case UIA::Event::MouseButton:
        // The button is handled first, as the short circuit would skip it whenever the base class
        // has answered true.
        return HandleButton(*static_cast<const UIA::MouseButtonEventData*>(data)) || hinted;
    case UIA::Event::MouseMove:
    case UIA::Event::MouseDrag: {
        const auto& mouse = *static_cast<const UIA::MouseEventData*>(data);
        if (HasCapture()) {
            // During a drag only the height counts: the band stays the pressed one, even when the
            // mouse is over another.
            if (activeBand >= 0) (void)SubmitValue(Bound(static_cast<std::size_t>(activeBand)), GainAt(mouse.y));
        } else {
            const int band = BandAt(mouse.x);
            if (band != activeBand) {
                activeBand = band;
                Invalidate();
            }
        }
        return true;
    }
    case MGL::MglEvent::CaptureLost:
        ReleaseCapture();
        return true;
    case UIA::Event::MouseLeave:
        // A drag may leave the control, and clearing the band then would stop it from setting the
        // gain.
        activeBand = HasCapture() ? activeBand : -1;
        return hinted;
    default:
        return hinted;
    }
}

} // namespace MV::TAV::GUI
