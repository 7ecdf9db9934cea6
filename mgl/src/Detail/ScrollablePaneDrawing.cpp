/*
 * Paints the visible bars of a pane from the laid-out part rectangles, the part items and the
 * current press state, changing none of them. DrawScrollBars is the entry: it skips what lies
 * outside the repaint region and hands each bar, button pair and corner to a virtual method that a
 * subclass can replace. Parts of the colour kind are drawn here with fills and lines, while other
 * kinds draw themselves.
 */
#include "mgl/src/Detail/ScrollablePane.h"

#include <algorithm>

namespace MV::MGL::DETAIL {

namespace {

constexpr std::uint32_t kColourKind = static_cast<std::uint32_t>(PanelKind::Colour);

// The empty test comes first, so a part that was given no area is never drawn.
bool Meets(const GP::Region& region, const GP::Rect& r) {
    return !r.IsEmpty() && region.TestRect(r) != GP::RegionTest::Outside;
}

} // namespace

// Leaves the four corner pixels untouched. For a 12 by 12 rectangle at 0,0 the top line covers x 1
// to 10, and the last row and column are 11 because right and bottom are exclusive.
void ScrollablePane::DrawCutOutline(UIA::Picture& picture, const GP::Rect& r, std::uint32_t colour) {
    picture.DrawHorizontalLine(r.left + 1, r.top, r.Width() - 2, colour);
    picture.DrawHorizontalLine(r.left + 1, r.bottom - 1, r.Width() - 2, colour);
    picture.DrawVerticalLine(r.left, r.top + 1, r.Height() - 2, colour);
    picture.DrawVerticalLine(r.right - 1, r.top + 1, r.Height() - 2, colour);
}

void ScrollablePane::DrawBar(UIA::Picture& picture, bool vertical) {
    const PanePart trackPart = vertical ? PanePart::VerticalTrack : PanePart::HorizontalTrack;
    const PanePart thumbPart = vertical ? PanePart::VerticalThumb : PanePart::HorizontalThumb;
    const GP::Rect& track = rects_[Index(trackPart)];
    const GP::Rect& thumb = rects_[Index(thumbPart)];
    const PanelItem& thumbItem = items_[Index(thumbPart)];
    items_[Index(trackPart)].Draw(picture, track, 0, track);
    if (thumbItem.GetKind() != kColourKind) {
        thumbItem.Draw(picture, thumb, 0, thumb);
        return;
    }
    // A colour thumb also lends its colour to the track's outline. The fill comes second so that
    // the thumb lies over the outline where they touch.
    DrawCutOutline(picture, track, thumbItem.GetColour());
    picture.FillRectangle(thumb, thumbItem.GetColour());
}

void ScrollablePane::DrawButtons(UIA::Picture& picture, bool vertical) {
    const bool plusMinus = buttonMode_ == PaneButtons::PlusMinus;
    // In plus/minus mode both button pairs take their background from the horizontal track, so the
    // vertical track's colour has no effect on them.
    const PanelItem& track =
        items_[Index(plusMinus || !vertical ? PanePart::HorizontalTrack : PanePart::VerticalTrack)];
    struct Button {
        PanePart part;
        PanePress scroll;
        PanePress hook;
        bool plus;
    };
    const Button buttons[2] = {
        vertical ? Button{PanePart::UpButton, PanePress::UpButton, PanePress::UpHook, true}
                 : Button{PanePart::LeftButton, PanePress::LeftButton, PanePress::LeftHook, true},
        vertical ? Button{PanePart::DownButton, PanePress::DownButton, PanePress::DownHook, false}
                 : Button{PanePart::RightButton, PanePress::RightButton, PanePress::RightHook, false},
    };
    for (const Button& b : buttons) {
        const GP::Rect& r = rects_[Index(b.part)];
        const PanelItem& item = items_[Index(b.part)];
        const bool pressed = press_ == (buttonMode_ == PaneButtons::Scroll ? b.scroll : b.hook);
        if (item.GetKind() != kColourKind) {
            item.Draw(picture, r, pressed ? 1 : 0, r);
            continue;
        }
        const bool hasFill = track.GetKind() == kColourKind;
        std::uint32_t fill = track.GetColour();
        std::uint32_t ink = item.GetColour();
        // With a colour track, a press swaps background and ink. Without one, an idle button gets
        // no fill, and a pressed one is filled with its own ink and outlined in the track item's
        // colour.
        if (pressed && hasFill) std::swap(fill, ink);
        if (hasFill || pressed) picture.FillRectangle(r, pressed && !hasFill ? ink : fill);
        DrawCutOutline(picture, r, pressed && !hasFill ? fill : ink);
        if (!plusMinus) continue;
        // The mark is two pixels thick and inset by three: a 12 by 12 button at 0,0 gets rows 5
        // and 6 from x 3 to 8, and a plus adds columns 5 and 6.
        const std::int32_t midY = r.top + r.Height() / 2;
        const std::int32_t midX = r.left + r.Width() / 2;
        const std::uint32_t mark = pressed && !hasFill ? fill : ink;
        picture.DrawHorizontalLine(r.left + 3, midY - 1, r.Width() - 6, mark);
        picture.DrawHorizontalLine(r.left + 3, midY, r.Width() - 6, mark);
        if (b.plus) {
            picture.DrawVerticalLine(midX - 1, r.top + 3, r.Height() - 6, mark);
            picture.DrawVerticalLine(midX, r.top + 3, r.Height() - 6, mark);
        }
    }
}

void ScrollablePane::DrawCorner(UIA::Picture& picture) {
    const GP::Rect& r = rects_[Index(PanePart::Corner)];
    items_[Index(PanePart::Corner)].Draw(picture, r, 0, r);
}

void ScrollablePane::DrawScrollBars(UIA::Picture& picture, const GP::Region& region) {
    auto bar = [&](bool vertical) {
        if (Meets(region, rects_[Index(vertical ? PanePart::VerticalTrack : PanePart::HorizontalTrack)]))
            DrawBar(picture, vertical);
        if (ButtonsOn() && (Meets(region, rects_[Index(vertical ? PanePart::UpButton : PanePart::LeftButton)]) ||
                            Meets(region, rects_[Index(vertical ? PanePart::DownButton : PanePart::RightButton)])))
            DrawButtons(picture, vertical);
    };
    if (verticalShown_) bar(true);
    if (horizontalShown_) bar(false);
    // Corner mode 2 shows the corner with a single bar too; otherwise it takes both.
    const bool cornerShown =
        (verticalShown_ && horizontalShown_) || (cornerMode_ == 2 && (verticalShown_ || horizontalShown_));
    if (cornerShown && Meets(region, rects_[Index(PanePart::Corner)])) DrawCorner(picture);
}

} // namespace MV::MGL::DETAIL
