#pragma once
// Two values shown as frames of one picture strip: the first frames show the level, the last `holdFrames` the
// hold, drawn over it. An owner sets both values and calls UpdateFrames, redrawing when it reports a change.
//
// Record after the common control record: Int32 version 2 or 3. Version 3: picture reference (Int32 1, Int32 id),
// Int32 maximum, Int32 hold frames. Version 2 keeps the id, hold frames and maximum among unused fields.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Detail/PanelItem.h"

namespace MV::MGL {

class LevelMonitorControl : public Control {
public:
    static constexpr std::int32_t kNewestVersion = 3;
    static constexpr std::uint32_t kDefaultMaximum = 255;

    LevelMonitorControl();
    ~LevelMonitorControl() override;

    [[nodiscard]] bool IsTransparent() const override { return strip_.IsTransparent(); }
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    void Paint(UIA::Picture& picture) override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;

    void SetPicture(std::uint32_t id);
    void SetValues(std::uint32_t level, std::uint32_t hold) {
        level_ = level;
        hold_ = hold;
    }
    // Splits the strip into its two groups and maps both values to frames; true when a shown frame changed.
    bool UpdateFrames();

    [[nodiscard]] std::uint32_t GetLevelFrames() const { return levelFrames_; }
    [[nodiscard]] std::uint32_t GetHoldFrames() const { return holdFrames_; }
    [[nodiscard]] std::uint32_t GetLevelFrame() const { return levelFrame_; }
    [[nodiscard]] std::uint32_t GetHoldFrame() const { return holdFrame_; }
    [[nodiscard]] std::uint32_t GetMaximum() const { return maximum_; }

private:
    void FitBounds();

    DETAIL::PanelItem strip_;
    std::uint32_t levelFrames_ = 0;
    std::uint32_t holdFrames_ = 0;
    // What the record asks for; holdFrames_ is that, bounded by the strip.
    std::uint32_t requestedHoldFrames_ = 0;
    std::uint32_t maximum_ = kDefaultMaximum;
    std::uint32_t level_ = 0;
    std::uint32_t hold_ = 0;
    std::uint32_t levelFrame_ = 0;
    std::uint32_t holdFrame_ = 0;
};

} // namespace MV::MGL
