/*
 * Turns a font record into up to two glyph sets and a cursor, and forwards text calls to them.
 * Read only fills in the settings; Init then acquires pictures or sized faces from the managers
 * and builds the sets, and ReleaseAll gives everything back. Setters that affect a built font go
 * through the same release and Init cycle. Without a main set, measuring, hit-testing and height
 * give 0 and plain text draws nothing.
 */
#include "mgl/src/Fonts/Font.h"

#include "mgl/src/Detail/Record.h"
#include "mgl/src/Fonts/FontManager.h"

#include "gp/system/FatalError.h"

namespace MV::MGL {

namespace {

// One field list serves both the reader and the writer, so the two cannot drift apart; the order
// of the calls is the record layout. The highlight font data id is not part of it and keeps the
// value the font already has.
template <class Io>
void DescribeFont(Io& io, std::uint32_t& version, std::int32_t& kind, PictureRef& glyphs, PictureRef& highlight,
                  PictureRef& cursor, std::uint32_t& highlightBackground, std::uint32_t& cursorColour,
                  std::int32_t& dataId, std::int32_t& pixelSize, std::uint32_t& textColour,
                  std::uint32_t& highlightText) {
    io.UInt32(version);
    // Checked before any further field, because the layout of a newer version is unknown here.
    if (version > Font::kNewestVersion) GP_FATAL_ERROR("Invalid Font resource version!");
    io.Int32(kind);
    glyphs.Describe(io);
    highlight.Describe(io);
    cursor.Describe(io);
    io.UInt32(highlightBackground);
    io.UInt32(cursorColour);
    // Needs the kind read above. For a version 1 record the four values are not touched, so the
    // font keeps its current data id, size and text colours.
    if (version > 1 && kind == static_cast<std::int32_t>(FontKind::TrueType)) {
        io.Int32(dataId);
        io.Int32(pixelSize);
        io.UInt32(textColour);
        io.UInt32(highlightText);
    }
}

// A zero top byte counts as "colour not set": 0x00FFFFFF is unset, 0x80FF0000 is set.
bool HasAlphaByte(std::uint32_t colour) {
    return (colour >> 24) != 0;
}

} // namespace

// Calls into the managers, so they must still exist when a font that holds resources is destroyed.
Font::~Font() {
    ReleaseAll();
}

bool Font::Read(GP::Stream& stream) {
    // Must come before the new record overwrites the kind, ids and size, since these say what has
    // to be given back, and before pictures_ is cleared, since the references are released through
    // it.
    ReleaseAll();
    pictures_ = nullptr;
    DETAIL::RecordReader io(stream);
    std::uint32_t version = 0;
    DescribeFont(io, version, kind_, glyphs_, highlightGlyphs_, cursor_, highlightBackground, cursorColour, fontDataId_,
                 pixelSize_, textColour, highlightTextColour);
    return io.Good();
}

bool Font::Write(GP::Stream& stream) {
    DETAIL::RecordWriter io(stream);
    std::uint32_t version = kNewestVersion;
    DescribeFont(io, version, kind_, glyphs_, highlightGlyphs_, cursor_, highlightBackground, cursorColour, fontDataId_,
                 pixelSize_, textColour, highlightTextColour);
    return io.Good();
}

// Acquires a face and wraps it in a glyph set. On success the acquisition stays open until
// ReleaseAll ends it, one release for each set, even when main and highlight share the same id.
std::unique_ptr<DETAIL::BasicFont> Font::MakeTrueType(std::int32_t dataId) {
    if (fonts_ == nullptr) return nullptr;
    DETAIL::SizedFontData* face = fonts_->AcquireSizedFontData(dataId, pixelSize_);
    auto font = std::make_unique<DETAIL::TrueTypeFont>();
    if (face != nullptr && font->Init(face, pixelSize_)) return font;
    fonts_->ReleaseSizedFontData(dataId, pixelSize_);
    return nullptr;
}

bool Font::Init(PictureManager* pictures, FontManager* fonts) {
    // Runs while pictures_ and fonts_ still point to the managers that the held resources came
    // from.
    ReleaseAll();
    pictures_ = pictures;
    fonts_ = fonts;
    switch (static_cast<FontKind>(kind_)) {
    case FontKind::Picture:
        (void)glyphs_.Acquire(pictures_);
        // A missing glyph picture is not an error for this kind: the set stays null and Init can
        // still succeed.
        if (glyphs_.resource != nullptr) main_ = std::make_unique<DETAIL::PictureFont>(*glyphs_.resource);
        (void)highlightGlyphs_.Acquire(pictures_);
        if (highlightGlyphs_.resource != nullptr)
            highlight_ = std::make_unique<DETAIL::PictureFont>(*highlightGlyphs_.resource);
        break;
    case FontKind::NoGlyphs:
        break;
    case FontKind::TrueType:
        if (fontDataId_ != 0) main_ = MakeTrueType(fontDataId_);
        if (highlightFontDataId_ != 0) highlight_ = MakeTrueType(highlightFontDataId_);
        // Only the main face is required. A highlight face that cannot be had leaves highlight_
        // null, and highlighted text is then drawn with the main set.
        if (main_ == nullptr) {
            ReleaseAll();
            pictures_ = nullptr;
            return false;
        }
        break;
    default:
        return false;
    }
    // An id of 0 means no cursor picture, and DrawCursor draws a line instead. An id that cannot
    // be acquired undoes the whole Init.
    if (cursor_.id != 0 && !cursor_.Acquire(pictures_)) {
        ReleaseAll();
        pictures_ = nullptr;
        return false;
    }
    return true;
}

void Font::ReleaseAll() {
    glyphs_.Release(pictures_);
    highlightGlyphs_.Release(pictures_);
    cursor_.Release(pictures_);
    // The faces are found again by id and size, so kind_, both ids and pixelSize_ must still hold
    // the values used to acquire them. The null checks keep a repeated call from releasing a face
    // twice.
    if (kind_ == static_cast<std::int32_t>(FontKind::TrueType) && fonts_ != nullptr) {
        if (main_ != nullptr) fonts_->ReleaseSizedFontData(fontDataId_, pixelSize_);
        if (highlight_ != nullptr) fonts_->ReleaseSizedFontData(highlightFontDataId_, pixelSize_);
    }
    main_.reset();
    highlight_.reset();
}

void Font::Rebuild() {
    (void)Init(pictures_, fonts_);
}

void Font::SetKind(std::int32_t kind) {
    if (kind == kind_) return;
    // Rounding lives in the glyph set, which is about to be destroyed, so it is carried over to
    // the new main set.
    const std::int32_t rounding = main_ != nullptr ? main_->GetRounding() : 1;
    // Has to precede the change of kind_: ReleaseAll returns faces only while the kind is still
    // TrueType.
    ReleaseAll();
    kind_ = kind;
    Rebuild();
    if (main_ != nullptr) main_->SetRounding(rounding);
}

void Font::SetGlyphPictureId(std::int32_t id) {
    if (id == glyphs_.id) return;
    if (glyphs_.SetResourceId(id, pictures_) && kind_ == 0 && pictures_ != nullptr) Rebuild();
}

void Font::SetHighlightGlyphPictureId(std::int32_t id) {
    if (id == highlightGlyphs_.id) return;
    if (highlightGlyphs_.SetResourceId(id, pictures_) && kind_ == 0 && pictures_ != nullptr) Rebuild();
}

void Font::SetCursorPictureId(std::int32_t id) {
    if (id == cursor_.id) return;
    if (cursor_.SetResourceId(id, pictures_) && kind_ == 0 && pictures_ != nullptr) Rebuild();
}

void Font::SetFontDataIds(std::int32_t main, std::int32_t highlight) {
    if (main == fontDataId_ && highlight == highlightFontDataId_) return;
    // For other kinds, or before Init has supplied a picture manager, the ids are just stored for
    // the next Init.
    const bool rebuild = kind_ == static_cast<std::int32_t>(FontKind::TrueType) && pictures_ != nullptr;
    if (rebuild) ReleaseAll();
    fontDataId_ = main;
    highlightFontDataId_ = highlight;
    if (rebuild) Rebuild();
}

void Font::SetPixelSize(std::int32_t size) {
    if (size == pixelSize_) return;
    const bool rebuild = kind_ == static_cast<std::int32_t>(FontKind::TrueType);
    // The old size is part of the key under which the faces are held, so they go back before it
    // changes.
    if (rebuild) ReleaseAll();
    pixelSize_ = size;
    if (rebuild) Rebuild();
}

std::int32_t Font::MeasureText(std::u16string_view text, std::int32_t count) const {
    return main_ != nullptr ? main_->MeasureText(text, count) : 0;
}

std::int32_t Font::HitTest(std::u16string_view text, std::int32_t x, bool wholeOnly) const {
    return main_ != nullptr ? main_->HitTest(text, x, wholeOnly) : 0;
}

std::int32_t Font::GetHeight() const {
    return main_ != nullptr ? main_->GetLineHeight() : 0;
}

void Font::DrawText(UIA::Picture& picture, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    std::u16string_view text) const {
    if (main_ != nullptr) main_->DrawText(picture, x, y, w, h, textColour, text);
}

void Font::DrawTextHighlighted(UIA::Picture& picture, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                               std::u16string_view text) const {
    // A highlight set draws without filling the background. The fallback below fills the whole w
    // by h area first, not just the width of the text.
    if (highlight_ != nullptr) {
        highlight_->DrawText(picture, x, y, w, h, highlightTextColour, text);
        return;
    }
    if (main_ == nullptr) return;
    if (HasAlphaByte(highlightBackground)) picture.FillRect(x, y, w, h, highlightBackground);
    // The default highlight colour 0 has no alpha, so highlighted text then keeps the normal text
    // colour.
    main_->DrawText(picture, x, y, w, h, HasAlphaByte(highlightTextColour) ? highlightTextColour : textColour, text);
}

void Font::DrawCursor(UIA::Picture& picture, std::int32_t x, std::int32_t y) const {
    if (cursor_.resource != nullptr) {
        picture.DrawFrame(x, y, *cursor_.resource, 0);
        return;
    }
    picture.DrawVerticalLine(x, y, GetHeight(), cursorColour);
}

} // namespace MV::MGL
