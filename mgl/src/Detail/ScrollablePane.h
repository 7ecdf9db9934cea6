#pragma once
// The scrolling machinery mixed into anything that shows more content than fits: a view rectangle inside the
// owner's bounds, a scroll offset, and nine drawable parts (two tracks with their thumbs, four buttons and a
// corner). It decides which bars show, lays the parts out, draws them and turns presses, drags, wheel steps and
// auto-repeat ticks into scroll offsets. The owner answers for content size, capture, timers and repainting.
// ScrollablePaneInput.cpp holds the presses, drags, paging and the wheel; ScrollablePaneDrawing.cpp the drawing.

#include "mgl/src/Detail/PanelItem.h"

#include "uia/picture/Picture.h"

#include "gp/geometry/Rect.h"
#include "gp/geometry/Region.h"

#include <array>
#include <cstdint>

namespace MV::MGL {
class ResourceManager;
}

namespace MV::MGL::DETAIL {

enum class PanePart : std::size_t {
    HorizontalThumb = 0,
    HorizontalTrack,
    VerticalThumb,
    VerticalTrack,
    LeftButton,
    RightButton,
    UpButton,
    DownButton,
    Corner,
};
constexpr std::size_t kPanePartCount = 9;

enum class PanePress : std::int32_t {
    None = 0,
    HorizontalThumb = 1,
    VerticalThumb = 2,
    LeftButton = 3,
    RightButton = 4,
    UpButton = 5,
    DownButton = 6,
    PageLeft = 7,
    PageRight = 8,
    PageUp = 9,
    PageDown = 10,
    LeftHook = 11,
    RightHook = 12,
    UpHook = 13,
    DownHook = 14,
};

namespace PaneButtons {
constexpr std::int32_t None = 0;
constexpr std::int32_t Scroll = 1;
constexpr std::int32_t PlusMinus = 2;
} // namespace PaneButtons

namespace PaneBar {
constexpr std::int32_t Never = 0;
constexpr std::int32_t WhenNeeded = 1;
constexpr std::int32_t Always = 2;
} // namespace PaneBar

namespace PaneButtonLayout {
constexpr std::int32_t Default = 0;
constexpr std::int32_t BothAtStart = 1;
constexpr std::int32_t BothAtEnd = 2;
constexpr std::int32_t OneAtEachEnd = 3;
} // namespace PaneButtonLayout

class ScrollablePane {
public:
    static constexpr std::int32_t kRecordVersion = 1;
    static constexpr std::int32_t kDefaultThickness = 12;
    static constexpr std::uint32_t kDefaultPartColour = 0xFF516861;
    static constexpr std::uint32_t kDefaultTrackColour = 0xFFB0B0B0;
    static constexpr std::int32_t kLineStep = 10;
    static constexpr std::int32_t kRepeatTimer = 0;
    // Ticks between the first step of a held button and the second; after it every tick steps.
    static constexpr std::int32_t kRepeatDelayTicks = 10;
    // A thumb shorter than this is hit-tested as this long around its centre.
    static constexpr std::int32_t kMinThumbHitLength = 16;
    static constexpr std::int32_t kMinThumbLength = 4;
    // Wheel deltas come in notches of 120.
    static constexpr std::int32_t kWheelNotch = 120;

    // `bounds` is the owner's rectangle in the owner's coordinates; it must outlive the pane.
    explicit ScrollablePane(const GP::Rect& bounds);
    ScrollablePane(const ScrollablePane&) = delete;
    ScrollablePane& operator=(const ScrollablePane&) = delete;

    virtual void ScrollTo(std::int32_t x, std::int32_t y, bool exact);
    virtual void SetCapture() = 0;
    [[nodiscard]] virtual bool HasCapture() const = 0;
    virtual void ReleaseCapture() = 0;
    virtual void StartTimer(std::int32_t id, std::int32_t period) = 0;
    virtual void StopTimer(std::int32_t id) = 0;
    virtual void GetContentSize(std::int32_t& width, std::int32_t& height) = 0;
    [[nodiscard]] virtual std::int32_t GetLineStepY() const { return kLineStep; }
    [[nodiscard]] virtual std::int32_t GetLineStepX() const { return kLineStep; }
    virtual void Layout();
    virtual void UpdateThumbs();
    virtual void Redraw() = 0;
    // Sets a part's picture; true when it changed.
    virtual bool SetItemPicture(PanelItem& item, std::uint32_t id);
    virtual void DrawBar(UIA::Picture& picture, bool vertical);
    virtual void DrawButtons(UIA::Picture& picture, bool vertical);
    virtual void DrawCorner(UIA::Picture& picture);
    // Ctrl thumb drags report the pointer's travel as a fraction of the view; true asks for a redraw.
    virtual bool OnHorizontalThumbFraction(float fraction) {
        (void)fraction;
        return false;
    }
    virtual bool OnVerticalThumbFraction(float fraction) {
        (void)fraction;
        return false;
    }
    // Hook buttons (any button mode but scroll buttons) call these when released; true asks for a redraw.
    virtual bool OnLeftButton() { return false; }
    virtual bool OnRightButton() { return false; }
    virtual bool OnUpButton() { return false; }
    virtual bool OnDownButton() { return false; }
    virtual void OnHookDragEnd() {}

    void SetScrollBarThickness(std::int32_t thickness);
    void SetScrollBarThicknessAndLayout(std::int32_t thickness);
    void SetPartColours(std::uint32_t argb);
    void SetTrackColours(std::uint32_t argb);
    void SetPartKind(PanePart part, std::uint32_t kind);
    void SetPartPicture(PanePart part, std::uint32_t id);
    void SetPartColour(PanePart part, std::uint32_t argb);
    void SetScrollBarLayout(std::int32_t buttonMode);
    void SetVerticalScrollBarMode(std::int32_t mode);
    void SetHorizontalScrollBarMode(std::int32_t mode);
    void SetCornerMode(std::int32_t mode);
    void SetWheelMode(std::int32_t mode);
    void SetBarPaddingLeft(std::int32_t v);
    void SetBarPaddingTop(std::int32_t v);
    void SetBarPaddingRight(std::int32_t v);
    void SetBarPaddingBottom(std::int32_t v);
    void SetBarPadding(std::int32_t v);
    void SetButtonGap(std::int32_t v);
    void SetMarginLeft(std::int32_t v);
    void SetMarginTop(std::int32_t v);
    void SetMarginRight(std::int32_t v);
    void SetMarginBottom(std::int32_t v);
    void SetMargins(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void SetContentInsetLeft(std::int32_t v);
    void SetContentInsetTop(std::int32_t v);
    void SetContentInsetRight(std::int32_t v);
    void SetContentInsetBottom(std::int32_t v);
    void SetContentInsets(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void SetThumbInset(std::int32_t along, std::int32_t across);
    // View size over content size per axis; 1 where the content fits.
    void GetViewRatios(float& horizontal, float& vertical);
    // Resolves the nine parts' pictures, fits the part rectangles to them and lays out; null resolves nothing.
    void AcquirePictures(ResourceManager* resources);
    // Releases the pictures and clears the margins.
    void ReleasePictures();
    // Copies the look of the library-wide template pane.
    void ApplyLibraryDefaults();
    void DrawScrollBars(UIA::Picture& picture, const GP::Region& region);
    // True when the pane used the event.
    bool HandleEvent(std::uint32_t code, void* data);
    // Int32 version 1, the nine part items, thickness, gap, thumb insets, paddings, margins, content insets,
    // button mode, both bar modes and corner mode. Any other version fails the read; a failed read changes nothing.
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream);
    // Refuses (false, nothing written) for target library versions whose format has no pane record.
    [[nodiscard]] bool WriteToStream(GP::Stream& stream);

    // The template whose look ApplyLibraryDefaults copies: built with the defaults when the library starts and
    // dropped when it stops; null meanwhile.
    static void InstallLibraryTemplate(bool on);
    [[nodiscard]] static ScrollablePane* GetLibraryTemplate();

    [[nodiscard]] const GP::Rect& GetViewRect() const { return viewRect_; }
    [[nodiscard]] std::int32_t GetScrollX() const { return scrollX_; }
    [[nodiscard]] std::int32_t GetScrollY() const { return scrollY_; }
    [[nodiscard]] std::int32_t GetMarginLeft() const { return marginLeft_; }
    [[nodiscard]] std::int32_t GetMarginTop() const { return marginTop_; }
    [[nodiscard]] std::int32_t GetMarginRight() const { return marginRight_; }
    [[nodiscard]] std::int32_t GetMarginBottom() const { return marginBottom_; }
    [[nodiscard]] bool IsHorizontalBarShown() const { return horizontalShown_; }
    [[nodiscard]] bool IsVerticalBarShown() const { return verticalShown_; }
    [[nodiscard]] PanePress GetPressState() const { return press_; }
    [[nodiscard]] const GP::Rect& GetPartRect(PanePart part) const { return rects_[Index(part)]; }
    [[nodiscard]] const PanelItem& GetPartItem(PanePart part) const { return items_[Index(part)]; }
    [[nodiscard]] std::int32_t GetThickness() const { return rects_[Index(PanePart::VerticalTrack)].Width(); }
    [[nodiscard]] std::int32_t GetButtonMode() const { return buttonMode_; }
    [[nodiscard]] std::int32_t GetButtonGap() const { return buttonGap_; }
    [[nodiscard]] std::int32_t GetMinThumbWidth() const { return minThumbWidth_; }
    [[nodiscard]] std::int32_t GetMinThumbHeight() const { return minThumbHeight_; }

protected:
    [[nodiscard]] const GP::Rect& GetOwnerBounds() const { return bounds_; }

private:
    template <class Io>
    void DescribeSettings(Io& io);
    static constexpr std::size_t Index(PanePart p) { return static_cast<std::size_t>(p); }
    [[nodiscard]] bool ButtonsOn() const { return buttonMode_ != PaneButtons::None; }
    [[nodiscard]] std::int32_t EffectiveButtonLayout() const;
    void LayoutButtons(bool vertical);
    void FitThumb(bool vertical, std::int32_t viewSize, std::int32_t contentSize);
    // Truncation that saturates at the ends of the 32-bit range; NaN gives 0.
    [[nodiscard]] static std::int32_t TruncToInt(double v);
    bool PressBar(bool vertical, GP::Point p, std::uint32_t modifiers);
    void StartRepeat();
    [[nodiscard]] bool PageReachedThumb() const;
    void ThumbDrag(GP::Point p, std::uint32_t modifiers);
    void EndPress();
    // Stores v in field when it differs (and, with checkNegative, is not negative), then lays out and redraws.
    void SetAndLayout(std::int32_t& field, std::int32_t v, bool checkNegative);
    void DrawCutOutline(UIA::Picture& picture, const GP::Rect& r, std::uint32_t colour);

    const GP::Rect& bounds_;
    std::array<PanelItem, kPanePartCount> items_;
    std::array<GP::Rect, kPanePartCount> rects_{};
    std::int32_t barPadLeft_ = 3, barPadTop_ = 3, barPadRight_ = 3, barPadBottom_ = 3;
    std::int32_t buttonGap_ = 3;
    std::int32_t thumbInsetAlong_ = 2, thumbInsetAcross_ = 2;
    std::int32_t buttonMode_ = PaneButtons::None;
    std::int32_t verticalBarMode_ = PaneBar::WhenNeeded;
    std::int32_t horizontalBarMode_ = PaneBar::WhenNeeded;
    std::int32_t cornerMode_ = 1;
    std::int32_t buttonLayout_ = PaneButtonLayout::Default;
    std::int32_t wheelMode_ = 1;
    float thumbFineFactorX_ = 0.1f, thumbFineFactorY_ = 0.1f;
    GP::Rect viewRect_{};
    std::int32_t scrollX_ = 0, scrollY_ = 0;
    PanePress press_ = PanePress::None;
    bool horizontalShown_ = false, verticalShown_ = false;
    bool hookDrag_ = false;
    bool shiftHeld_ = false;
    std::int32_t dragAnchorX_ = 0, dragAnchorY_ = 0;
    std::int32_t dragStartScrollX_ = 0, dragStartScrollY_ = 0;
    std::int32_t repeatDX_ = 0, repeatDY_ = 0;
    std::int32_t pressX_ = 0, pressY_ = 0;
    std::int32_t repeatCountdown_ = 0;
    std::int32_t minThumbWidth_ = kMinThumbLength, minThumbHeight_ = kMinThumbLength;
    std::int32_t marginLeft_ = 0, marginTop_ = 0, marginRight_ = 0, marginBottom_ = 0;
    std::int32_t insetLeft_ = 0, insetTop_ = 0, insetRight_ = 0, insetBottom_ = 0;
};

} // namespace MV::MGL::DETAIL
