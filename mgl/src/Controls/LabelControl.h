#pragma once
// Static text over a background colour or picture: the most common control of the forms. A new label sits on the
// bottom layer.
//
// Record after the common control record: u32 version (1 or 2), the text panel record, and in version 2 the u32
// frame of a multi-frame background picture.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Detail/TextPanelItem.h"

namespace MV::MGL {

class LabelControl : public Control {
public:
    static constexpr std::uint32_t kNewestVersion = 2;
    static constexpr std::uint32_t kDefaultColour = 0xFFB0B0B0;

    LabelControl();
    ~LabelControl() override;

    [[nodiscard]] bool IsTransparent() const override { return item_.IsTransparent(); }
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    void Paint(UIA::Picture& picture) override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;

    // Each refits the bounds to the picture and repaints when the item changed.
    void SetText(std::u16string_view text);
    void SetFont(std::int32_t fontId);
    void SetBackgroundPicture(std::uint32_t pictureId);
    void SetBackgroundColour(std::uint32_t argb);
    void SetPanelType(std::uint32_t kind);
    void SetPictureFrame(std::uint32_t frame);

    [[nodiscard]] const std::u16string& GetText() const { return item_.GetText(); }
    [[nodiscard]] std::int32_t GetTextInsetLeft() const { return item_.GetTextInsetLeft(); }
    [[nodiscard]] std::int32_t GetTextInsetRight() const { return item_.GetTextInsetRight(); }
    [[nodiscard]] Font* GetFont() const { return item_.GetFont(); }
    [[nodiscard]] std::uint32_t GetPictureFrame() const { return pictureFrame_; }
    [[nodiscard]] DETAIL::TextPanelItem& GetItem() { return item_; }

private:
    void Refit();

    DETAIL::TextPanelItem item_;
    bool highlighted_ = false;
    std::uint32_t pictureFrame_ = 0;
};

} // namespace MV::MGL
