#pragma once
// A background and a text in one: the face that labels, switches and edits carry. The text is drawn inside the
// panel less four insets.
//
// Record: i32 version (0 to 2); from 1 the panel item and text item records; version 2 adds i32 left, right, top
// and bottom insets.

#include "mgl/src/Detail/PanelItem.h"
#include "mgl/src/Detail/TextItem.h"

namespace MV::MGL::DETAIL {

class TextPanelItem : public PanelItem, public TextItem {
public:
    static constexpr std::int32_t kRecordVersion = 2;

    [[nodiscard]] bool ReadFromStream(GP::Stream& stream);
    [[nodiscard]] bool WriteToStream(GP::Stream& stream);

    void SetTextInsetLeft(std::int32_t v) { insetLeft_ = v; }
    void SetTextInsetRight(std::int32_t v) { insetRight_ = v; }
    void SetTextInsetTop(std::int32_t v) { insetTop_ = v; }
    void SetTextInsetBottom(std::int32_t v) { insetBottom_ = v; }
    [[nodiscard]] std::int32_t GetTextInsetLeft() const { return insetLeft_; }
    [[nodiscard]] std::int32_t GetTextInsetRight() const { return insetRight_; }
    [[nodiscard]] std::int32_t GetTextInsetTop() const { return insetTop_; }
    [[nodiscard]] std::int32_t GetTextInsetBottom() const { return insetBottom_; }

    // The picture and the font from the resource manager's caches; false when the font cannot be had.
    bool AcquireResources(ResourceManager& resources);
    void ReleaseResources();
    // The text (or the item's own when null) inside the rectangle less the insets, moved right by xOffset; nothing
    // when the insets leave no room.
    void DrawText(UIA::Picture& picture, const GP::Rect& rect, const std::u16string* text, bool highlighted,
                  std::int32_t xOffset = 0) const;
    // A line of the font and the insets (8 pixels of text without a font).
    [[nodiscard]] std::int32_t GetMinimumHeight() const;
    // The text rectangle inside the panel.
    [[nodiscard]] GP::Rect GetTextRect(const GP::Rect& rect) const;

private:
    std::int32_t insetLeft_ = 1;
    std::int32_t insetRight_ = 1;
    std::int32_t insetTop_ = 1;
    std::int32_t insetBottom_ = 1;
};

} // namespace MV::MGL::DETAIL
