/*
 * Extends a text panel with separate fonts and colours for selected and highlighted rows. A row is
 * drawn between BeginRow, which sets the state and fills behind the text, and EndRow, which fills
 * over it and resets the state; StateFont answers for the row in between. The state fonts are kept
 * as ids and become usable through AcquireResources, which remembers the font manager they must be
 * released to.
 */
#include "mgl/src/Detail/SelectableTextPanelItem.h"

#include "mgl/src/Framework/ResourceManager.h"

#include "gp/system/FatalError.h"

namespace MV::MGL::DETAIL {

SelectableTextPanelItem::SelectableTextPanelItem(const SelectableTextPanelItem& other)
    : TextPanelItem(other)
    , selectionColour_(other.selectionColour_)
    , highlightColour_(other.highlightColour_)
    , selectionOverText_(other.selectionOverText_)
    , highlightOverText_(other.highlightOverText_)
    , selectedTextHighlight_(other.selectedTextHighlight_) {
    // Only the ids are taken, because acquired fonts are released by the item that acquired them.
    // The copy needs its own AcquireResources before StateFont can return them.
    selectedFont_.id = other.selectedFont_.id;
    highlightFont_.id = other.highlightFont_.id;
}

SelectableTextPanelItem::~SelectableTextPanelItem() {
    ReleaseResources();
}

const FontRef& SelectableTextPanelItem::StateFont() const {
    // A state font that is not loaded falls back to the normal font.
    if (selected_ && selectedFont_.resource != nullptr) return selectedFont_;
    if (highlighted_ && highlightFont_.resource != nullptr) return highlightFont_;
    return font_;
}

bool SelectableTextPanelItem::ReadFromStream(GP::Stream& stream) {
    if (!TextPanelItem::ReadFromStream(stream)) return false;
    const std::int32_t version = stream.ReadInt32();
    if (!stream.IsGood()) return false;
    if (version > kRecordVersion) GP_FATAL_ERROR("Invalid SelTextPanel Item resource version!");
    // A version below 1 has no selection data after it, so the read succeeds with the current
    // state settings kept.
    if (version < 1) return true;
    RecordReader io(stream);
    // The ids are read into temporaries, so the current state fonts are replaced only once the
    // whole record has been read.
    FontRef selected, highlight;
    selected.Describe(io);
    highlight.Describe(io);
    io.UInt32(selectionColour_);
    io.UInt32(highlightColour_);
    io.Flag8(selectionOverText_);
    io.Flag8(highlightOverText_);
    if (!io.Good()) return false;
    SetSelectedFont(selected.id);
    SetHighlightFont(highlight.id);
    return true;
}

bool SelectableTextPanelItem::WriteToStream(GP::Stream& stream) {
    if (!TextPanelItem::WriteToStream(stream)) return false;
    RecordWriter io(stream);
    std::uint32_t version = kRecordVersion;
    io.UInt32(version);
    // The order from here on must match ReadFromStream field for field.
    FontRef selected, highlight;
    selected.id = selectedFont_.id;
    highlight.id = highlightFont_.id;
    selected.Describe(io);
    highlight.Describe(io);
    io.UInt32(selectionColour_);
    io.UInt32(highlightColour_);
    io.Flag8(selectionOverText_);
    io.Flag8(highlightOverText_);
    return io.Good();
}

// For streams holding just the base record: selection settings are reset rather than read, while
// the state font ids stay as they are.
bool SelectableTextPanelItem::ReadAsPlainTextPanel(GP::Stream& stream) {
    selectionColour_ = 0;
    highlightColour_ = 0;
    selectionOverText_ = false;
    highlightOverText_ = false;
    return TextPanelItem::ReadFromStream(stream);
}

void SelectableTextPanelItem::SetSelectedFont(std::int32_t id) {
    (void)selectedFont_.SetResourceId(id, stateFontsFrom_);
}

void SelectableTextPanelItem::SetHighlightFont(std::int32_t id) {
    (void)highlightFont_.SetResourceId(id, stateFontsFrom_);
}

bool SelectableTextPanelItem::AcquireResources(ResourceManager& resources) {
    if (!TextPanelItem::AcquireResources(resources)) return false;
    FontManager* fonts = resources.GetFontManager();
    // A missing manager matters only if a state font is wanted. A single font that fails to load
    // is not an error, as StateFont falls back.
    if ((selectedFont_.id != 0 || highlightFont_.id != 0) && fonts == nullptr) return false;
    (void)selectedFont_.Acquire(fonts);
    (void)highlightFont_.Acquire(fonts);
    stateFontsFrom_ = fonts;
    return true;
}

void SelectableTextPanelItem::ReleaseResources() {
    // Both fonts go back before the manager pointer is cleared.
    selectedFont_.Release(stateFontsFrom_);
    highlightFont_.Release(stateFontsFrom_);
    stateFontsFrom_ = nullptr;
    TextPanelItem::ReleaseResources();
}

void SelectableTextPanelItem::BeginRow(UIA::Picture& picture, const GP::Rect& clip, bool selected, bool highlighted) {
    highlighted_ = highlighted;
    // Highlight wins over selection, so at most one state is set.
    selected_ = selected && !highlighted;
    stateFrame_ = highlighted_ ? 2 : (selected_ ? 1 : 0);
    savedKind_ = GetKind();
    const std::int32_t frames = GetPictureFrameCount();
    // A picture with enough frames shows the state itself and suppresses the colour. With one
    // frame a selected row gets no fill but a highlighted one still does. The kind becomes None so
    // that the item's own background does not cover the fill.
    if (selected_ && !selectionOverText_ && frames <= 0) {
        picture.FillRectangle(clip, selectionColour_);
        SetKind(static_cast<std::uint32_t>(PanelKind::None));
    }
    if (highlighted_ && !highlightOverText_ && frames <= 1) {
        picture.FillRectangle(clip, highlightColour_);
        SetKind(static_cast<std::uint32_t>(PanelKind::None));
    }
}

void SelectableTextPanelItem::EndRow(UIA::Picture& picture, const GP::Rect& clip) {
    // Restored before counting, so the frame count is taken under the same kind as in BeginRow.
    // There is one saved kind, so the calls must be paired and not nested.
    SetKind(savedKind_);
    const std::int32_t frames = GetPictureFrameCount();
    if (selected_ && selectionOverText_ && frames <= 0) picture.FillRectangle(clip, selectionColour_);
    if (highlighted_ && highlightOverText_ && frames < 2) picture.FillRectangle(clip, highlightColour_);
    selected_ = false;
    highlighted_ = false;
    stateFrame_ = 0;
}

} // namespace MV::MGL::DETAIL
