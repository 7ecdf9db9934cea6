#pragma once
// One value per pixel column over a background: a line, bars from the bottom, or bars from the middle with a line
// over them. The equaliser curve displays fill its columns.
//
// Record after the common control record: Int32 version (1 to 4). 2 adds the trace colour; 3 a bars flag and the
// background panel item; 4 the trace and line colours, the drawing mode and the background.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Detail/PanelItem.h"

#include <vector>

namespace MV::MGL {

enum class ScopeMode : std::int32_t { Line = 0, Bars = 1, BarsAndLine = 2, MiddleBarsAndLine = 3 };

class ScopeControl : public Control {
public:
    static constexpr std::int32_t kNewestVersion = 4;
    // A column of this value leaves a gap in the line.
    static constexpr std::int32_t kGap = -1;

    ~ScopeControl() override;

    [[nodiscard]] bool IsTransparent() const override { return background_.IsTransparent(); }
    // Attaching gives the scope one column per pixel of its width, each at half its height.
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    void Paint(UIA::Picture& picture) override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;

    void SetTraceColour(std::uint32_t argb);
    void SetLineColour(std::uint32_t argb);
    void SetDrawMode(std::int32_t mode);
    // Column values in pixels above the bottom edge; columns beyond the array are not drawn.
    [[nodiscard]] std::vector<std::int32_t>& GetColumns() { return columns_; }
    [[nodiscard]] std::uint32_t GetTraceColour() const { return traceColour_; }
    [[nodiscard]] std::uint32_t GetLineColour() const { return lineColour_; }
    [[nodiscard]] std::int32_t GetDrawMode() const { return drawMode_; }
    [[nodiscard]] DETAIL::PanelItem& GetBackground() { return background_; }

private:
    void DrawLine(UIA::Picture& picture, std::uint32_t colour) const;
    void DrawBars(UIA::Picture& picture, bool fromMiddle) const;
    // The number of columns that both exist and lie inside the control.
    [[nodiscard]] std::size_t DrawnColumns() const;

    DETAIL::PanelItem background_;
    std::uint32_t traceColour_ = 0xFFFFFFFF;
    std::uint32_t lineColour_ = 0xFFFFFFFF;
    std::vector<std::int32_t> columns_;
    std::int32_t drawMode_ = static_cast<std::int32_t>(ScopeMode::Line);
};

} // namespace MV::MGL
