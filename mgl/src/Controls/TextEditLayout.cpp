// Line model, sizing, hit testing and drawing of the text edit. Lines are not cached: text edits hold short texts,
// and each use walks the text from its start.

#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Framework/LibraryVersions.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Fonts/Font.h"
#include "mgl/src/Forms/Form.h"

#include "gp/system/FatalError.h"

#include <algorithm>

namespace MV::MGL {

namespace {

// Characters at which NextLine may break a line: NUL, feed, space, and the kana and CJK ideograph
// ranges, since Japanese and Chinese text has no spaces between words and can wrap between
// characters.
bool IsBreakCharacter(char16_t c) {
    return c == 0 || c == u'\n' || c == u' ' || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
           (c >= 0x4E00 && c <= 0x9FBF);
}

} // namespace

std::int32_t TextEditControl::TextWidth(std::u16string_view text) const {
    const Font* font = item_.GetFont();
    return font ? font->MeasureText(text) : static_cast<std::int32_t>(text.size()) * kFontlessCell;
}

// Turns an x offset into a character boundary. Without a font it rounds to the nearer one: if the
// cell were 8 wide, x = 11 gives (11 + 4) / 8 = 1 and x = 12 gives 2. The clamp holds x left of
// the text at 0 and x beyond it at the text size.
std::int32_t TextEditControl::HitX(std::u16string_view text, std::int32_t x) const {
    const Font* font = item_.GetFont();
    if (font) return font->HitTest(text, x, false);
    return std::clamp((x + kFontlessCell / 2) / kFontlessCell, 0, static_cast<std::int32_t>(text.size()));
}

// Lays out the line that begins at start and returns where the next one begins, or nullopt when
// this line reaches the end of the text. count receives the characters used up, including a feed
// or space dropped at the break; width receives the pixels shown. A limit replaces the view width,
// which lets GetPreferredSize try other widths. Counting, caret lookup, hit testing and painting
// all use this walk, so they agree on the breaks.
std::optional<std::int32_t> TextEditControl::NextLine(std::int32_t start, std::int32_t& count, std::int32_t* width,
                                                      std::optional<std::int32_t> limit) const {
    const std::u16string& text = item_.GetText();
    const auto length = static_cast<std::int32_t>(text.size());
    const std::int32_t w = limit.value_or(GetViewRect().Width()) - item_.GetTextInsetLeft() - item_.GetTextInsetRight();
    count = 0;
    if (width) *width = 0;
    if (start >= length) return std::nullopt;
    // start is below length here, so rest holds at least one character and rest[0] can be read
    // further down.
    const std::u16string_view rest = std::u16string_view(text).substr(static_cast<std::size_t>(start));
    const Font* font = item_.GetFont();
    std::int32_t n = 0;
    if (font) {
        n = font->HitTest(rest, w, true);
    } else {
        n = std::min(w / kFontlessCell, static_cast<std::int32_t>(rest.size()));
        const auto feed = rest.find(u'\n');
        if (feed != std::u16string_view::npos) n = std::min(n, static_cast<std::int32_t>(feed));
    }
    std::int32_t next = 0;
    std::int32_t shown = 0;
    const auto rs = static_cast<std::int32_t>(rest.size());
    // One character is used up even when nothing fits. Without that, a view narrower than a
    // character would return the same start again and the loops over NextLine would not end.
    if (n <= 0) {
        // Not even one character fits (or the line is empty before a feed).
        if (!rest.empty() && rest[0] == u'\n') {
            next = 1;
            shown = 0;
        } else {
            next = 1;
            shown = 1;
        }
        if (width) *width = rest[0] == u'\n' ? 0 : w;
    } else if (n >= rs) {
        next = rs;
        shown = rs;
        if (width) *width = TextWidth(rest);
    } else {
        // Walks back from the first character that did not fit to a place to break. Starting at n
        // rather than n - 1 lets a space or feed just past the edge serve as the break, and
        // stopping at 1 keeps the line from being empty.
        std::int32_t i = n;
        while (i >= 1 && !IsBreakCharacter(rest[static_cast<std::size_t>(i)]))
            --i;
        if (i >= 1) {
            const char16_t c = rest[static_cast<std::size_t>(i)];
            shown = i;
            // A feed or space is swallowed by the break; a kana or ideograph is not, and opens the
            // next line. With room for 4 characters, "ab cd" starts at i = 4, stops at the space
            // at 2, shows 2 characters and continues at 3.
            next = (c == u'\n' || (c == u' ' && i != n)) ? i + 1 : i;
            if (c == u' ' && i == n) next = i + 1;
        } else {
            // No break was found, so the word is cut where the room ends: "abcdef" with room for 4
            // gives "abcd" and then "ef".
            shown = n;
            next = n;
        }
        if (width) *width = TextWidth(rest.substr(0, static_cast<std::size_t>(shown)));
    }
    // In this read-only mode the next line does not begin with spaces, whether the break was a
    // wrap or a feed. The skipped ones are added to count, so start + count still points at the
    // next line.
    if (multiLine_ && readOnly_ && trimWrappedSpaces_)
        while (next < rs && rest[static_cast<std::size_t>(next)] == u' ')
            ++next;
    // count is set before the end test because LineStart needs it when there is no next line.
    count = next;
    if (start + next >= length) return std::nullopt;
    return start + next;
}

// Line pitch is the font height plus a fifth, but at least 2 pixels more: height 20 gives 24,
// while height 8 gives max(9, 10) = 10.
std::int32_t TextEditControl::LineHeight() const {
    const Font* font = item_.GetFont();
    if (!font) return kFontlessCell;
    const std::int32_t h = font->GetHeight();
    return std::max(h * 12 / 10, h + 2);
}

// Counts wrapped lines. Empty text counts as one line, and a feed that ends the text opens no
// further line: in a view wide enough, "ab\n" is one line, because the feed is used up with it.
std::int32_t TextEditControl::LineCount() const {
    std::int32_t lines = 0, count = 0;
    std::optional<std::int32_t> start = 0;
    if (item_.GetText().empty()) return 1;
    while (start) {
        ++lines;
        start = NextLine(*start, count, nullptr);
    }
    return lines;
}

// Finds the start by walking all lines before it, so the cost grows with the line number. A line
// beyond the last gives the end of the text, which is start + count of the last line.
std::int32_t TextEditControl::LineStart(std::int32_t line) const {
    std::int32_t start = 0, count = 0;
    for (std::int32_t i = 0; i < line; ++i) {
        const auto next = NextLine(start, count, nullptr);
        if (!next) return start + count;
        start = *next;
    }
    return start;
}

// Needs only start; the line number is ignored. One feed or space at the end of the line is left
// out, so "ab cd" wrapped after the space ends at 2 although the next line starts at 3. The last
// line runs to the end of the text.
std::int32_t TextEditControl::LineEnd(std::int32_t line, std::int32_t start) const {
    (void)line;
    std::int32_t count = 0;
    const auto next = NextLine(start, count, nullptr);
    if (!next) return static_cast<std::int32_t>(item_.GetText().size());
    const char16_t last = item_.GetText()[static_cast<std::size_t>(*next - 1)];
    return last == u'\n' || last == u' ' ? *next - 1 : *next;
}

// Finds the line that holds the caret, together with its first character. A negative caret counts
// as 0.
void TextEditControl::CaretLine(std::int32_t& line, std::int32_t& start) const {
    const std::int32_t caret = std::max(line_.GetCaret(), 0);
    line = 0;
    start = 0;
    std::int32_t count = 0;
    for (;;) {
        const auto next = NextLine(start, count, nullptr);
        if (!next || caret < *next || (caret == *next && caretAtLineEnd_)) return;
        start = *next;
        ++line;
    }
}

// Maps a y position to a line. Above the first line it gives 0, below the last nullopt, which
// CaretFromPoint turns into the end of the text.
std::optional<std::int32_t> TextEditControl::LineAtY(std::int32_t y) const {
    const std::int32_t local = y - GetViewRect().top - GetScrollY();
    if (local < 0) return 0;
    const std::int32_t line = local / LineHeight();
    if (line >= LineCount()) return std::nullopt;
    return line;
}

// A single line, or empty text, takes the bare font height; more lines take the full pitch. With
// font height 10 and pitch 12, one line is 10 high and two are 24, before insets.
std::int32_t TextEditControl::TextHeight(std::optional<std::int32_t> limit) const {
    std::int32_t lines = 0, count = 0;
    std::optional<std::int32_t> start = 0;
    while (start && !item_.GetText().empty()) {
        ++lines;
        start = NextLine(*start, count, nullptr, limit);
    }
    const Font* font = item_.GetFont();
    const std::int32_t body = lines <= 1 ? (font ? font->GetHeight() : kFontlessCell) : lines * LineHeight();
    return body + item_.GetTextInsetTop() + item_.GetTextInsetBottom();
}

// Reports a token width of 1, since lines wrap to the view and give nothing to scroll sideways.
// Single-line edits, and text of one line, report a token height too.
void TextEditControl::GetContentSize(std::int32_t& width, std::int32_t& height) {
    width = 1;
    const std::int32_t lines = multiLine_ ? LineCount() : 1;
    height = lines >= 2 ? lines * LineHeight() : 1;
}

void TextEditControl::ScrollToLine(std::int32_t line) {
    const std::int32_t pitch = LineHeight();
    const std::int32_t top = line * pitch + GetScrollY();
    const std::int32_t viewHeight = GetViewRect().Height() - item_.GetTextInsetTop() - item_.GetTextInsetBottom();
    if (top < 0)
        ScrollTo(GetScrollX(), -line * pitch, true);
    else if (top + pitch > viewHeight)
        ScrollTo(GetScrollX(), -((line + 1) * pitch - viewHeight), true);
}

void TextEditControl::ScrollToCaret() {
    std::int32_t line = 0, start = 0;
    CaretLine(line, start);
    ScrollToLine(line);
}

// Maps a point to a caret index. atLineEnd tells the two places of a shared index apart, in the
// sense in which CaretLine reads caretAtLineEnd_.
std::int32_t TextEditControl::CaretFromPoint(GP::Point point, bool& atLineEnd) const {
    atLineEnd = false;
    const std::u16string& text = item_.GetText();
    const auto length = static_cast<std::int32_t>(text.size());
    const GP::Rect& view = GetViewRect();
    std::int32_t x = point.x - view.left;
    if (multiLine_) {
        const auto line = LineAtY(point.y);
        if (!line) return length;
        const std::int32_t start = LineStart(*line);
        const std::int32_t end = LineEnd(*line, start);
        const std::int32_t hit = HitX(
            std::u16string_view(text).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)),
            x);
        if (start + hit >= end) {
            // Set where the line was ended by wrapping. Before a feed there is no doubt, as the
            // index after the feed is a different one.
            atLineEnd = end < length && text[static_cast<std::size_t>(end)] != u'\n';
            return end;
        }
        return start + hit;
    }
    // Undoes the alignment shift of PaintSingleLine, which applies while the text is not scrolled.
    // The two must stay in step, or clicks land beside the character aimed at.
    if (firstVisible_ == 0) {
        const std::int32_t spare = view.Width() - TextWidth(text);
        if (spare > 0 && item_.GetHorizontalAlign() == DETAIL::HorizontalAlign::Centre) x -= spare / 2;
        if (spare > 0 && item_.GetHorizontalAlign() == DETAIL::HorizontalAlign::Right) x -= spare;
    }
    const std::int32_t first = std::clamp(firstVisible_, 0, length);
    std::int32_t index = first + HitX(std::u16string_view(text).substr(static_cast<std::size_t>(first)), x);
    // A point left of a scrolled text gives the character before the first visible one. Once the
    // caret is there, PaintSingleLine moves firstVisible_ back to it, so dragging left scrolls the
    // text.
    if (firstVisible_ > 0 && x < 0 && index > 0) --index;
    return index;
}

// Works out the size the text would like, without changing the control. Without a font it is the
// present size. Limits of 0 or less count as not given.
void TextEditControl::GetPreferredSize(std::int32_t minWidth, std::int32_t minHeight, std::int32_t maxWidth,
                                       std::int32_t maxHeight, std::int32_t& width, std::int32_t& height) const {
    const GP::Rect& b = GetBounds();
    const Font* font = item_.GetFont();
    width = b.Width();
    height = b.Height();
    if (!font) return;
    const GP::Rect& view = GetViewRect();
    // What the bounds have beyond the view is kept: with bounds 100 wide and a view of 94, a
    // maxWidth of 80 leaves 74 for wrapping.
    const std::int32_t horizontal = b.Width() - view.Width();
    const std::int32_t vertical = b.Height() - view.Height();
    const std::int32_t insetsX = item_.GetTextInsetLeft() + item_.GetTextInsetRight();
    if (multiLine_) {
        const std::optional<std::int32_t> wrap =
            maxWidth > 0 ? std::optional<std::int32_t>(maxWidth - horizontal) : std::nullopt;
        // Without a maximum, the huge limit stands for no wrapping, so that feeds alone break
        // lines. Passing nullopt on would wrap at the current view width instead.
        height = TextHeight(wrap ? wrap : std::optional<std::int32_t>(1 << 28)) + vertical;
        std::int32_t widest = 0, count = 0, lineWidth = 0;
        std::optional<std::int32_t> start = 0;
        while (start && !item_.GetText().empty()) {
            start = NextLine(*start, count, &lineWidth, wrap ? wrap : std::optional<std::int32_t>(1 << 28));
            widest = std::max(widest, lineWidth);
        }
        width = widest + insetsX + horizontal;
        if (maxWidth > 0) width = std::min(width, maxWidth);
    } else {
        width = TextWidth(item_.GetText()) + insetsX + horizontal;
        if (maxWidth > 0) width = std::min(width, maxWidth);
        height = font->GetHeight() + item_.GetTextInsetTop() + item_.GetTextInsetBottom() + vertical;
    }
    // Minimums come after maximums and win over them: a minimum of 50 with a maximum of 40 gives
    // 50.
    if (maxHeight > 0) height = std::min(height, maxHeight);
    if (minWidth > 0) width = std::max(width, minWidth);
    if (minHeight > 0) height = std::max(height, minHeight);
}

void TextEditControl::Refit() {
    GP::Rect fitted = GetBounds();
    if (item_.GetPicture() != nullptr) item_.FitToPicture(fitted);
    SetBounds(fitted);
    Layout();
}

// Draws one line as up to three runs: before, inside and after the selection. Without a selection
// from and to both equal n, so the first run is the whole line.
void TextEditControl::DrawRuns(UIA::Picture& picture, const Font& font, std::u16string_view line,
                               std::int32_t lineStart, std::int32_t x, std::int32_t y, std::int32_t height,
                               std::int32_t right) const {
    const auto n = static_cast<std::int32_t>(line.size());
    std::int32_t from = n, to = n;
    if (line_.HasSelection()) {
        // Selection positions count from the start of the text and are cut to this line: 8 to 12
        // on a line of 5 starting at 10 becomes 0 to 2. A selection elsewhere leaves an empty
        // middle run, which is skipped.
        from = std::clamp(line_.SelectionStart() - lineStart, 0, n);
        to = std::clamp(line_.SelectionStop() - lineStart, 0, n);
    }
    const auto run = [&](std::int32_t a, std::int32_t b, bool highlighted) {
        if (a >= b) return;
        const std::u16string_view part = line.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
        const std::int32_t px = x + font.MeasureText(line, a);
        if (highlighted)
            font.DrawTextHighlighted(picture, px, y, std::min(font.MeasureText(part), right - px), height, part);
        else
            font.DrawText(picture, px, y, right - px, height, part);
    };
    run(0, from, false);
    run(from, to, true);
    run(to, n, false);
}

// Breaks are computed from the item's text but the characters drawn come from shown, so both need
// the same length and the same indices.
void TextEditControl::PaintMultiLine(UIA::Picture& picture, const Font& font, const std::u16string& shown) {
    const GP::Rect& view = GetViewRect();
    const std::int32_t pitch = LineHeight();
    const std::int32_t lines = LineCount();
    std::int32_t top = view.top;
    // The last line counts with the bare font height, not the pitch: in a view 100 high, 3 lines
    // at pitch 12 and font height 10 leave 100 - 24 - 10 = 66.
    const std::int32_t spare = view.Height() - (lines - 1) * pitch - font.GetHeight();
    if (item_.GetVerticalAlign() == DETAIL::VerticalAlign::Centre) top += spare / 2;
    if (item_.GetVerticalAlign() == DETAIL::VerticalAlign::Bottom) top += spare;
    const auto offset = [&](std::int32_t lineWidth) {
        if (item_.GetHorizontalAlign() == DETAIL::HorizontalAlign::Centre) return (view.Width() - lineWidth + 1) / 2;
        if (item_.GetHorizontalAlign() == DETAIL::HorizontalAlign::Right) return view.Width() - lineWidth;
        return 0;
    };
    const bool editing = state_ != EditState::Idle;
    std::int32_t caretX = 0, caretY = 0;
    if (editing && !shown.empty()) {
        std::int32_t line = 0, start = 0, count = 0, lineWidth = 0;
        CaretLine(line, start);
        (void)NextLine(start, count, &lineWidth);
        caretY = top + line * pitch + GetScrollY();
        const std::int32_t caret = std::clamp(line_.GetCaret(), start, static_cast<std::int32_t>(shown.size()));
        caretX = view.left + offset(lineWidth) +
                 font.MeasureText(std::u16string_view(shown).substr(static_cast<std::size_t>(start)), caret - start);
    } else {
        caretX = view.left;
        caretY = top;
    }
    {
        // The guard lives in its own block so that it is gone before the cursor is drawn.
        PictureClipGuard guard(picture);
        guard.InitWithClip(view);
        std::optional<std::int32_t> start = 0;
        std::int32_t y = top + GetScrollY();
        while (start && y < view.bottom) {
            std::int32_t count = 0, lineWidth = 0;
            const std::int32_t s = *start;
            start = NextLine(s, count, &lineWidth);
            const std::int32_t end = LineEnd(0, s);
            // Lines above the view are still walked, since a line's start is known only from the
            // one before it, but they are not drawn.
            if (y + pitch > view.top) {
                const std::u16string_view text =
                    std::u16string_view(shown).substr(static_cast<std::size_t>(s), static_cast<std::size_t>(end - s));
                DrawRuns(picture, font, text, s, view.left + offset(lineWidth), y, std::min(pitch, view.bottom - y),
                         view.right);
            }
            y += pitch;
            if (shown.empty()) break;
        }
    }
    if (editing && caretVisible_) font.DrawCursor(picture, caretX, caretY);
}

void TextEditControl::PaintSingleLine(UIA::Picture& picture, const Font& font, const std::u16string& shown) {
    const GP::Rect& view = GetViewRect();
    const bool editing = state_ != EditState::Idle;
    // Shortening the text is left to the item, and happens only while idle and unscrolled; during
    // editing the caret needs the real character positions.
    if (!editing && firstVisible_ == 0 && item_.IsEliding()) {
        item_.DrawText(picture, view, &shown, false);
        return;
    }
    const auto length = static_cast<std::int32_t>(shown.size());
    const std::int32_t caret = std::clamp(line_.GetCaret(), 0, length);
    if (editing && !shown.empty()) {
        // Painting also moves firstVisible_, so that the caret stays in the field. With a view of
        // 40, characters 8 wide and caret 10, it rises from 0 to 6, the first value where (10 - 6)
        // * 8 = 32 is below 40.
        while (firstVisible_ > caret)
            --firstVisible_;
        while (firstVisible_ < caret &&
               font.MeasureText(std::u16string_view(shown).substr(static_cast<std::size_t>(firstVisible_)),
                                caret - firstVisible_) >= view.Width())
            ++firstVisible_;
    }
    firstVisible_ = std::clamp(firstVisible_, 0, length);
    std::int32_t x = view.left;
    if (firstVisible_ == 0) {
        const std::int32_t spare = view.Width() - font.MeasureText(shown);
        if (spare > 0 && item_.GetHorizontalAlign() == DETAIL::HorizontalAlign::Centre) x += spare / 2;
        if (spare > 0 && item_.GetHorizontalAlign() == DETAIL::HorizontalAlign::Right) x += spare;
    }
    std::int32_t y = view.top;
    const std::int32_t spareY = view.Height() - font.GetHeight();
    if (item_.GetVerticalAlign() == DETAIL::VerticalAlign::Centre) y += spareY / 2;
    if (item_.GetVerticalAlign() == DETAIL::VerticalAlign::Bottom) y += spareY;
    const std::u16string_view visible = std::u16string_view(shown).substr(static_cast<std::size_t>(firstVisible_));
    {
        PictureClipGuard guard(picture);
        guard.InitWithClip(view);
        DrawRuns(picture, font, visible, firstVisible_, x, y, font.GetHeight(), view.right);
    }
    if (editing && caretVisible_) font.DrawCursor(picture, x + font.MeasureText(visible, caret - firstVisible_), y);
}

void TextEditControl::Paint(UIA::Picture& picture) {
    const GP::Rect b = GetBounds();
    std::int32_t frame = frameIndex_;
    const std::int32_t frames = item_.GetPictureFrameCount();
    // The last picture frame stands for the disabled look, and is used only if the control would
    // otherwise show frame 0 and there is more than one frame.
    if (frame == 0 && showDisabledFrame_ && !IsEnabled() && frames > 1) frame = frames - 1;
    // The qualified call draws the panel alone; the text follows below, split at the selection.
    item_.PanelItem::Draw(picture, b, frame, b);
    if (multiLine_) ScrollablePaneControl::Paint(picture);
    const Font* font = item_.GetFont();
    if (font == nullptr) return;
    const std::u16string shown = ShownText();
    if (multiLine_)
        PaintMultiLine(picture, *font, shown);
    else
        PaintSingleLine(picture, *font, shown);
}

// Reads every record layout up to the newest. Versions 1 to 3 hold a font id, text and two
// centring flags; from 4 on the item reads its own record, 5 adds four flags and 6 one more.
bool TextEditControl::ReadFromStream(GP::Stream& stream) {
    pendingFontSettings_ = false;
    if (!ScrollablePaneControl::ReadFromStream(stream)) return false;
    const std::int32_t version = stream.ReadInt32();
    if (!stream.IsGood()) return false;
    if (version > kNewestVersion) GP_FATAL_ERROR("Invalid TextEdit control resource version!");
    if (version < 1) return false;
    DETAIL::RecordReader io(stream);
    std::int32_t fontId = 0;
    if (version <= 3) {
        if (version == 3) io.SkipUInt32();
        io.Int32(fontId);
        if (version == 2) {
            // Version 2 carries font settings of its own, which are kept as pending here. The flag
            // is cleared at the top so that reading again does not keep those of an earlier
            // record.
            pendingFontSettings_ = true;
            io.Int32(pendingHighlightGlyphs_);
            io.UInt32(pendingColour_);
            io.Int32(pendingCursor_);
        }
        std::u16string text;
        bool centreX = false, centreY = false;
        io.Text(text);
        io.Flag8(centreX);
        io.Flag8(centreY);
        if (!io.Good()) return false;
        (void)item_.SetText(text);
        (void)item_.SetAlignment(centreX ? DETAIL::HorizontalAlign::Centre : DETAIL::HorizontalAlign::Left,
                                 centreY ? DETAIL::VerticalAlign::Centre : DETAIL::VerticalAlign::Top);
    } else {
        if (!item_.ReadFromStream(stream)) return false;
        if (version >= 5) {
            io.Flag8(multiLine_);
            io.Flag8(readOnly_);
            io.Flag8(password_);
            io.Flag8(trimWrappedSpaces_);
        }
        if (version >= 6) io.Flag8(showDisabledFrame_);
    }
    SetBarPadding(0);
    SetContentInsets(0, 0, 0, 0);
    // The insets move from the item to the pane's margins and are zeroed in the item; left in
    // both, they would be taken off twice. The copy in storedInsets_ must be made before the
    // zeroing, as WriteToStream needs it.
    storedInsets_[0] = item_.GetTextInsetLeft();
    storedInsets_[1] = item_.GetTextInsetTop();
    storedInsets_[2] = item_.GetTextInsetRight();
    storedInsets_[3] = item_.GetTextInsetBottom();
    SetMargins(storedInsets_[0], storedInsets_[1], storedInsets_[2], storedInsets_[3]);
    item_.SetTextInsetLeft(0);
    item_.SetTextInsetTop(0);
    item_.SetTextInsetRight(0);
    item_.SetTextInsetBottom(0);
    if (version <= 3) SetFont(fontId);
    // The editing state holds the text as well, and its caret and selection index into it, so it
    // has to follow the item.
    line_.SetText(item_.GetText());
    return io.Good();
}

bool TextEditControl::WriteToStream(GP::Stream& stream) {
    if (!ScrollablePaneControl::WriteToStream(stream)) return false;
    const std::uint32_t target = GetTargetLibraryVersion();
    std::int32_t version = kNewestVersion;
    if (target == kLibrary3_0_0) version = 4;
    if (target == kLibrary3_0_4 || target == kLibrary3_0_5) version = 5;
    DETAIL::RecordWriter io(stream);
    io.Int32(version);
    // The stored insets go back into a copy, so the record has them again while the live item
    // keeps its zeros.
    DETAIL::TextPanelItem stored = item_;
    stored.SetTextInsetLeft(storedInsets_[0]);
    stored.SetTextInsetTop(storedInsets_[1]);
    stored.SetTextInsetRight(storedInsets_[2]);
    stored.SetTextInsetBottom(storedInsets_[3]);
    if (!stored.WriteToStream(stream)) return false;
    // These version tests and the order of the flags must match ReadFromStream.
    if (version >= 5) {
        io.Flag8(multiLine_);
        io.Flag8(readOnly_);
        io.Flag8(password_);
        io.Flag8(trimWrappedSpaces_);
    }
    if (version >= 6) io.Flag8(showDisabledFrame_);
    return io.Good();
}

} // namespace MV::MGL
