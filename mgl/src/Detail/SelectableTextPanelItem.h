#pragma once
// A text panel with a selected and a highlighted look, each with its own fill colour and optionally its own font:
// how list cells and tree rows are drawn. A row is drawn between BeginRow and EndRow; a panel picture of three
// frames gives the normal, selected and highlighted looks itself. Highlighting wins over selection.
//
// Record: the text panel record, then i32 version (0 or 1); version 1 adds the selected and highlight font
// references, i32 selection and highlight colours and u8 selection-over-text and highlight-over-text flags.

#include "mgl/src/Detail/TextPanelItem.h"

namespace MV::MGL::DETAIL {

class SelectableTextPanelItem : public TextPanelItem {
public:
    static constexpr std::int32_t kRecordVersion = 1;
    static constexpr std::uint32_t kDefaultSelection = 0xFFFFFFFF;
    static constexpr std::uint32_t kDefaultHighlight = 0xFF7D7D7D;

    SelectableTextPanelItem() = default;
    SelectableTextPanelItem(const SelectableTextPanelItem& other);
    SelectableTextPanelItem& operator=(const SelectableTextPanelItem&) = delete;
    ~SelectableTextPanelItem() override;

    [[nodiscard]] bool ReadFromStream(GP::Stream& stream);
    [[nodiscard]] bool WriteToStream(GP::Stream& stream);
    // A plain text panel record: the selectable look goes back to no fills.
    [[nodiscard]] bool ReadAsPlainTextPanel(GP::Stream& stream);
    [[nodiscard]] const FontRef& GetLayoutFontRef() const override { return StateFont(); }
    [[nodiscard]] const FontRef& GetDrawFontRef() const override { return StateFont(); }

    void SetSelectionColour(std::uint32_t argb) { selectionColour_ = argb; }
    void SetHighlightColour(std::uint32_t argb) { highlightColour_ = argb; }
    void SetSelectionOverText(bool on) { selectionOverText_ = on; }
    void SetHighlightOverText(bool on) { highlightOverText_ = on; }
    [[nodiscard]] std::uint32_t GetSelectionColour() const { return selectionColour_; }
    [[nodiscard]] bool GetSelectionOverText() const { return selectionOverText_; }
    void SetSelectedFont(std::int32_t id);
    void SetHighlightFont(std::int32_t id);
    void SetSelectedTextHighlight(bool on) { selectedTextHighlight_ = on; }
    [[nodiscard]] bool GetSelectedTextHighlight() const { return selectedTextHighlight_; }

    // The text panel's resources and both state fonts.
    bool AcquireResources(ResourceManager& resources);
    void ReleaseResources();

    // Prepares one row: fills the clip with the state's colour where it goes under the text and the panel picture
    // has no frame for the state. The caller then draws the panel with GetStateFrame() and the text.
    void BeginRow(UIA::Picture& picture, const GP::Rect& clip, bool selected, bool highlighted);
    // Puts the panel back and fills over the text where the state asks for it.
    void EndRow(UIA::Picture& picture, const GP::Rect& clip);
    [[nodiscard]] std::int32_t GetStateFrame() const { return stateFrame_; }
    [[nodiscard]] bool IsSelected() const { return selected_; }
    [[nodiscard]] bool IsHighlighted() const { return highlighted_; }

private:
    [[nodiscard]] const FontRef& StateFont() const;

    FontRef selectedFont_;
    FontRef highlightFont_;
    FontManager* stateFontsFrom_ = nullptr;
    std::uint32_t selectionColour_ = kDefaultSelection;
    std::uint32_t highlightColour_ = kDefaultHighlight;
    bool selectionOverText_ = false;
    bool highlightOverText_ = false;
    bool highlighted_ = false;
    bool selected_ = false;
    std::int32_t stateFrame_ = 0;
    std::uint32_t savedKind_ = 1;
    bool selectedTextHighlight_ = false;
};

} // namespace MV::MGL::DETAIL
