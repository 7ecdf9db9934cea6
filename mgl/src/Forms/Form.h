#pragma once
// A rectangle of controls over a background, loaded from a form resource and hosted by a form container. It owns
// its controls, keeps them ordered by layer (bottom first; within a layer, later ones above), routes events to them
// in its own coordinates, collects what must be repainted and draws incrementally.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Detail/PanelItem.h"

#include "uia/events/EventTarget.h"
#include "uia/picture/Picture.h"
#include "uia/windows/WindowBase.h"

#include "gp/geometry/Region.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MV::MGL {

class FormContainer;
class ResourceManager;

using Size = UIA::Size;

enum class DrawingMode : std::int32_t {
    BackgroundEverywhere = 0,  // background everywhere, every control drawn
    SkipCoveredBackground = 1, // no background under opaque controls
    SkipCovered = 2,           // also no controls hidden under opaque controls of higher layers
};

// The form record before its control frames.
struct FormRecord {
    static constexpr std::uint32_t kNewestVersion = 6;
    std::uint32_t backgroundPictureId = 0; // version 1 only
    DETAIL::PanelItem* background = nullptr;
    Size size{300, 200};
    bool limited = false;
    Size minimum{};
    std::u16string hint;
    std::uint32_t controlCount = 0;

    template <class Io>
    void Describe(Io& io, std::uint32_t version) {
        if (version == 1) {
            io.UInt32(backgroundPictureId);
        } else {
            background->Describe(io);
        }
        if (version >= 3) {
            io.Int32(size.width);
            io.Int32(size.height);
        }
        if (version >= 5) {
            io.Flag8(limited);
            if (limited) {
                io.Int32(minimum.width);
                io.Int32(minimum.height);
            }
        }
        if (version >= 6) io.Text(hint);
        io.UInt32(controlCount);
    }
};

// The formats the writers produce for a target library version; the newest unless asked otherwise.
struct RecordVersions {
    std::uint32_t form = 6;
    std::uint32_t control = 7;
    std::uint32_t label = 2;
};
constexpr std::uint32_t kNewestTargetLibrary = 0x7FFFF000;
[[nodiscard]] RecordVersions GetRecordVersions(std::uint32_t targetLibrary);
[[nodiscard]] std::uint32_t GetTargetLibraryVersion();

class Form : public UIA::EventTarget {
public:
    static constexpr std::size_t kLayerCount = 7;

    Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    ~Form() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    // False when the resource is missing or its record is damaged; a damaged one keeps what was read before the
    // damage, and the form is usable with it.
    virtual bool LoadFromResource(std::int32_t frmId);
    virtual void SetSize(Size size);
    virtual void SetShown(bool shown);
    [[nodiscard]] virtual Size GetSize() const { return {width_, height_}; }
    virtual void SetViewSize(Size size) { SetSize(size); }
    [[nodiscard]] virtual Size GetDefaultSize() const { return defaultSize_; }
    virtual void SetDefaultSize(Size size) { defaultSize_ = size; }
    [[nodiscard]] virtual bool IsTransparent() const { return transparent_; }
    virtual bool GetOpaqueRegion(GP::Region& out);
    virtual void SetResourceManager(ResourceManager* manager) { resources_ = manager; }
    virtual void SetHost(FormContainer* host);
    virtual void OnLoaded();
    virtual void Reset();
    virtual void InvalidateAll() {
        allInvalid_ = true;
        MarkUpdatePending();
    }
    virtual void InvalidateRegion(const GP::Region& region);
    virtual void InvalidateRect(const GP::Rect& rect) {
        updateRegion_.AddRect(rect);
        MarkUpdatePending();
    }
    // Empty and false at once while nothing on the form, its controls or the forms they host asked for a repaint
    // since the last call: a quiet form costs its painter no walk over its controls.
    virtual bool GetUpdateRegion(GP::Region& out);
    // Something here may want repainting (the form's region, a control's flags, a hosted form): the form and the
    // forms up to the window look again at their next update. Every invalidation calls it.
    void MarkUpdatePending();
    virtual void ValidateAll();
    virtual void AddControl(Control* control);
    virtual void BringControlToFront(Control* control);
    virtual void RemoveControl(std::int32_t id);
    virtual void DeleteControl(std::int32_t id);
    virtual void DeleteAllControls();
    virtual void OnControlLayerChanged(Control* control);
    virtual void OnControlEnabledChanged(Control* control);
    virtual void OnControlVisibilityChanged(Control* control);
    virtual void SetFocus(Control* control, bool take);
    virtual void SetKeyboardCapture(UIA::EventTarget* target, bool on);
    virtual void SetKeyboardCaptureDroppingFocus(UIA::EventTarget* target, bool on);
    virtual void SetCursor(Control* owner, UIA::CursorShape cursor);
    virtual void ResetCursor();
    virtual void NotifyHostChanged();
    virtual bool Draw(UIA::Picture& picture, const GP::Region& region);
    [[nodiscard]] virtual bool ReadFromStream(GP::Stream& stream);
    [[nodiscard]] virtual bool WriteToStream(GP::Stream& stream);
    virtual void PointToScreen(GP::Point& point);
    virtual void PointToWindow(GP::Point& point);
    virtual void RectToScreen(GP::Rect& rect);
    virtual void RectToWindow(GP::Rect& rect);
    virtual Control* FindParameterControlAt(std::int32_t x, std::int32_t y, std::int32_t& index);
    virtual Control* FindControlByParameter(std::int32_t parameter);
    virtual bool DispatchMouseEvent(std::uint32_t code, void* data);
    virtual void LayoutControlsForResize(Size oldSize);
    virtual void DrawBackground(UIA::Picture& picture, const GP::Rect& area, const GP::Rect& clip);
    virtual void DrawBackgroundRegion(UIA::Picture& picture, const GP::Region& region);

    bool BroadcastEvent(std::uint32_t code, void* data, bool stopAtFirst, bool includeDisabled);
    void DropFocusIfOwned();
    void SetCapture(Control* control);
    void ReleaseCapture();
    void ForgetControl(Control* control);
    void AddTimerClient(Control* control, std::int32_t timerId, std::int32_t divider);
    void RemoveTimerClient(Control* control, std::int32_t timerId);

    [[nodiscard]] Control* GetControl(std::int32_t id) const;
    [[nodiscard]] bool IsControlEnabled(std::int32_t id) const;
    [[nodiscard]] bool IsControlVisible(std::int32_t id) const;
    void EnableControl(std::int32_t id, bool on);
    void ShowControl(std::int32_t id, bool on);
    void SetControlBounds(std::int32_t id, const GP::Rect& rect);
    void EnableAllControls(bool on);
    void MoveAllControls(std::int32_t dx, std::int32_t dy);
    [[nodiscard]] Control* FindControlAt(GP::Point point, bool enabledOnly) const;
    [[nodiscard]] GP::Rect GetContentRect() const;
    void SetMinimumSize(bool limited, Size size);
    void SetBackgroundPicture(std::uint32_t id);
    void SetBackgroundKind(std::uint32_t kind);
    void SetBackgroundColour(std::uint32_t argb);
    void SetDrawingMode(DrawingMode mode) { drawingMode_ = mode; }
    void MarkCoverStale();

    [[nodiscard]] bool IsLoaded() const { return loaded_; }
    [[nodiscard]] std::int32_t GetFrmId() const { return frmId_; }
    [[nodiscard]] bool IsShown() const { return shown_; }
    [[nodiscard]] bool IsSizeLimited() const { return limited_; }
    [[nodiscard]] Size GetMinimumSize() const { return {minWidth_, minHeight_}; }
    [[nodiscard]] const std::u16string& GetHintText() const { return hint_; }
    void SetHintText(std::u16string hint) { hint_ = std::move(hint); }
    [[nodiscard]] ResourceManager* GetResourceManager() const { return resources_; }
    [[nodiscard]] FormContainer* GetHost() const { return host_; }
    [[nodiscard]] const DETAIL::PanelItem& GetBackground() const { return background_; }
    [[nodiscard]] const std::vector<Control*>& GetControls() const { return controls_; }
    [[nodiscard]] Control* GetCaptureControl() const { return capture_; }
    [[nodiscard]] Control* GetHoverControl() const { return hover_; }
    [[nodiscard]] DrawingMode GetDrawingMode() const { return drawingMode_; }
    [[nodiscard]] bool AreCoverRegionsStale() const { return coverStale_; }
    void RecomputeCoverRegions();
    [[nodiscard]] const GP::Region& GetCoverRegion(std::size_t layer) const { return cover_[layer]; }

protected:
    [[nodiscard]] bool ReadControlRecord(GP::Stream& stream, bool oldForm);
    // The whole form is marked for repainting.
    [[nodiscard]] bool IsAllInvalid() const { return allInvalid_; }

private:
    struct TimerClient {
        Control* control;
        std::int32_t timerId;
        std::int32_t divider;
        std::int32_t countdown;
        std::uint64_t serial;
    };
    void InsertByLayer(Control* control);
    // Drops every reference the form holds to the control and takes it out of the list; the caller owns it then.
    void TakeOut(Control* control);
    std::size_t IndexOf(const Control* control) const;
    // Calls f(control) from the topmost control down; f returns true to end the walk. Controls may add, remove
    // or move controls meanwhile: the walk finds its place again or ends when the next control is gone.
    template <class F>
    void WalkTopDown(F&& f);
    void DispatchTimer(void* data);
    bool DispatchByHitTest(std::uint32_t code, void* data, bool includeDisabled);
    void UnionAllOpaque(GP::Region& out) const;

    bool loaded_ = false;
    std::int32_t frmId_ = -1;
    std::u16string hint_;
    std::int32_t width_ = 300;
    std::int32_t height_ = 200;
    std::int32_t minWidth_ = 0;
    std::int32_t minHeight_ = 0;
    Size defaultSize_{};
    DETAIL::PanelItem background_;
    bool shown_ = false;
    bool limited_ = false;
    bool transparent_ = false;
    ResourceManager* resources_ = nullptr;
    FormContainer* host_ = nullptr;
    std::vector<Control*> controls_;
    Control* capture_ = nullptr;
    Control* hover_ = nullptr;
    Control* pendingHover_ = nullptr;
    Control* cursorOwner_ = nullptr;
    DrawingMode drawingMode_ = DrawingMode::SkipCovered;
    std::array<GP::Region, kLayerCount> cover_;
    bool coverStale_ = true;
    bool allInvalid_ = true;
    GP::Region updateRegion_;
    bool updatePending_ = true;
    std::vector<TimerClient> timers_;
    // Bumped whenever a control is removed or moved inside the list or a timer client leaves, so that a running
    // walk knows to find its place again.
    std::uint64_t listGeneration_ = 0;
    std::uint64_t timerGeneration_ = 0;
    std::uint64_t timerSerial_ = 0;
};

} // namespace MV::MGL
