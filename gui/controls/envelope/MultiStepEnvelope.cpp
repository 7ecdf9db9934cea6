/*
 * Lays out and paints a break-point envelope and maps its times and levels to pixels and back.
 * Layout divides the bounds into plot and ruler, AdoptView brings the stored view into range, and
 * ComputeRuler derives grid and tick spacing from scale and offset, so it must run again after any
 * of these change. Draw passes each update rectangle to DrawArea, which paints grid, curve, loop,
 * play line and ruler through the same mapping. Scale and offset live in the envelope data, so
 * zooming and scrolling write there.
 */
#include "gui/controls/envelope/MultiStepEnvelope.h"

#include "gui/controls/envelope/AntialiasedLine.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/ResourceManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace MV::TAV::GUI {

namespace {

constexpr std::uint32_t kGridColour = 0xFF4F5457;
constexpr std::uint32_t kCurveColour = 0xFF318FB2;
constexpr std::uint32_t kLoopColour = 0xFFB4B4B4;
constexpr std::uint32_t kShortLoopColour = 0xFF63686B;
constexpr std::uint32_t kPlayLineColour = 0xFFFF0000;
constexpr std::uint32_t kTickColour = 0xFF777C7F;
// Handles and segments this close to an update rectangle are drawn with it.
constexpr std::int32_t kNear = 10;
// Keeps x positions of far-away times inside what an int holds.
constexpr float kFarPixels = 1e8f;
// The ruler never draws more marks than this, whatever the data says.
constexpr std::int32_t kMaxRulerMarks = 4096;
// Grid lines lie between these distances in pixels, where the division limits allow.
constexpr float kGridNarrowest = 8.0f;
constexpr float kGridWidest = 16.0f;
constexpr float kMaxGridDivisions = 128.0f;
constexpr std::int32_t kMostSyncedLabels = 7;

// The margin lets a handle centred just outside the rectangle repaint the part of it that reaches
// in.
bool Near(const GP::Rect& area, std::int32_t x, std::int32_t y) {
    return x >= area.left - kNear && x < area.right + kNear && y >= area.top - kNear && y < area.bottom + kNear;
}

bool NearX(const GP::Rect& area, std::int32_t x) {
    return x >= area.left - kNear && x < area.right + kNear;
}

// Widens char by char, which is right for the ASCII digits and signs passed here.
std::u16string Widen(const char* text, std::size_t length) {
    return std::u16string(text, text + length);
}

std::u16string Fixed(float value, std::int32_t decimals) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::clamp(decimals, 0, 9));
    // to_chars writes no terminating zero, so the length comes from result.ptr.
    return result.ec == std::errc() ? Widen(buffer, static_cast<std::size_t>(result.ptr - buffer)) : u"?";
}

std::u16string Whole(long long value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Widen(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

std::u16string Fraction(long long numerator, long long denominator) {
    return Whole(numerator) + u"/" + Whole(denominator);
}

// 1, 2, 5 or 10: the first of them at or above a value in [1, 10).
float NiceUp(float m) {
    // 3 gives 5, and 7 falls through to 10.
    for (float a : {1.0f, 2.0f, 5.0f})
        if (m <= a) return a;
    return 10.0f;
}

} // namespace

MultiStepEnvelope::MultiStepEnvelope() {
    Invalidate();
}

// The font goes back to the manager it was acquired from.
MultiStepEnvelope::~MultiStepEnvelope() {
    rulerFont.Release(fontsFrom);
}

// Keeps the pointer without owning the data. The view is adopted first because the ruler is
// computed from its scale and offset.
void MultiStepEnvelope::SetEnvelope(EnvelopeData* data) {
    envelope = data;
    AdoptView();
    ComputeRuler();
}

void MultiStepEnvelope::AdoptView() {
    if (envelope == nullptr) return;
    // A negative or non-finite offset becomes 0, so the view does not start before time 0.
    if (!std::isfinite(envelope->offset) || envelope->offset < 0.0f) envelope->offset = 0.0f;
    if (std::isfinite(envelope->scale) && envelope->scale >= kMinScale) {
        envelope->scale = std::min(envelope->scale, kMaxScale);
        return;
    }
    // Reached when the stored scale asks for a fit. 2000 ms over a plot 500 pixels wide gives 4 ms
    // per pixel, if the limits allow it.
    envelope->scale = kMinScale;
    if (plotRect.Width() > 0 && !envelope->points.empty())
        envelope->scale = std::clamp(GetTotalTime() / static_cast<float>(plotRect.Width()), kMinScale, kMaxScale);
}

void MultiStepEnvelope::SetPlayPosition(float ms) {
    if (ms == playPosition) return;
    playPosition = ms;
    // This flag limits the repaint to the old and new line columns; see GetUpdateRegion.
    Invalidate(kPlayLineOnly);
}

void MultiStepEnvelope::SetSynced(bool on) {
    if (envelope == nullptr || envelope->synced == on) return;
    envelope->synced = on;
    Invalidate();
}

void MultiStepEnvelope::SetEditMode(std::int32_t mode) {
    // Mode 1 selects Slide; any other number selects Fixed.
    if (envelope != nullptr) envelope->editMode = mode == 1 ? EnvelopeEditMode::Slide : EnvelopeEditMode::Fixed;
}

bool MultiStepEnvelope::IsSlideMode() const {
    // Without an envelope this answers as a freshly made EnvelopeData would.
    return envelope == nullptr || envelope->editMode == EnvelopeEditMode::Slide;
}

void MultiStepEnvelope::SetScale(float s) {
    if (!std::isfinite(s)) return;
    // Clamping before the comparison means that zooming on at a limit changes and repaints
    // nothing.
    s = std::clamp(s, kMinScale, kMaxScale);
    if (envelope == nullptr || s == envelope->scale) return;
    envelope->scale = s;
    ComputeRuler();
    Invalidate();
}

void MultiStepEnvelope::SetOffset(float o) {
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
    if (!(o >= 0.0f)) o = 0.0f;
    if (envelope == nullptr || o == envelope->offset) return;
    envelope->offset = o;
    ComputeRuler();
    Invalidate();
}

void MultiStepEnvelope::ZoomToFit() {
    if (PointCount() < 1 || plotRect.Width() <= 0) return;
    SetScale(GetTotalTime() / static_cast<float>(plotRect.Width()));
}

// Durations are relative, so a point's time is the sum up to and including its own: with 100, 50
// and 200, index 1 is at 150 ms. A negative index gives 0, and one past the end gives the total
// time.
float MultiStepEnvelope::GetPointTime(std::int32_t index) const {
    const std::int32_t count = PointCount();
    float t = 0.0f;
    for (std::int32_t i = 0; i <= index && i < count; ++i)
        t += envelope->points[static_cast<std::size_t>(i)].duration;
    return t;
}

float MultiStepEnvelope::GetTotalTime() const {
    return GetPointTime(PointCount() - 1);
}

// With offset 500 and scale 10, 1500 ms lies 100 pixels right of the plot's left edge. The clamp
// comes before the cast because a float too large for an int has no defined conversion.
std::int32_t MultiStepEnvelope::TimeToX(float ms) const {
    const float x = std::clamp((ms - GetOffset()) / GetScale(), -kFarPixels, kFarPixels);
    return static_cast<std::int32_t>(x) + plotRect.left;
}

float MultiStepEnvelope::XToTime(std::int32_t x) const {
    return static_cast<float>(x - plotRect.left) * GetScale() + GetOffset();
}

// minLevel lands on the last row inside the plot, bottom - 1, and maxLevel on top. For top 0,
// bottom 101 and levels -1 .. 1, level 0 gives 100 - 50 = row 50.
std::int32_t MultiStepEnvelope::LevelToY(float v) const {
    const float span = static_cast<float>(plotRect.bottom - plotRect.top - 1);
    return static_cast<std::int32_t>(static_cast<float>(plotRect.bottom - 1) -
                                     span * (v - minLevel) / (maxLevel - minLevel));
}

// The inverse of LevelToY. A row above or below the plot gives the nearest limit, and a plot too
// flat to divide by gives minLevel.
float MultiStepEnvelope::YToLevel(std::int32_t y) const {
    const std::int32_t span = plotRect.bottom - plotRect.top - 1;
    if (span <= 0) return minLevel;
    const float v =
        static_cast<float>(plotRect.bottom - y - 1) * (maxLevel - minLevel) / static_cast<float>(span) + minLevel;
    return std::clamp(v, minLevel, maxLevel);
}

// Rounds to the nearest grid line: with a step of 125 ms, 180 becomes 125 and 190 becomes 250. The
// step comes from ComputeRuler, so snapping gets finer or coarser with the zoom.
float MultiStepEnvelope::Snap(float ms) const {
    if (!IsSynced() || gridStep <= 0.0f) return ms;
    return std::floor((gridStep / 2.0f + ms) / gridStep) * gridStep;
}

float MultiStepEnvelope::CurveWeight(float c) const {
    c = std::clamp(std::isfinite(c) ? c : 0.5f, minCurve, maxCurve);
    // Exactly straight would make the shape's base 1; a hair off straight keeps it away from there.
    if (std::fabs(c - 0.5f) < 0.00001f) return 2.0f * 0.49999f * 0.49999f;
    return c > 0.5f ? (4.0f - 2.0f * c) * c - 1.0f : 2.0f * c * c;
}

// An exponential from y0 to y1 whose base is chosen so that halfway it has covered exactly
// CurveWeight. For weight 0.125 the base is 7 * 7 = 49, and halfway (7 - 1) / (49 - 1) = 0.125.
// Equal x values return y0 instead of dividing by zero.
float MultiStepEnvelope::SegmentY(float x, float x0, float y0, float x1, float y1, float curve) const {
    if (x0 == x1) return y0;
    const float w = CurveWeight(curve);
    const float base = (1.0f / w - 1.0f) * (1.0f / w - 1.0f);
    return (std::pow(base, (x - x0) / (x1 - x0)) - 1.0f) / (base - 1.0f) * (y1 - y0) + y0;
}

void MultiStepEnvelope::SetBounds(const GP::Rect& rect) {
    Control::SetBounds(rect);
    Layout();
}

void MultiStepEnvelope::SetForm(MGL::Form* form) {
    Control::SetForm(form);
    StartTimer(kTimerId, 0);
    // The font must be there before Layout, which takes the ruler's height from it.
    AcquireRulerFont();
    Layout();
}

void MultiStepEnvelope::AcquireRulerFont() {
    // A font already held is kept, so a second SetForm does not acquire it twice.
    if (rulerFontId == 0 || rulerFont.resource != nullptr) return;
    MGL::FontManager* fonts = GetFontManager();
    rulerFont.id = rulerFontId;
    (void)rulerFont.Acquire(fonts);
    // Remembers the manager just for a font that was really acquired, since the later release must
    // go to the same one.
    fontsFrom = rulerFont.resource != nullptr ? fonts : nullptr;
}

void MultiStepEnvelope::SetRulerFontId(std::int32_t id) {
    if (id == rulerFontId) return;
    // The old font is released while fontsFrom still names its manager. Without a form the new id
    // is just stored, and SetForm acquires the font later.
    rulerFont.Release(fontsFrom);
    fontsFrom = nullptr;
    rulerFontId = id;
    if (GetForm() == nullptr) return;
    AcquireRulerFont();
    Layout();
    Invalidate();
}

void MultiStepEnvelope::DetachFromForm() {
    // The timer and the font are given up before the base class lets go of the form.
    StopTimer(kTimerId);
    rulerFont.Release(fontsFrom);
    fontsFrom = nullptr;
    Control::DetachFromForm();
}

// Splits the bounds into plot and ruler. With bounds from 0 to 200 and a font 12 high, the plot
// ends at 181 and the ruler runs from 184 to 205, a little past the bounds. AdoptView follows
// because fitting needs the plot's width, and ComputeRuler comes last because it needs the scale.
void MultiStepEnvelope::Layout() {
    const GP::Rect& b = GetBounds();
    plotRect = {b.left + 6, b.top + 3, b.right - 4, b.bottom - 4};
    if ((displayFlags & kShowRuler) != 0) {
        const std::int32_t h = RulerFont() != nullptr ? RulerFont()->GetHeight() : 0;
        plotRect.bottom = b.bottom - 7 - h;
        rulerRect = {b.left + 6, b.bottom - 4 - h, b.right - 4, b.bottom + 5};
    } else {
        rulerRect = {};
    }
    AdoptView();
    ComputeRuler();
}

void MultiStepEnvelope::ComputeRuler() {
    const float s = GetScale(), o = GetOffset();
    // The beat grid: 8 to 16 pixels apart where 1 .. 128 divisions per 2000 ms allow.
    gridDivisions = 4.0f;
    float p = gridBase / s;
    // A spacing of 50 pixels is halved to 25 and then 12.5, while the divisions go from 4 to 16.
    while (p > kGridWidest && gridDivisions < kMaxGridDivisions) {
        gridDivisions *= 2.0f;
        p /= 2.0f;
    }
    // Zoomed far out, the divisions can drop below 1: a spacing of 1 pixel doubles three times to
    // 8 and leaves 0.5. DrawRuler has its own case for that.
    while (p < kGridNarrowest) {
        p *= 2.0f;
        gridDivisions /= 2.0f;
    }
    // Back from pixels to milliseconds.
    gridStep = p * s;

    tickCount = 0;
    labelWidth = 0;
    const std::int32_t width = plotRect.right - plotRect.left;
    if (width <= 0) return;
    // From here on the ruler works in seconds, while the envelope stays in milliseconds.
    const float start = o * 0.001f, end = start + static_cast<float>(width) * s * 0.001f, span = end - start;
    if (!(span > 0.0f)) return;

    // The widest label the view can show, from the two outermost round values in it.
    const int exponent = static_cast<int>(std::floor(std::log10(span)));
    const float power = std::pow(10.0f, static_cast<float>(exponent));
    // One decimal more than the span's magnitude: 3.2 s is measured with one decimal, 0.25 s with
    // two.
    const std::int32_t measureDecimals = std::max(1 - exponent, 0);
    if (const MGL::Font* font = RulerFont()) {
        for (float v : {std::ceil(start / power) * power, std::floor(end / power) * power})
            labelWidth = std::max(labelWidth, font->MeasureText(Fixed(v, measureDecimals)));
    }

    // Labels need their width and an 8 pixel gap. The lower limit of 1 also keeps the next
    // division valid when not even one fits.
    const std::int32_t n = std::clamp(width / (labelWidth + 8), 1, 10);
    const float step = span / static_cast<float>(n);
    const int e = static_cast<int>(std::floor(std::log10(step)));
    // The raw step is split into a factor and a power of ten, and the factor is rounded up. For 3
    // s and 10 labels the step 0.3 is 3 * 0.1, so the factor becomes 5 and labels stand 0.5 s
    // apart with one decimal.
    const float a = NiceUp(step / std::pow(10.0f, static_cast<float>(e)));
    labelDecimals = e < 0 ? -e : 0;
    labelStep = a * std::pow(10.0f, static_cast<float>(e));

    const float firstLabel = std::ceil(start / labelStep) * labelStep;
    const auto steps = static_cast<std::int32_t>(span / labelStep);
    const float g = steps > 0 ? static_cast<float>(width) / static_cast<float>(steps) : 0.0f;
    const auto whole = static_cast<std::int32_t>(a);
    // g is roughly the pixels between labels. Steps of 1, 5 and 10 are cut into five when at least
    // 50 pixels wide; a step of 5 below that, and any step under 20 pixels, stays whole; the rest
    // are halved.
    if (g >= 50.0f && (whole == 1 || whole % 5 == 0))
        ticksPerLabel = 5;
    else if (g < 20.0f || (whole % 2 == 1 && whole != 1))
        ticksPerLabel = 1;
    else
        ticksPerLabel = 2;

    const float tickStep = labelStep / static_cast<float>(ticksPerLabel);
    // Counts the ticks that fit between the left edge and the first label. With start 0.73, labels
    // every 0.5 and ticks every 0.1, the first label is 1.0, k is 2 and the first tick is 0.8.
    const auto k = static_cast<std::int32_t>((firstLabel - start) / tickStep);
    firstTick = firstLabel - static_cast<float>(k) * tickStep;
    // Shifts the tick numbering so that labels fall on multiples of ticksPerLabel. In that example
    // the shift is 5 - 2 = 3, and tick 2, at 1.0, counts as 5.
    tickIndexOffset = k > 0 ? ticksPerLabel - k : k;
    tickCount = std::clamp(static_cast<std::int32_t>((end - firstTick) / tickStep), 0, kMaxRulerMarks);
}

bool MultiStepEnvelope::GetUpdateRegion(GP::Region& region, std::uint32_t flags) const {
    if (flags == 0) return false;
    // Any flag besides kPlayLineOnly means more than the line has changed, so the base class
    // decides the region.
    if (flags != kPlayLineOnly) return Control::GetUpdateRegion(region, flags);
    region.Clear();
    // The column drawn last must be repainted to erase the old line, and the new one to show it.
    for (float position : {drawnPlayPosition, playPosition}) {
        const std::int32_t x = TimeToX(position);
        region.AddRect({x, plotRect.top, x + 1, plotRect.bottom});
    }
    return true;
}

bool MultiStepEnvelope::Draw(UIA::Picture& picture, const GP::Region& region) {
    region.ForEachRect([&](const GP::Rect& area) {
        MGL::PictureClipGuard guard(picture);
        guard.InitWithClip(area);
        DrawArea(picture, area);
    });
    // Set after painting, so the next play-line update knows which column to erase.
    drawnPlayPosition = playPosition;
    return true;
}

// Paints from back to front, so the play line stays visible over the grid, curve and loop.
void MultiStepEnvelope::DrawArea(UIA::Picture& picture, const GP::Rect& area) {
    const std::int32_t plotHeight = plotRect.bottom - plotRect.top;
    if (IsSynced() && gridStep > 0.0f) {
        // Starts at the first grid line at or after the rectangle's left edge, but not before the
        // view's offset.
        float t = std::ceil(std::max(XToTime(area.left), GetOffset()) / gridStep) * gridStep;
        // The count ends the loop even if t grows so large that adding gridStep no longer changes
        // it.
        for (std::int32_t i = 0; i < kMaxRulerMarks; ++i, t += gridStep) {
            const std::int32_t x = TimeToX(t);
            if (x >= std::min(area.right + kNear, plotRect.right)) break;
            picture.DrawVerticalLine(x, plotRect.top + 1, plotHeight - 2, kGridColour);
        }
    }
    const std::int32_t zeroLeft = std::max(area.left, plotRect.left);
    picture.DrawHorizontalLine(zeroLeft, (plotRect.top + plotRect.bottom) / 2,
                               std::min(area.right, plotRect.right) - zeroLeft, kGridColour);
    // DrawCurve reads the first or last point without checking, so it must not run on an empty
    // envelope.
    if (PointCount() > 0) DrawCurve(picture, area);
    if ((displayFlags & kShowLoop) != 0 && PointCount() > 0) DrawLoop(picture, area);
    if ((displayFlags & kShowPlayLine) != 0) {
        const std::int32_t x = TimeToX(playPosition);
        if (NearX(area, x) && x >= plotRect.left && x < plotRect.right)
            picture.DrawVerticalLine(x, plotRect.top, plotHeight, kPlayLineColour);
    }
    if ((displayFlags & kShowRuler) != 0 && area.Intersects(rulerRect)) DrawRuler(picture);
}

void MultiStepEnvelope::DrawCurve(UIA::Picture& picture, const GP::Rect& area) const {
    const auto& points = envelope->points;
    const auto count = static_cast<std::int32_t>(points.size());
    float t = 0.0f;
    std::int32_t first = 0;
    GP::Point previous;
    if ((displayFlags & kCyclic) != 0) {
        // A cyclic envelope starts at time 0 with the last point's level, so the first segment
        // leads from the last point to the first. The handle here carries the last point's index,
        // and both its copies show the selection.
        previous = {TimeToX(0.0f), LevelToY(points.back().level)};
        if (Near(area, previous.x, previous.y)) DrawPointHandle(picture, previous.x, previous.y, count - 1);
    } else {
        // Otherwise the curve starts at point 0, whose duration places it after time 0, and no
        // segment leads into it.
        t = points[0].duration;
        previous = {TimeToX(t), LevelToY(points[0].level)};
        if (Near(area, previous.x, previous.y)) DrawPointHandle(picture, previous.x, previous.y, 0);
        first = 1;
    }
    for (std::int32_t i = first; i < count; ++i) {
        const EnvelopePoint& p = points[static_cast<std::size_t>(i)];
        t += p.duration;
        const GP::Point at{TimeToX(t), LevelToY(p.level)};
        if (Near(area, at.x, at.y)) DrawPointHandle(picture, at.x, at.y, i);
        // Segments with no part near the rectangle are skipped, but t and previous still advance
        // for the later ones.
        if (previous.x < area.right + kNear && at.x >= area.left - kNear)
            DrawSegment(picture, area, previous, at, p.curve, i, true);
        previous = at;
    }
}

void MultiStepEnvelope::DrawLoop(UIA::Picture& picture, const GP::Rect& area) const {
    const auto& points = envelope->points;
    const std::int32_t count = PointCount();
    const std::int32_t start = envelope->loopStart, end = envelope->loopEnd;
    // A stored range that does not fit the points draws nothing; edits put it right.
    if (start < 0 || end < 0 || start >= count || end >= count) return;
    const std::int32_t plotHeight = plotRect.bottom - plotRect.top;
    // A loop shorter than two segments is drawn in the dimmer colour.
    const std::uint32_t startColour = end - start < 2 ? kShortLoopColour : kLoopColour;
    const std::int32_t xs = TimeToX(GetPointTime(start)), xe = TimeToX(GetPointTime(end));
    if (NearX(area, xs)) picture.DrawVerticalLine(xs, plotRect.top, plotHeight, startColour);
    if (NearX(area, xe)) picture.DrawVerticalLine(xe, plotRect.top, plotHeight, kLoopColour);
    if (xs >= plotRect.right || xe < plotRect.left) return;
    const std::int32_t y = LevelToY(points[static_cast<std::size_t>(end)].level);
    const std::int32_t left = std::max(xs, plotRect.left);
    // The level held at the loop's end is carried back to its start as a horizontal line.
    picture.DrawHorizontalLine(left, y, std::min(plotRect.right, xe) - left, startColour);
    if (end - start > 1) {
        const EnvelopePoint& target = points[static_cast<std::size_t>(start + 1)];
        // Shows how a repeat goes on: from the end point's level, at the start point's time, to
        // the point after the start, with that point's own curve. For a loop from 1 to 3 this
        // leads to point 2.
        DrawSegment(picture, area, {xs, y}, {TimeToX(GetPointTime(start + 1)), LevelToY(target.level)}, target.curve,
                    start + 1, false);
    }
}

void MultiStepEnvelope::DrawPointHandle(UIA::Picture& picture, std::int32_t x, std::int32_t y,
                                        std::int32_t index) const {
    if (index == selectedIndex)
        picture.FillRect(x - 3, y - 3, 7, 7, kCurveColour);
    else
        picture.DrawRect(x - 3, y - 3, 7, 7, kCurveColour);
}

void MultiStepEnvelope::DrawSegment(UIA::Picture& picture, const GP::Rect& area, GP::Point p0, GP::Point p1,
                                    float curve, std::int32_t index, bool thick) const {
    // A long segment can cross the rectangle with both its ends far outside it.
    const bool spans = p0.x < area.left && p1.x > area.right;
    if (!spans && !NearX(area, p0.x) && !NearX(area, p1.x)) return;
    const float width = thick ? 2.0f : 1.0f;
    const auto fx = [](std::int32_t v) { return static_cast<float>(v); };
    // One column or less leaves no room for a shape, so a straight line does.
    if (p1.x - p0.x <= 1) {
        DrawAntialiasedLine(picture, {fx(p0.x), fx(p0.y)}, {fx(p1.x), fx(p1.y)}, kCurveColour, width);
    } else {
        // One sample per pixel column inside the rectangle, and one beyond each edge so the line meets it.
        std::int32_t xa = std::max(p0.x, area.left - 1), xb = std::min(p1.x, area.right + 1);
        // A rectangle beside the segment can leave the range empty or reversed. For a segment from
        // 0 to 100 and a rectangle starting at 105, 104 .. 100 becomes 98 .. 100.
        if (xb - xa < 2) {
            xa = std::max(p0.x, xb - 2);
            xb = std::min(p1.x, xa + 2);
        }
        std::vector<PointF> samples;
        samples.reserve(static_cast<std::size_t>(std::max(xb - xa + 1, 0)));
        for (std::int32_t x = xa; x <= xb; ++x)
            samples.push_back({fx(x), SegmentY(fx(x), fx(p0.x), fx(p0.y), fx(p1.x), fx(p1.y), curve)});
        DrawAntialiasedPolyline(picture, samples, kCurveColour, width);
    }
    const std::int32_t hx = (p0.x + p1.x) / 2;
    // CurveWeight is the curve's height halfway, so the handle sits on the curve itself. From y 20
    // to 100 with curve 0.25 it lies at 20 + 80 * 0.125 = 30.
    const std::int32_t hy =
        p0.y + static_cast<std::int32_t>(static_cast<float>(p1.y - p0.y) * CurveWeight(curve) + 0.5f);
    if (!Near(area, hx, hy)) return;
    picture.DrawHorizontalLine(hx - 1, hy - 2, 3, kCurveColour);
    picture.DrawHorizontalLine(hx - 1, hy + 2, 3, kCurveColour);
    picture.DrawVerticalLine(hx - 2, hy - 1, 3, kCurveColour);
    picture.DrawVerticalLine(hx + 2, hy - 1, 3, kCurveColour);
    // A segment shares the index of the point it ends at, so selecting that point fills both
    // handles.
    if (index == selectedIndex) picture.FillRect(hx - 1, hy - 1, 3, 3, kCurveColour);
}

void MultiStepEnvelope::DrawRulerText(UIA::Picture& picture, std::int32_t x, const std::u16string& text) const {
    const MGL::Font* font = RulerFont();
    if (font == nullptr) return;
    const std::int32_t left = x - 1, top = rulerRect.top + 4;
    // A label that would start past the ruler's right edge has no room left and is skipped.
    if (left >= rulerRect.right) return;
    font->DrawText(picture, left, top, rulerRect.right - left, rulerRect.bottom - top, text);
}

void MultiStepEnvelope::DrawRuler(UIA::Picture& picture) const {
    const std::int32_t tickTop = rulerRect.top + 1;
    if (!IsSynced()) {
        const float tickStep = labelStep / static_cast<float>(ticksPerLabel);
        for (std::int32_t i = 0; i <= tickCount; ++i) {
            const float t = firstTick + static_cast<float>(i) * tickStep;
            const std::int32_t x = TimeToX(t * 1000.0f);
            // The C++ remainder keeps the sign of a negative index; adding ticksPerLabel and
            // taking it again folds the result into 0 .. ticksPerLabel - 1.
            const bool major = ((i + tickIndexOffset) % ticksPerLabel + ticksPerLabel) % ticksPerLabel == 0;
            picture.DrawVerticalLine(x, tickTop, major ? 2 : 1, kTickColour);
            if (major) DrawRulerText(picture, x, Fixed(t, labelDecimals));
        }
        return;
    }
    if (gridStep <= 0.0f) return;
    const float s = GetScale();
    const float across = static_cast<float>(plotRect.right - plotRect.left) * s / gridStep;
    // Doubles the label distance until at most kMostSyncedLabels fit: with 50 grid lines across it
    // ends at 8, as 50 / 8 is 6.25. The upper limit ends the loop for any width.
    long long every = 1;
    while (across / static_cast<float>(every) > static_cast<float>(kMostSyncedLabels) && every < (1LL << 40))
        every *= 2;
    // Divisions below 1 become 0 here, which is why the whole-number case divides by gridDivisions
    // instead.
    const auto d = static_cast<long long>(gridDivisions);
    auto j = static_cast<long long>(std::ceil(GetOffset() / gridStep));
    float estimate = 0.0f;
    // Reserves more than the measured width, since later labels can be longer than this sample.
    if (const MGL::Font* font = RulerFont())
        estimate = 1.6f * static_cast<float>(font->MeasureText(d < 1 ? u"999" : Fraction(j + d, d))) + 3.0f;
    float labelEnd = static_cast<float>(rulerRect.left);
    for (std::int32_t marks = 0; marks < kMaxRulerMarks; ++marks, ++j) {
        const std::int32_t x = TimeToX(static_cast<float>(j) * gridStep);
        if (x >= GetBounds().right) break;
        std::u16string label;
        // A grid line that falls under the previous label's reserved width keeps its tick but gets
        // no text.
        if (static_cast<float>(x) >= labelEnd) {
            if (d < 2) {
                if (j % every == 0) label = Whole(static_cast<long long>(static_cast<float>(j) / gridDivisions));
            } else if (d % every != 0) {
                label = Fraction(j, d);
            } else if (j % every == 0) {
                label = d / every < 2 ? Whole(j / every) : Fraction(j / every, d / every);
            }
        }
        picture.DrawVerticalLine(x, tickTop, label.empty() ? 1 : 2, kTickColour);
        if (label.empty()) continue;
        DrawRulerText(picture, x, label);
        labelEnd = static_cast<float>(x) + estimate;
    }
}

} // namespace MV::TAV::GUI
