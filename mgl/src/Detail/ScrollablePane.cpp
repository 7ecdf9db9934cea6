/*
 * Lays out and stores the look of a pane that scrolls content with up to two bars, their buttons
 * and a corner. Most setters change one field and then run Layout, which decides the bars, places
 * the view, the tracks and the buttons, pulls the scroll position back in range and ends in
 * UpdateThumbs. Sizes live in the part rectangles themselves, so bar thickness, whether set as a
 * number or taken from a picture, reaches Layout through the track rectangles. Scroll positions
 * run from 0 down to view minus content. A single library template supplies defaults, and loading
 * a record or copying those defaults changes fields without laying out, so a Layout has to follow.
 */
#include "mgl/src/Detail/ScrollablePane.h"

#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/LibraryVersions.h"
#include "mgl/src/Framework/ResourceManager.h"

#include "uia/events/Events.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace MV::MGL::DETAIL {

namespace {

constexpr std::uint32_t kColourKind = static_cast<std::uint32_t>(PanelKind::Colour);
constexpr std::uint32_t kNoneKind = static_cast<std::uint32_t>(PanelKind::None);

// The library-wide look; it owns no content and never draws.
class TemplatePane final : public ScrollablePane {
public:
    TemplatePane()
        : ScrollablePane(kNoBounds) {}
    void SetCapture() override {}
    [[nodiscard]] bool HasCapture() const override { return false; }
    void ReleaseCapture() override {}
    void StartTimer(std::int32_t, std::int32_t) override {}
    void StopTimer(std::int32_t) override {}
    // Setters called on the template still run Layout, which asks for this size.
    void GetContentSize(std::int32_t& width, std::int32_t& height) override { width = height = 0; }
    void Redraw() override {}

private:
    static constexpr GP::Rect kNoBounds{};
};

// Null until a template is installed; ApplyLibraryDefaults then does nothing.
std::unique_ptr<TemplatePane> gTemplate;

} // namespace

// Converts with the fraction dropped and out-of-range values held at the int32 limits, because a
// plain cast of such a value is undefined. NaN is the one value unequal to itself and gives 0.
std::int32_t ScrollablePane::TruncToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

// Sets the items directly instead of through the SetPart methods: those run Layout and Redraw,
// whose virtual calls would not reach the derived class while its base is still being built.
ScrollablePane::ScrollablePane(const GP::Rect& bounds)
    : bounds_(bounds) {
    for (PanePart p : {PanePart::HorizontalThumb, PanePart::VerticalThumb, PanePart::LeftButton, PanePart::RightButton,
                       PanePart::UpButton, PanePart::DownButton}) {
        items_[Index(p)].SetKind(kColourKind);
        items_[Index(p)].SetColour(kDefaultPartColour);
    }
    // The colour is set although kind None does not paint it, so switching a track to the colour
    // kind is enough to show it.
    for (PanePart p : {PanePart::HorizontalTrack, PanePart::VerticalTrack}) {
        items_[Index(p)].SetKind(kNoneKind);
        items_[Index(p)].SetColour(kDefaultTrackColour);
    }
    items_[Index(PanePart::Corner)].SetKind(kColourKind);
    items_[Index(PanePart::Corner)].SetColour(kDefaultTrackColour);
    SetScrollBarThickness(kDefaultThickness);
}

// Installing again replaces the template with a fresh one holding the built-in defaults, so a
// pointer from GetLibraryTemplate must not be kept across this call.
void ScrollablePane::InstallLibraryTemplate(bool on) {
    if (on)
        gTemplate = std::make_unique<TemplatePane>();
    else
        gTemplate.reset();
}

ScrollablePane* ScrollablePane::GetLibraryTemplate() {
    return gTemplate.get();
}

bool ScrollablePane::SetItemPicture(PanelItem& item, std::uint32_t id) {
    return item.SetPictureId(id);
}

// Shared path of the single-value setters. An unchanged value costs no layout; checkNegative drops
// negative distances, while the mode setters pass false because their values are not lengths.
void ScrollablePane::SetAndLayout(std::int32_t& field, std::int32_t v, bool checkNegative) {
    if ((checkNegative && v < 0) || field == v) return;
    field = v;
    Layout();
    Redraw();
}

void ScrollablePane::SetScrollBarThickness(std::int32_t t) {
    if (t < 0) return;
    // A negative width or height means that side stays as it is. Thumbs and tracks thus get only
    // their thickness, and their length is left to Layout and FitThumb, while buttons and the
    // corner become t by t squares.
    auto size = [&](PanePart p, std::int32_t w, std::int32_t h) {
        GP::Rect& r = rects_[Index(p)];
        if (w >= 0) r.right = r.left + w;
        if (h >= 0) r.bottom = r.top + h;
    };
    size(PanePart::HorizontalThumb, -1, t);
    size(PanePart::HorizontalTrack, -1, t);
    size(PanePart::VerticalThumb, t, -1);
    size(PanePart::VerticalTrack, t, -1);
    for (PanePart p :
         {PanePart::LeftButton, PanePart::RightButton, PanePart::UpButton, PanePart::DownButton, PanePart::Corner})
        size(p, t, t);
}

void ScrollablePane::SetScrollBarThicknessAndLayout(std::int32_t t) {
    if (t < 0 || t == GetThickness()) return;
    SetScrollBarThickness(t);
    Layout();
    Redraw();
}

// Changes colours without a redraw, unlike SetPartColour; the caller has to ask for one.
void ScrollablePane::SetPartColours(std::uint32_t argb) {
    for (PanePart p : {PanePart::HorizontalThumb, PanePart::VerticalThumb, PanePart::LeftButton, PanePart::RightButton,
                       PanePart::UpButton, PanePart::DownButton})
        items_[Index(p)].SetColour(argb);
}

void ScrollablePane::SetTrackColours(std::uint32_t argb) {
    items_[Index(PanePart::HorizontalTrack)].SetColour(argb);
    items_[Index(PanePart::VerticalTrack)].SetColour(argb);
}

// Returning early on an unchanged value matters beyond speed: Layout asks the derived class for
// its content size, possibly more than once.
void ScrollablePane::SetPartKind(PanePart part, std::uint32_t kind) {
    if (!items_[Index(part)].SetKind(kind)) return;
    Layout();
    Redraw();
}

void ScrollablePane::SetPartPicture(PanePart part, std::uint32_t id) {
    if (!SetItemPicture(items_[Index(part)], id)) return;
    Layout();
    Redraw();
}

void ScrollablePane::SetPartColour(PanePart part, std::uint32_t argb) {
    if (!items_[Index(part)].SetColour(argb)) return;
    Layout();
    Redraw();
}

void ScrollablePane::SetScrollBarLayout(std::int32_t mode) {
    SetAndLayout(buttonMode_, mode, false);
}
void ScrollablePane::SetVerticalScrollBarMode(std::int32_t mode) {
    SetAndLayout(verticalBarMode_, mode, false);
}
void ScrollablePane::SetHorizontalScrollBarMode(std::int32_t mode) {
    SetAndLayout(horizontalBarMode_, mode, false);
}
void ScrollablePane::SetCornerMode(std::int32_t mode) {
    SetAndLayout(cornerMode_, mode, false);
}
// No layout here, since Layout does not depend on the wheel mode.
void ScrollablePane::SetWheelMode(std::int32_t mode) {
    wheelMode_ = mode;
}
void ScrollablePane::SetBarPaddingLeft(std::int32_t v) {
    SetAndLayout(barPadLeft_, v, true);
}
void ScrollablePane::SetBarPaddingTop(std::int32_t v) {
    SetAndLayout(barPadTop_, v, true);
}
void ScrollablePane::SetBarPaddingRight(std::int32_t v) {
    SetAndLayout(barPadRight_, v, true);
}
void ScrollablePane::SetBarPaddingBottom(std::int32_t v) {
    SetAndLayout(barPadBottom_, v, true);
}
// Sets the four sides together so that the pane is laid out once instead of four times.
void ScrollablePane::SetBarPadding(std::int32_t v) {
    if (v < 0 || (barPadLeft_ == v && barPadTop_ == v && barPadRight_ == v && barPadBottom_ == v)) return;
    barPadLeft_ = barPadTop_ = barPadRight_ = barPadBottom_ = v;
    Layout();
    Redraw();
}
void ScrollablePane::SetButtonGap(std::int32_t v) {
    SetAndLayout(buttonGap_, v, true);
}
void ScrollablePane::SetMarginLeft(std::int32_t v) {
    SetAndLayout(marginLeft_, v, true);
}
void ScrollablePane::SetMarginTop(std::int32_t v) {
    SetAndLayout(marginTop_, v, true);
}
void ScrollablePane::SetMarginRight(std::int32_t v) {
    SetAndLayout(marginRight_, v, true);
}
void ScrollablePane::SetMarginBottom(std::int32_t v) {
    SetAndLayout(marginBottom_, v, true);
}
void ScrollablePane::SetMargins(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    marginLeft_ = left;
    marginTop_ = top;
    marginRight_ = right;
    marginBottom_ = bottom;
    Layout();
    Redraw();
}
void ScrollablePane::SetContentInsetLeft(std::int32_t v) {
    SetAndLayout(insetLeft_, v, true);
}
void ScrollablePane::SetContentInsetTop(std::int32_t v) {
    SetAndLayout(insetTop_, v, true);
}
void ScrollablePane::SetContentInsetRight(std::int32_t v) {
    SetAndLayout(insetRight_, v, true);
}
void ScrollablePane::SetContentInsetBottom(std::int32_t v) {
    SetAndLayout(insetBottom_, v, true);
}
void ScrollablePane::SetContentInsets(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    insetLeft_ = left;
    insetTop_ = top;
    insetRight_ = right;
    insetBottom_ = bottom;
    Layout();
    Redraw();
}

// The insets only shape the thumbs inside their tracks, so refitting the thumbs is enough and bars
// and view stay put.
void ScrollablePane::SetThumbInset(std::int32_t along, std::int32_t across) {
    if (along == thumbInsetAlong_ && across == thumbInsetAcross_) return;
    thumbInsetAlong_ = along;
    thumbInsetAcross_ = across;
    UpdateThumbs();
    Redraw();
}

// The visible share of the content along each axis: a view 200 wide over content 800 wide gives
// 0.25. Content that fits, or is empty, gives 1, which also keeps a zero content size out of the
// division.
void ScrollablePane::GetViewRatios(float& horizontal, float& vertical) {
    std::int32_t cw = 0, ch = 0;
    GetContentSize(cw, ch);
    const std::int32_t vw = viewRect_.Width();
    const std::int32_t vh = viewRect_.Height();
    horizontal = cw > vw ? static_cast<float>(vw) / static_cast<float>(cw) : 1.0f;
    vertical = ch > vh ? static_cast<float>(vh) / static_cast<float>(ch) : 1.0f;
}

// Resolves the part pictures and lets them set the part sizes. Without a resource manager the
// sizes are still refreshed from whatever is already resolved. FitToPicture has to run before
// Layout, because Layout takes the bar thickness from the track rectangles. No redraw is
// requested.
void ScrollablePane::AcquirePictures(ResourceManager* resources) {
    if (resources != nullptr)
        for (PanelItem& item : items_)
            item.AcquirePicture(*resources);
    GP::Rect& corner = rects_[Index(PanePart::Corner)];
    corner.right = corner.left + rects_[Index(PanePart::VerticalTrack)].Width();
    corner.bottom = corner.top + rects_[Index(PanePart::HorizontalTrack)].Height();
    for (std::size_t i = 0; i < kPanePartCount; ++i)
        items_[i].FitToPicture(rects_[i]);
    // A thumb never gets shorter than its picture's fixed ends.
    const UIA::Picture* v = items_[Index(PanePart::VerticalThumb)].GetPicture();
    const UIA::Picture* h = items_[Index(PanePart::HorizontalThumb)].GetPicture();
    // With fixed ends of 20 and 25 the thumb is kept at 45 or more, unless kMinThumbLength is
    // larger.
    minThumbHeight_ =
        v != nullptr ? std::max(kMinThumbLength, v->GetFixedTop() + v->GetFixedBottom()) : kMinThumbLength;
    minThumbWidth_ = h != nullptr ? std::max(kMinThumbLength, h->GetFixedLeft() + h->GetFixedRight()) : kMinThumbLength;
    Layout();
}

// Ids, kinds and colours stay, so AcquirePictures can resolve the same pictures again. The margins
// do not survive and need setting anew, and nothing is laid out here.
void ScrollablePane::ReleasePictures() {
    for (PanelItem& item : items_)
        item.ReleasePicture();
    marginLeft_ = marginTop_ = marginRight_ = marginBottom_ = 0;
}

// Copies the look only; bounds and scroll position remain the pane's own. The template itself is
// skipped. Layout is left to the caller, for instance through AcquirePictures.
void ScrollablePane::ApplyLibraryDefaults() {
    const ScrollablePane* t = gTemplate.get();
    if (t == nullptr || t == this) return;
    buttonGap_ = t->buttonGap_;
    buttonMode_ = t->buttonMode_;
    verticalBarMode_ = t->verticalBarMode_;
    horizontalBarMode_ = t->horizontalBarMode_;
    cornerMode_ = t->cornerMode_;
    buttonLayout_ = t->buttonLayout_;
    wheelMode_ = t->wheelMode_;
    thumbFineFactorX_ = t->thumbFineFactorX_;
    thumbFineFactorY_ = t->thumbFineFactorY_;
    for (std::size_t i = 0; i < kPanePartCount; ++i) {
        // Releasing first makes the item forget its manager, so the new id is just stored and no
        // picture is fetched until AcquirePictures.
        items_[i].ReleasePicture();
        (void)items_[i].SetPictureId(t->items_[i].GetPictureId());
        items_[i].SetKind(t->items_[i].GetKind());
        items_[i].SetColour(t->items_[i].GetColour());
    }
    barPadLeft_ = t->barPadLeft_;
    barPadTop_ = t->barPadTop_;
    barPadRight_ = t->barPadRight_;
    barPadBottom_ = t->barPadBottom_;
    SetScrollBarThickness(t->GetThickness());
    // Runs after the loop, so thumbs and buttons end up in the template's vertical thumb colour,
    // while tracks and corner keep the colours copied above.
    SetPartColours(t->items_[Index(PanePart::VerticalThumb)].GetColour());
    thumbInsetAlong_ = t->thumbInsetAlong_;
    thumbInsetAcross_ = t->thumbInsetAcross_;
    marginLeft_ = t->marginLeft_;
    marginTop_ = t->marginTop_;
    marginRight_ = t->marginRight_;
    marginBottom_ = t->marginBottom_;
    insetLeft_ = t->insetLeft_;
    insetTop_ = t->insetTop_;
    insetRight_ = t->insetRight_;
    insetBottom_ = t->insetBottom_;
}

// The plus/minus mode overrides the stored layout and puts both buttons at the end; otherwise
// Default stands for one at each end.
std::int32_t ScrollablePane::EffectiveButtonLayout() const {
    if (buttonMode_ == PaneButtons::PlusMinus) return PaneButtonLayout::BothAtEnd;
    return buttonLayout_ == PaneButtonLayout::Default ? PaneButtonLayout::OneAtEachEnd : buttonLayout_;
}

// Places the two buttons of a bar and cuts the track down to what they leave. It expects the full
// track as Layout has just set it; running it twice on one track would cut twice.
void ScrollablePane::LayoutButtons(bool vertical) {
    GP::Rect& track = rects_[Index(vertical ? PanePart::VerticalTrack : PanePart::HorizontalTrack)];
    GP::Rect& first = rects_[Index(vertical ? PanePart::UpButton : PanePart::LeftButton)];
    GP::Rect& second = rects_[Index(vertical ? PanePart::DownButton : PanePart::RightButton)];
    // Works along one axis: `start` and `end` of the track, `place` puts a button at a position along it.
    auto length = [&](const GP::Rect& r) { return vertical ? r.Height() : r.Width(); };
    auto place = [&](GP::Rect& r, std::int32_t at) {
        const std::int32_t w = r.Width(), h = r.Height();
        if (vertical)
            r = {track.left, at, track.left + w, at + h};
        else
            r = {at, track.top, at + w, track.top + h};
    };
    std::int32_t start = vertical ? track.top : track.left;
    std::int32_t end = vertical ? track.bottom : track.right;
    // For a track from 0 to 200, buttons 16 long and a gap of 2: both at the start sit at 0 and 18
    // and leave 36 to 200; both at the end sit at 166 and 184 and leave 0 to 164; one at each end
    // leaves 18 to 182.
    switch (EffectiveButtonLayout()) {
    case PaneButtonLayout::BothAtStart:
        place(first, start);
        place(second, start + length(first) + buttonGap_);
        start += length(first) + length(second) + 2 * buttonGap_;
        break;
    case PaneButtonLayout::BothAtEnd:
        place(second, end - length(second));
        place(first, end - length(second) - buttonGap_ - length(first));
        end -= length(first) + length(second) + 2 * buttonGap_;
        break;
    default:
        place(first, start);
        place(second, end - length(second));
        start += length(first) + buttonGap_;
        end -= length(second) + buttonGap_;
        break;
    }
    if (vertical) {
        track.top = start;
        // Buttons longer than the track would put the end before the start; the track then gets
        // length 0, not a negative one.
        track.bottom = std::max(start, end);
    } else {
        track.left = start;
        track.right = std::max(start, end);
    }
}

// Here lv and lh are the lengths of the vertical and horizontal track, d and e the height and
// width of the view. Bar padding shortens the tracks, content insets shrink the view, and the
// margins take from both.
void ScrollablePane::Layout() {
    const GP::Rect& r = bounds_;
    std::int32_t lv = r.Height() - barPadBottom_ - barPadTop_ - marginTop_ - marginBottom_;
    std::int32_t lh = r.Width() - barPadRight_ - barPadLeft_ - marginLeft_ - marginRight_;
    std::int32_t d = r.Height() - insetBottom_ - insetTop_ - marginTop_ - marginBottom_;
    std::int32_t e = r.Width() - insetRight_ - insetLeft_ - marginLeft_ - marginRight_;
    std::int32_t cw = 0, ch = 0;
    GetContentSize(cw, ch);
    const std::int32_t tv = rects_[Index(PanePart::VerticalTrack)].Width();
    const std::int32_t th = rects_[Index(PanePart::HorizontalTrack)].Height();

    auto wants = [](std::int32_t mode, std::int32_t view, std::int32_t content) {
        return mode == PaneBar::Always || (mode == PaneBar::WhenNeeded && view < content);
    };
    // The vertical bar first; the horizontal one is decided on what the vertical left, and a horizontal bar can
    // in turn make the content too tall for the view.
    verticalShown_ = wants(verticalBarMode_, d, ch);
    if (verticalShown_) {
        lh -= tv;
        e -= tv;
    }
    horizontalShown_ = wants(horizontalBarMode_, e, cw);
    if (horizontalShown_) {
        lv -= th;
        d -= th;
    }
    // Example with bars 10 thick, a view of 100 by 100 and content 150 wide, 95 high: the height
    // fits at first, the horizontal bar cuts the view to 90, and now 90 < 95 brings the vertical
    // bar, which narrows the view to 90 as well.
    if (verticalBarMode_ != PaneBar::Never && horizontalShown_ && !verticalShown_) {
        verticalShown_ = wants(verticalBarMode_, d, ch);
        if (verticalShown_) {
            lh -= tv;
            e -= tv;
        }
    }
    // In this mode a lone bar stops short of the corner, as if the other bar were there; otherwise
    // it runs the full length. With both bars shown the lengths have already been reduced.
    if (cornerMode_ == 2 && verticalShown_ != horizontalShown_) {
        if (verticalShown_)
            lv -= th;
        else
            lh -= tv;
    }
    // A pane smaller than its margins, insets and bars gets an empty view instead of a negative
    // one.
    e = std::max(e, 0);
    d = std::max(d, 0);
    viewRect_.left = r.left + marginLeft_ + insetLeft_;
    viewRect_.top = r.top + marginTop_ + insetTop_;
    viewRect_.right = viewRect_.left + e;
    viewRect_.bottom = viewRect_.top + d;

    GP::Rect& vt = rects_[Index(PanePart::VerticalTrack)];
    // The track hugs the right margin; bar padding shortens it at top and bottom but does not move
    // it sideways. The horizontal track follows the same rule at the bottom.
    vt.right = r.right - marginRight_;
    vt.left = vt.right - tv;
    vt.top = r.top + marginTop_ + barPadTop_;
    vt.bottom = vt.top + std::max(lv, 0);
    GP::Rect& ht = rects_[Index(PanePart::HorizontalTrack)];
    ht.bottom = r.bottom - marginBottom_;
    ht.top = ht.bottom - th;
    ht.left = r.left + marginLeft_ + barPadLeft_;
    ht.right = ht.left + std::max(lh, 0);
    rects_[Index(PanePart::Corner)] = {vt.left, ht.top, vt.right, ht.bottom};

    if (ButtonsOn()) {
        // Works on the tracks rebuilt just above, so the cuts for the buttons do not add up over
        // repeated layouts.
        if (verticalShown_) LayoutButtons(true);
        if (horizontalShown_) LayoutButtons(false);
    }
    // Asked again now that viewRect_ is set, since a derived class may size its content by the
    // view.
    if (verticalShown_ || horizontalShown_) GetContentSize(cw, ch);
    // Keeps the far edge of the content from being pulled inside the view after a resize: view 100
    // and content 300 allow no less than -200, so -250 becomes -200. Content that fits goes back
    // to 0.
    if (scrollX_ < e - cw) scrollX_ = cw > e ? e - cw : 0;
    if (scrollY_ < d - ch) scrollY_ = ch > d ? d - ch : 0;
    UpdateThumbs();
}

// Sizes and places a thumb from the view length v and content length c along its axis. With a
// track of 200, v 100, c 400 and a small minimum, the thumb is 50 long; scrolled to -150 of -300
// it starts 75 along the track, and at -300 it ends flush with it.
void ScrollablePane::FitThumb(bool vertical, std::int32_t v, std::int32_t c) {
    const GP::Rect& track = rects_[Index(vertical ? PanePart::VerticalTrack : PanePart::HorizontalTrack)];
    GP::Rect& thumb = rects_[Index(vertical ? PanePart::VerticalThumb : PanePart::HorizontalThumb)];
    thumb = track;
    if (vertical) {
        thumb.top += thumbInsetAlong_;
        thumb.bottom -= thumbInsetAlong_;
        thumb.left += thumbInsetAcross_;
        thumb.right -= thumbInsetAcross_;
    } else {
        thumb.left += thumbInsetAlong_;
        thumb.right -= thumbInsetAlong_;
        thumb.top += thumbInsetAcross_;
        thumb.bottom -= thumbInsetAcross_;
    }
    // With no view length there is no ratio to show, and the thumb keeps filling the inset track.
    if (v <= 0) return;
    const std::int32_t start = vertical ? thumb.top : thumb.left;
    const std::int32_t t = vertical ? thumb.Height() : thumb.Width();
    const std::int32_t minimum = vertical ? minThumbHeight_ : minThumbWidth_;
    const std::int32_t raw =
        c > 0 ? TruncToInt(static_cast<double>(v) / static_cast<double>(c) * static_cast<double>(t)) : t;
    // A track too short for the minimum gives a thumb of length 0 instead of one that sticks out.
    // The outer min handles content shorter than the view, where raw exceeds the track.
    const std::int32_t length = t < minimum ? 0 : std::min(std::max(raw, minimum), t);
    // Widened to 64 bits because the scroll distance times the free track length can exceed 32
    // bits on long content.
    const std::int64_t scroll = vertical ? scrollY_ : scrollX_;
    // The test v < c also keeps the divisor above zero.
    const std::int32_t offset =
        v < c ? static_cast<std::int32_t>(-scroll * (t - length) / (static_cast<std::int64_t>(c) - v)) : 0;
    if (vertical) {
        thumb.top = start + offset;
        thumb.bottom = thumb.top + length;
    } else {
        thumb.left = start + offset;
        thumb.right = thumb.left + length;
    }
}

// The thumb of a hidden bar is not refitted and keeps its last rectangle, so check that the bar is
// shown before using it.
void ScrollablePane::UpdateThumbs() {
    std::int32_t cw = 0, ch = 0;
    GetContentSize(cw, ch);
    if (verticalShown_) FitThumb(true, viewRect_.Height(), ch);
    if (horizontalShown_) FitThumb(false, viewRect_.Width(), cw);
}

// Unless exact is set, the position is held between view minus content and 0: view 100 over
// content 300 allows -200 to 0, and content that fits is pinned to 0. The comparison before each
// clamp also guarantees that its lower bound is below its upper one. With exact the caller answers
// for the range.
void ScrollablePane::ScrollTo(std::int32_t x, std::int32_t y, bool exact) {
    if (!exact) {
        std::int32_t cw = 0, ch = 0;
        GetContentSize(cw, ch);
        const std::int32_t vw = viewRect_.Width(), vh = viewRect_.Height();
        x = cw > vw ? std::clamp(x, vw - cw, 0) : 0;
        y = ch > vh ? std::clamp(y, vh - ch, 0) : 0;
    }
    if (x == scrollX_ && y == scrollY_) return;
    scrollX_ = x;
    scrollY_ = y;
    UpdateThumbs();
    Redraw();
}

// One field list serves both directions, so its order is the stored format: moving or adding an
// entry changes the record and calls for a new kRecordVersion. The wheel mode, the button layout
// and the fine thumb factors are not part of it.
template <class Io>
void ScrollablePane::DescribeSettings(Io& io) {
    for (PanelItem& item : items_)
        item.Describe(io);
    std::int32_t thickness = GetThickness();
    io.Int32(thickness);
    // Thickness lives in the part rectangles, so a value read has to be applied to them; a
    // negative one is ignored.
    if constexpr (Io::kReading) SetScrollBarThickness(thickness);
    for (std::int32_t* f :
         {&buttonGap_, &thumbInsetAlong_, &thumbInsetAcross_, &barPadLeft_, &barPadTop_, &barPadRight_, &barPadBottom_,
          &marginLeft_, &marginTop_, &marginRight_, &marginBottom_, &insetLeft_, &insetTop_, &insetRight_,
          &insetBottom_, &buttonMode_, &verticalBarMode_, &horizontalBarMode_, &cornerMode_})
        io.Int32(*f);
}

// Accepts exactly one version, and returns false with the pane untouched when the version differs
// or the stream fails. After a success the caller still has to lay out and redraw.
bool ScrollablePane::ReadFromStream(GP::Stream& stream) {
    RecordReader io(stream);
    std::int32_t version = 0;
    io.Int32(version);
    if (!io.Good() || version != kRecordVersion) return false;
    // Read aside, so that a damaged record leaves the look as it was.
    TemplatePane read;
    read.DescribeSettings(io);
    if (!io.Good()) return false;
    // Items are not released first here, unlike in ApplyLibraryDefaults: one that is already
    // resolved fetches its new picture from the same manager at once.
    for (std::size_t i = 0; i < kPanePartCount; ++i) {
        (void)items_[i].SetPictureId(read.items_[i].GetPictureId());
        items_[i].SetKind(read.items_[i].GetKind());
        items_[i].SetColour(read.items_[i].GetColour());
    }
    SetScrollBarThickness(read.GetThickness());
    buttonGap_ = read.buttonGap_;
    thumbInsetAlong_ = read.thumbInsetAlong_;
    thumbInsetAcross_ = read.thumbInsetAcross_;
    barPadLeft_ = read.barPadLeft_;
    barPadTop_ = read.barPadTop_;
    barPadRight_ = read.barPadRight_;
    barPadBottom_ = read.barPadBottom_;
    marginLeft_ = read.marginLeft_;
    marginTop_ = read.marginTop_;
    marginRight_ = read.marginRight_;
    marginBottom_ = read.marginBottom_;
    insetLeft_ = read.insetLeft_;
    insetTop_ = read.insetTop_;
    insetRight_ = read.insetRight_;
    insetBottom_ = read.insetBottom_;
    buttonMode_ = read.buttonMode_;
    verticalBarMode_ = read.verticalBarMode_;
    horizontalBarMode_ = read.horizontalBarMode_;
    cornerMode_ = read.cornerMode_;
    return true;
}

// When the target is a 3.0 library, false means that nothing was written, not even the version;
// otherwise it reports a failed stream.
bool ScrollablePane::WriteToStream(GP::Stream& stream) {
    // The 3.0 libraries store no pane record.
    if (IsLibrary3_0(GetTargetLibraryVersion())) return false;
    RecordWriter io(stream);
    std::int32_t version = kRecordVersion;
    io.Int32(version);
    DescribeSettings(io);
    return io.Good();
}

} // namespace MV::MGL::DETAIL
