/*
 * Draws one value per pixel column over a background, as a line, bars or both, and reads and
 * writes the control's record. Attaching to a form sizes the column array from the control's
 * width; after that callers change values through the reference from GetColumns, which repaints
 * nothing by itself. Paint draws the background, then the bars, then the line, so the line stays
 * visible over them. Both drawing methods stop at DrawnColumns, the smaller of the array's size
 * and the current width, so neither a resize nor a shorter array takes them out of range.
 */
#include "mgl/src/Controls/ScopeControl.h"

#include "gp/system/FatalError.h"

#include <algorithm>

namespace MV::MGL {

ScopeControl::~ScopeControl() {
    background_.ReleasePicture();
}

void ScopeControl::SetForm(Form* form) {
    Control::SetForm(form);
    (void)AcquireItemPicture(background_);
    const GP::Rect& r = GetBounds();
    // Refilled on each attach, so earlier values are lost. A later change of width leaves the
    // array as it is, and a widened control shows nothing in its extra columns.
    columns_.assign(static_cast<std::size_t>(std::max(r.Width(), 0)), r.Height() / 2);
}

void ScopeControl::DetachFromForm() {
    ReleaseItemPicture(background_);
    Control::DetachFromForm();
}

std::size_t ScopeControl::DrawnColumns() const {
    return std::min(columns_.size(), static_cast<std::size_t>(std::max(GetBounds().Width(), 0)));
}

void ScopeControl::DrawLine(UIA::Picture& picture, std::uint32_t colour) const {
    const GP::Rect& r = GetBounds();
    const std::size_t n = DrawnColumns();
    // Value 0 is the lowest pixel row: with top 0 and bottom 20, a value of 3 gives row 16, and 50
    // is held at row 0.
    auto rowOf = [&](std::int32_t v) { return std::clamp(r.bottom - 1 - v, r.top, r.bottom - 1); };
    // Written as i + 1 < n because n is unsigned and may be 0. The last column only ends a
    // segment, so it shows nothing after a gap.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (columns_[i] == kGap) continue;
        const std::int32_t x = r.left + static_cast<std::int32_t>(i);
        const std::int32_t y = rowOf(columns_[i]);
        if (columns_[i + 1] == kGap) {
            picture.FillRect(x, y, 1, 1, colour);
            continue;
        }
        picture.DrawLine(x, y, x + 1, rowOf(columns_[i + 1]), colour);
    }
}

void ScopeControl::DrawBars(UIA::Picture& picture, bool fromMiddle) const {
    const GP::Rect& r = GetBounds();
    const std::int32_t h = r.Height();
    const std::int32_t c = h / 2;
    const std::size_t n = DrawnColumns();
    for (std::size_t i = 0; i < n; ++i) {
        // Gaps and other negative values draw no bar.
        const std::int32_t v = std::min(columns_[i], h - 1);
        if (v < 0) continue;
        const std::int32_t x = r.left + static_cast<std::int32_t>(i);
        if (!fromMiddle) {
            if (v != 0) picture.DrawVerticalLine(x, r.bottom - v - 1, v + 1, traceColour_);
        } else if (v > c) {
            // With h = 20 and c = 10, a value of 15 fills the 6 rows from top + 4 to top + 9, and
            // a value of 4 the 6 rows from top + 10 to top + 15. A value of 10 draws nothing.
            picture.DrawVerticalLine(x, r.bottom - v - 1, v + c - h + 1, traceColour_);
        } else if (v < c) {
            picture.DrawVerticalLine(x, r.top + c, c - v, traceColour_);
        }
    }
}

void ScopeControl::Paint(UIA::Picture& picture) {
    const GP::Rect bounds = GetBounds();
    background_.Draw(picture, bounds, 0, bounds);
    if (columns_.empty()) return;
    switch (static_cast<ScopeMode>(drawMode_)) {
    case ScopeMode::Line:
        DrawLine(picture, traceColour_);
        break;
    case ScopeMode::Bars:
        DrawBars(picture, false);
        break;
    case ScopeMode::BarsAndLine:
        DrawBars(picture, false);
        DrawLine(picture, lineColour_);
        break;
    case ScopeMode::MiddleBarsAndLine:
        DrawBars(picture, true);
        DrawLine(picture, lineColour_);
        break;
    default:
        break;
    }
}

bool ScopeControl::ReadFromStream(GP::Stream& stream) {
    if (!Control::ReadFromStream(stream)) return false;
    const std::int32_t version = stream.ReadInt32();
    if (!stream.IsGood() || version <= 0) return false;
    if (version > kNewestVersion) GP_FATAL_ERROR("Invalid Scope control resource version!");
    background_.SetKind(static_cast<std::uint32_t>(DETAIL::PanelKind::None));
    if (version >= 2) traceColour_ = stream.ReadUInt32();
    // Versions below 4 hold at most one colour, so the line takes the trace's; version 4 then
    // reads its own.
    lineColour_ = traceColour_;
    if (version == 3) {
        drawMode_ = static_cast<std::int32_t>(stream.ReadUInt8() != 0 ? ScopeMode::Bars : ScopeMode::Line);
        if (!background_.ReadFromStream(stream)) return false;
    } else if (version == 4) {
        lineColour_ = stream.ReadUInt32();
        drawMode_ = stream.ReadInt32();
        if (!background_.ReadFromStream(stream)) return false;
    }
    return stream.IsGood();
}

bool ScopeControl::WriteToStream(GP::Stream& stream) {
    if (!Control::WriteToStream(stream)) return false;
    stream.WriteInt32(kNewestVersion);
    stream.WriteUInt32(traceColour_);
    stream.WriteUInt32(lineColour_);
    stream.WriteInt32(drawMode_);
    if (!background_.WriteToStream(stream)) return false;
    return stream.IsGood();
}

void ScopeControl::SetTraceColour(std::uint32_t argb) {
    if (argb == traceColour_) return;
    traceColour_ = argb;
    Invalidate();
}

void ScopeControl::SetLineColour(std::uint32_t argb) {
    if (argb == lineColour_) return;
    lineColour_ = argb;
    Invalidate();
}

void ScopeControl::SetDrawMode(std::int32_t mode) {
    if (mode == drawMode_) return;
    drawMode_ = mode;
    Invalidate();
}

} // namespace MV::MGL
