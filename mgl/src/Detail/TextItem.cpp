/*
 * Lays out, shortens and draws text of one or more lines in a font taken from a cache. Text read
 * from a stream is decoded, translated and has its line breaks expanded before the lines are
 * counted; Draw then places the block vertically, and DrawLine places each line horizontally. A
 * font has to be acquired first, since drawing without one does nothing and measuring gives 0.
 * Shortening measures with the draw font, while line height and alignment come from the layout
 * font, two accessors that a derived class can override. The text and its line count change
 * together.
 */
#include "mgl/src/Detail/TextItem.h"

#include "gp/files/FileOperations.h"
#include "gp/files/FilePath.h"
#include "gp/locale/TranslationTable.h"
#include "gp/system/FatalError.h"
#include "gp/text/Convert.h"

#include <algorithm>
#include <map>

namespace MV::MGL::DETAIL {

namespace {

// The widths within which a path candidate counts as filling the room.
constexpr std::int32_t kPathSlack = 10;

bool IsSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

std::size_t FindSeparator(std::u16string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (IsSeparator(text[i])) return i;
    return std::u16string_view::npos;
}

// Looks only at positions below `before`, so passing the last hit steps to the one in front of it.
// In "a/b/c", 5 gives 3, 3 gives 1 and 1 gives npos.
std::size_t FindSeparatorBefore(std::u16string_view text, std::size_t before) {
    for (std::size_t i = std::min(before, text.size()); i-- > 0;)
        if (IsSeparator(text[i])) return i;
    return std::u16string_view::npos;
}

// Stops at one character, so a lone "/" survives instead of becoming empty.
std::u16string WithoutTrailingSeparator(std::u16string text) {
    while (text.size() > 1 && IsSeparator(text.back()))
        text.pop_back();
    return text;
}

// Well-known folders and their display names, built once.
const std::map<std::u16string, std::u16string>& KnownFolders() {
    // The folders are asked for on the first call only, so one that moves while the program runs
    // keeps its old entry.
    static const std::map<std::u16string, std::u16string> table = [] {
        std::map<std::u16string, std::u16string> folders;
        const GP::SpecialFolder kinds[] = {GP::SpecialFolder::ProgramFiles,    GP::SpecialFolder::CommonFiles,
                                           GP::SpecialFolder::CommonDocuments, GP::SpecialFolder::UserProfile,
                                           GP::SpecialFolder::Documents,       GP::SpecialFolder::Music,
                                           GP::SpecialFolder::Pictures};
        for (GP::SpecialFolder kind : kinds) {
            GP::FilePath path;
            if (!GP::GetSpecialFolder(path, kind)) continue;
            const std::u16string folder = WithoutTrailingSeparator(path.GetDirectory(true));
            const std::size_t last = FindSeparatorBefore(folder, folder.size());
            // The last component becomes the label, so a folder ending in "\Documents" shows as
            // "[Documents]". A root "/" leaves an empty name and gets no entry.
            const std::u16string name = last == std::u16string::npos ? folder : folder.substr(last + 1);
            if (!folder.empty() && !name.empty()) folders.emplace(folder, u"[" + name + u"]");
        }
        return folders;
    }();
    return table;
}

} // namespace

std::u16string DecodeStoredText(std::string_view bytes) {
    // Pure ASCII reads the same in both encodings and skips the UTF-8 attempt. For other bytes an
    // empty conversion result counts as "not UTF-8": a single byte 0xDC, for example, falls
    // through to Windows-1252 and reads as "Ü".
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii) {
        std::u16string utf8 = GP::Utf8ToWString(bytes);
        if (!utf8.empty()) return utf8;
    }
    return GP::MultiByteToWString(bytes.data(), bytes.size(), GP::TextEncoding::Windows1252);
}

std::u16string ShortenKnownFolder(std::u16string_view path) {
    std::u16string display(path);
    for (const auto& [folder, name] : KnownFolders()) {
        // The map is sorted and a prefix never sorts after the text it begins, so no later key can
        // match. A longer match comes after a shorter one and overwrites it: with both the user
        // folder and its Documents folder in the table, a path in the latter starts with
        // "[Documents]".
        if (folder > path) break;
        if (path.substr(0, folder.size()) == folder) display = name + std::u16string(path.substr(folder.size()));
    }
    return display;
}

// Takes over the font's id alone and leaves fontsFrom_ null, so the copy never releases a font
// that the source acquired. AcquireFont has to be called on the copy before it can draw.
TextItem::TextItem(const TextItem& other)
    : horizontal_(other.horizontal_)
    , vertical_(other.vertical_)
    , text_(other.text_)
    , lineCount_(other.lineCount_)
    , marker_(other.marker_)
    , elide_(other.elide_)
    , mode_(other.mode_) {
    font_.id = other.font_.id;
}

TextItem& TextItem::operator=(const TextItem& other) {
    // Without this check, assigning an item to itself would release its own font.
    if (this == &other) return *this;
    // The held font goes back to its cache before the id is replaced. The new id is not resolved
    // here; that takes another AcquireFont.
    ReleaseFont();
    font_.id = other.font_.id;
    horizontal_ = other.horizontal_;
    vertical_ = other.vertical_;
    text_ = other.text_;
    lineCount_ = other.lineCount_;
    marker_ = other.marker_;
    elide_ = other.elide_;
    mode_ = other.mode_;
    return *this;
}

bool TextItem::ReadFromStream(GP::Stream& stream) {
    RecordReader io(stream);
    std::uint32_t version = 0;
    io.UInt32(version);
    if (!io.Good()) return false;
    if (version > kRecordVersion) GP_FATAL_ERROR("Invalid Text Item resource version!");
    font_.Describe(io);
    auto h = static_cast<std::uint32_t>(horizontal_), v = static_cast<std::uint32_t>(vertical_);
    io.UInt32(h);
    io.UInt32(v);
    std::string stored;
    io.String(stored);
    // Alignment and text are stored only once the whole record has been read, so a truncated one
    // leaves both as they were. The font reference has already been through the reader by then.
    if (!io.Good()) return false;
    horizontal_ = static_cast<HorizontalAlign>(h);
    vertical_ = static_cast<VerticalAlign>(v);
    // The lookup key is the stored text with its backslash-n pairs still in place. They are
    // expanded after translation, so translated texts can use them too.
    const std::u16string key = DecodeStoredText(stored);
    std::u16string text = GP::GetResourcesTranslationTable().TranslateW(GP::WStringToUtf8(key));
    // `at` need not advance after a replacement: the search resumes on the inserted line feed,
    // which cannot match a backslash. The four characters A, backslash, n, B become three, and
    // CountLines then gives 2.
    for (std::size_t at = 0; (at = text.find(u"\\n", at)) != std::u16string::npos;)
        text.replace(at, 2, u"\n");
    text_ = std::move(text);
    CountLines();
    return true;
}

bool TextItem::WriteToStream(GP::Stream& stream) const {
    RecordWriter io(stream);
    std::uint32_t version = kRecordVersion;
    io.UInt32(version);
    // This method is const, so a local reference carrying just the id goes through Describe
    // instead of font_.
    FontRef font;
    font.id = font_.id;
    font.Describe(io);
    auto h = static_cast<std::uint32_t>(horizontal_), v = static_cast<std::uint32_t>(vertical_);
    io.UInt32(h);
    io.UInt32(v);
    io.String(GP::WStringToUtf8(text_));
    return io.Good();
}

// Must run after each change of text_, because Draw uses the count for the block height and the
// loop. "a" gives 1, "a\nb" gives 2, and "a\n" also gives 2, the last line being empty. Empty text
// gives 0, which Draw takes as nothing to draw.
void TextItem::CountLines() {
    lineCount_ = text_.empty() ? 0 : static_cast<std::int32_t>(std::count(text_.begin(), text_.end(), u'\n')) + 1;
}

bool TextItem::SetText(std::u16string_view text) {
    if (text == text_) return false;
    text_ = std::u16string(text);
    CountLines();
    return true;
}

// An empty marker turns eliding on as well; lines are then cut without any sign of it.
void TextItem::SetElisionMarker(std::u16string_view marker) {
    marker_ = std::u16string(marker);
    elide_ = true;
}

bool TextItem::SetFontId(std::int32_t id) {
    if (id == font_.id) return false;
    // Saved first because ReleaseFont clears fontsFrom_. An item that held a font gets the new one
    // from the same cache, while one that held none just stores the id. The result tells that the
    // id changed, not that the font was found.
    FontManager* fonts = fontsFrom_;
    ReleaseFont();
    font_.id = id;
    if (fonts != nullptr) (void)AcquireFont(fonts);
    return true;
}

bool TextItem::SetAlignment(HorizontalAlign h, VerticalAlign v) {
    if (h == horizontal_ && v == vertical_) return false;
    horizontal_ = h;
    vertical_ = v;
    return true;
}

bool TextItem::AcquireFont(FontManager* fonts) {
    // A font must go back to the cache it came from, so a switch to another cache releases it
    // before fontsFrom_ is overwritten.
    if (fonts != nullptr && fontsFrom_ != nullptr && fonts != fontsFrom_) ReleaseFont();
    if (!font_.Acquire(fonts)) return false;
    if (font_.resource != nullptr) fontsFrom_ = fonts;
    return true;
}

void TextItem::ReleaseFont() {
    font_.Release(fontsFrom_);
    fontsFrom_ = nullptr;
}

// Gives 0 without a font, so any text then counts as fitting a width of 0 or more.
std::int32_t TextItem::Width(std::u16string_view text) const {
    const Font* font = GetDrawFontRef().resource;
    return font != nullptr ? font->MeasureText(text) : 0;
}

void TextItem::Draw(UIA::Picture& picture, const GP::Rect& rect, const std::u16string* text, bool highlighted) const {
    const Font* layout = GetLayoutFontRef().resource;
    if ((lineCount_ == 0 && text == nullptr) || layout == nullptr) return;
    const std::u16string_view all = text != nullptr ? std::u16string_view(*text) : std::u16string_view(text_);
    // A text passed in is drawn as a single line and is not split at line feeds.
    const std::int32_t lines = text != nullptr ? 1 : lineCount_;
    if (all.empty()) return;
    const std::int32_t height = layout->GetHeight() * lines;
    // Offset of the whole block from the top of the rectangle. Two lines of height 12 in a height
    // of 50 start at 13 when centred and at 26 at the bottom. A block taller than the rectangle
    // gets a negative offset and starts above it.
    std::int32_t v = 0;
    if (vertical_ == VerticalAlign::Centre)
        v = (rect.Height() - height) / 2;
    else if (vertical_ == VerticalAlign::Bottom)
        v = rect.Height() - height;
    if (lines == 1) {
        // The view refers to a temporary string that lives until the end of this full expression,
        // so the call has to stay in the same statement as Elide.
        DrawLine(picture, rect, elide_ ? std::u16string_view(Elide(all, rect.Width())) : all, v, highlighted);
        return;
    }
    std::size_t start = 0;
    // `start` may equal the size: that is the empty line after a final line feed.
    for (std::int32_t i = 0; i < lines && start <= all.size(); ++i) {
        const std::size_t end = std::min(all.find(u'\n', start), all.size());
        const std::u16string_view line = all.substr(start, end - start);
        if (elide_) {
            const std::u16string shortened = Elide(line, rect.Width());
            DrawLine(picture, rect, shortened, v, highlighted);
        } else {
            DrawLine(picture, rect, line, v, highlighted);
        }
        v += layout->GetHeight();
        if (end >= all.size()) break;
        start = end + 1;
    }
}

void TextItem::DrawLine(UIA::Picture& picture, const GP::Rect& rect, std::u16string_view line, std::int32_t v,
                        bool highlighted) const {
    const Font* layout = GetLayoutFontRef().resource;
    const Font* draw = GetDrawFontRef().resource;
    if (layout == nullptr || draw == nullptr) return;
    const std::int32_t w = layout->MeasureText(line);
    std::int32_t u = 0;
    if (horizontal_ == HorizontalAlign::Centre)
        u = (rect.Width() - w) / 2;
    else if (horizontal_ == HorizontalAlign::Right)
        u = rect.Width() - w;
    const std::int32_t x = rect.left + u, y = rect.top + v;
    const std::int32_t width = rect.Width() - u, height = rect.Height() - v;
    if (highlighted)
        draw->DrawTextHighlighted(picture, x, y, width, height, line);
    else
        draw->DrawText(picture, x, y, width, height, line);
}

std::u16string TextItem::Elide(std::u16string_view text, std::int32_t width) const {
    switch (mode_) {
    case ElisionMode::CutStart:
        return CutStart(text, width);
    case ElisionMode::Path:
    case ElisionMode::PathWithFolderNames:
    case ElisionMode::PathWithoutTrailingSeparator:
    case ElisionMode::PathWithFolderNamesWithoutTrailingSeparator:
        return ElidePath(text, width);
    // Also catches mode values outside the enum.
    default:
        return CutEnd(text, width);
    }
}

std::u16string TextItem::CutEnd(std::u16string_view text, std::int32_t width) const {
    if (Width(text) <= width) return std::u16string(text);
    const Font* font = GetDrawFontRef().resource;
    if (font == nullptr) return std::u16string(text);
    // A marker wider than the room is left out altogether. Otherwise its width is reserved before
    // the hit test: with a width of 50 and a marker of 9, the text is tested at 41.
    std::int32_t m = Width(marker_);
    const bool withMarker = !marker_.empty() && width >= m;
    if (!withMarker) m = 0;
    auto n = static_cast<std::size_t>(font->HitTest(text, width - m, true));
    if (!withMarker) return std::u16string(text.substr(0, n));
    auto with = [&](std::size_t k) { return std::u16string(text.substr(0, k)) + marker_; };
    bool decreased = false;
    // The hit test is only a starting guess, so the joined text is measured again. It shrinks
    // until it fits; at n = 0 the marker alone remains, which is known to fit.
    while (n > 0 && Width(with(n)) > width) {
        --n;
        decreased = true;
    }
    // Growing is tried only if nothing was removed, since after shrinking one more character is
    // already known to be too wide.
    if (!decreased)
        while (n < text.size() && Width(with(n + 1)) <= width)
            ++n;
    return with(n);
}

std::u16string TextItem::CutStart(std::u16string_view text, std::int32_t width) const {
    const std::int32_t a = Width(text);
    if (a <= width) return std::u16string(text);
    const Font* font = GetDrawFontRef().resource;
    if (font == nullptr) return std::u16string(text);
    std::int32_t m = Width(marker_);
    const bool withMarker = !marker_.empty() && width >= m;
    if (!withMarker) m = 0;
    // Starts at or before the needed cut, and the loop below moves forward from there. With a text
    // of 100, a marker of 10 and a width of 60 it tests at 30, although about 50 must go. The
    // limit of 0 matters for a slight overflow: 100, 30 and 80 would give -10.
    auto k = static_cast<std::size_t>(font->HitTest(text, std::max(0, a - m - width), true));
    if (!withMarker) return std::u16string(text.substr(std::min(k, text.size())));
    auto with = [&](std::size_t from) { return marker_ + std::u16string(text.substr(std::min(from, text.size()))); };
    while (k < text.size() && Width(with(k)) > width)
        ++k;
    return with(k);
}

std::u16string TextItem::ElidePath(std::u16string_view text, std::int32_t width) const {
    const bool names =
        mode_ == ElisionMode::PathWithFolderNames || mode_ == ElisionMode::PathWithFolderNamesWithoutTrailingSeparator;
    const bool trim = mode_ == ElisionMode::PathWithoutTrailingSeparator ||
                      mode_ == ElisionMode::PathWithFolderNamesWithoutTrailingSeparator;
    // Folder names are replaced and the trailing separator is dropped before the width is checked,
    // so both happen even to a path that fits.
    std::u16string display = names ? ShortenKnownFolder(text) : std::u16string(text);
    if (trim && !display.empty() && IsSeparator(display.back())) display.pop_back();
    if (Width(display) <= width) return display;
    if (width < Width(marker_)) return CutStart(display, width);
    std::size_t f = FindSeparator(display, 0);
    std::size_t l = FindSeparatorBefore(display, display.size());
    // With no separator, or just one, there is no middle folder to drop.
    if (f == std::u16string::npos || f == l) return CutStart(display, width);
    // A trailing separator would leave an empty last part, so the tail starts at the separator
    // before it. In "C:\dir\" that is also the first one, and the path is cut at its start
    // instead.
    if (l + 1 == display.size()) {
        l = FindSeparatorBefore(display, l);
        if (l == f) return CutStart(display, width);
    }
    auto candidate = [&] { return display.substr(0, f + 1) + marker_ + display.substr(l); };
    std::u16string best = candidate();
    if (Width(best) > width) return CutStart(display, width);
    if (Width(best) >= width - kPathSlack) return best;
    // Gives folders back in turn, first at the tail, then at the head, while the result fits. With
    // "..." as marker, "C:\a\b\c\d.txt" goes from "C:\...\d.txt" to "C:\...\c\d.txt" and then
    // "C:\a\...\c\d.txt".
    for (bool tail = true;; tail = !tail) {
        if (tail)
            l = FindSeparatorBefore(display, l);
        else
            f = FindSeparator(display, f + 1);
        // Must come before candidate(), which cannot take npos. Once the two ends meet, nothing is
        // left for the marker to replace.
        if (l == std::u16string::npos || f == std::u16string::npos || f >= l) return best;
        std::u16string next = candidate();
        const std::int32_t w = Width(next);
        if (w > width) return best;
        best = std::move(next);
        if (w >= width - kPathSlack) return best;
    }
}

} // namespace MV::MGL::DETAIL
