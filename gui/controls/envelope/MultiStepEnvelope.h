#pragma once
// The editor of the multi-step envelope modulator: a break-point curve over time with its loop range, the play
// position, a beat grid when synced and a time ruler. Points are selected, dragged, added and deleted with the
// mouse, loop markers moved and segments bent; every edit goes into the owner's envelope data, is published to its
// audio side and reported to the listeners. Zoom and scroll are kept in the data. GUI thread only.

#include "gui/controls/envelope/EnvelopeData.h"

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Fonts/FontManager.h"

#include "uia/events/Events.h"

#include <cstdint>
#include <string>

namespace MV::TAV::GUI {

// Notifications to the listeners. The data is an EnvelopeNotification, except for ViewChanged, which sends an
// MGL::GestureNotification (cause and event only).
namespace EnvelopeNotify {
constexpr std::uint32_t PointsChanged = 100001;    // a level, time or curve
constexpr std::uint32_t CountChanged = 100012;     // sent after StructureChanged
constexpr std::uint32_t StructureChanged = 100013; // points added or removed, or the loop range changed
constexpr std::uint32_t ViewChanged = 100014;      // scale or offset
} // namespace EnvelopeNotify

struct EnvelopeNotification {
    std::int32_t cause = 0; // 1000 for a button event, 1002 for a move
    void* event = nullptr;
    std::int32_t value = -1;
};

class MultiStepEnvelope : public MGL::Control {
public:
    static constexpr const char* kClassName = "MultiStepEnvelope";
    static constexpr std::int32_t kTimerId = 123;
    static constexpr float kMinScale = 0.1f;
    static constexpr float kMaxScale = 999999.0f;

    enum DisplayFlag : std::int32_t {
        kShowRuler = 1,
        kShowLoop = 4,
        kCyclic = 8, // the curve starts at time 0 at the last point's level; a handle there stands for the last point
        kShowPlayLine = 16,
    };
    enum class DragMode : std::int32_t { None = 0, Scroll = 1, MovePoint = 3, MoveLoopMarker = 4, Bend = 5 };
    // Invalidation kind that redraws only the play line's old and new columns.
    static constexpr std::uint32_t kPlayLineOnly = 1;

    MultiStepEnvelope();
    ~MultiStepEnvelope() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetBounds(const GP::Rect& rect) override;
    bool GetUpdateRegion(GP::Region& region, std::uint32_t flags) const override;
    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    bool Draw(UIA::Picture& picture, const GP::Region& region) override;

    // The owner's data, which outlives the editor or is replaced before it goes; null for none.
    void SetEnvelope(EnvelopeData* data);
    [[nodiscard]] EnvelopeData* GetEnvelope() const { return envelope; }
    // The time ruler's font; 0 for no ruler text. On a form, the font is taken at once and the editor laid out
    // again; otherwise when it is attached.
    void SetRulerFontId(std::int32_t id);

    void SetSelectedIndex(std::int32_t index) { selectedIndex = index; }
    [[nodiscard]] std::int32_t GetSelectedIndex() const { return selectedIndex; }
    // Milliseconds on the envelope's time line.
    void SetPlayPosition(float ms);
    void SetSynced(bool on);
    [[nodiscard]] bool IsSynced() const { return envelope != nullptr && envelope->synced; }
    void SetEditMode(std::int32_t mode);
    [[nodiscard]] bool IsSlideMode() const;
    void SetScale(float msPerPixel);
    void SetOffset(float ms);
    void ZoomToFit();

    [[nodiscard]] float GetPointTime(std::int32_t index) const;
    [[nodiscard]] float GetTotalTime() const;
    [[nodiscard]] float GetScale() const { return envelope != nullptr ? envelope->scale : 1.0f; }
    [[nodiscard]] float GetOffset() const { return envelope != nullptr ? envelope->offset : 0.0f; }
    [[nodiscard]] std::int32_t GetLoopStart() const { return envelope != nullptr ? envelope->loopStart : 0; }
    [[nodiscard]] std::int32_t GetLoopEnd() const { return envelope != nullptr ? envelope->loopEnd : 0; }

    [[nodiscard]] const GP::Rect& GetPlotRect() const { return plotRect; }
    [[nodiscard]] const GP::Rect& GetRulerRect() const { return rulerRect; }
    [[nodiscard]] float GetGridStep() const { return gridStep; }
    [[nodiscard]] float GetGridDivisions() const { return gridDivisions; }
    [[nodiscard]] float GetLabelStep() const { return labelStep; }
    [[nodiscard]] std::int32_t GetTicksPerLabel() const { return ticksPerLabel; }
    [[nodiscard]] DragMode GetDragMode() const { return dragMode; }

    // The mapping between the data and the plot.
    [[nodiscard]] std::int32_t TimeToX(float ms) const;
    [[nodiscard]] float XToTime(std::int32_t x) const;
    [[nodiscard]] std::int32_t LevelToY(float level) const;
    [[nodiscard]] float YToLevel(std::int32_t y) const;
    [[nodiscard]] float Snap(float ms) const;
    // The weight of a curve value: the fraction of the rise reached half way along the segment.
    [[nodiscard]] float CurveWeight(float curve) const;
    // The segment from (x0, y0) to (x1, y1) with the curve value, at x.
    [[nodiscard]] float SegmentY(float x, float x0, float y0, float x1, float y1, float curve) const;

    // Hit tests in form coordinates; -1 for none. HitPoint answers the point count for the cyclic start handle.
    [[nodiscard]] std::int32_t HitPoint(std::int32_t x, std::int32_t y) const;
    [[nodiscard]] std::int32_t HitCurveHandle(std::int32_t x) const;
    [[nodiscard]] std::int32_t HitLoopMarker(std::int32_t x) const;
    [[nodiscard]] std::int32_t IndexAtX(std::int32_t x, bool toRight) const;

    // Edits on the data, as the mouse makes them; none publishes or notifies.
    void SetPointTime(std::int32_t index, float ms);
    // True when the loop range had to change.
    bool NormalizeLoop();

private:
    [[nodiscard]] std::int32_t PointCount() const {
        return envelope != nullptr ? static_cast<std::int32_t>(envelope->points.size()) : 0;
    }
    [[nodiscard]] MGL::Font* RulerFont() const { return rulerFont.resource; }
    void AcquireRulerFont();
    void Layout();
    void ComputeRuler();
    // A stored view that is no view (the fit request of an older state): fitted to the points.
    void AdoptView();

    void HandleButton(const UIA::MouseButtonEventData& mouse);
    void HandleMove(std::uint32_t code, const UIA::MouseEventData& mouse);
    void InsertPointAt(std::int32_t x, std::int32_t y);
    void RemovePoint(std::int32_t index, std::int32_t x);
    void Publish();
    void NotifyEdit(std::uint32_t code, std::int32_t cause, void* event);

    void DrawArea(UIA::Picture& picture, const GP::Rect& area);
    void DrawCurve(UIA::Picture& picture, const GP::Rect& area) const;
    void DrawLoop(UIA::Picture& picture, const GP::Rect& area) const;
    void DrawPointHandle(UIA::Picture& picture, std::int32_t x, std::int32_t y, std::int32_t index) const;
    void DrawSegment(UIA::Picture& picture, const GP::Rect& area, GP::Point p0, GP::Point p1, float curve,
                     std::int32_t index, bool thick) const;
    void DrawRuler(UIA::Picture& picture) const;
    void DrawRulerText(UIA::Picture& picture, std::int32_t x, const std::u16string& text) const;

    std::int32_t rulerFontId = 0;
    MGL::FontRef rulerFont;
    MGL::FontManager* fontsFrom = nullptr;
    DragMode dragMode = DragMode::None;
    std::int32_t lastMouseX = 0;
    std::int32_t lastMouseY = 0;
    GP::Rect plotRect{};
    GP::Rect rulerRect{};
    std::int32_t selectedIndex = 0;
    bool timeLocked = false;
    std::int32_t draggedLoopMarker = -1;
    float gridBase = 500.0f;
    float gridStep = 500.0f;
    float gridDivisions = 4.0f;
    float minLevel = -1.0f;
    float maxLevel = 1.0f;
    float minCurve = 0.05f;
    float maxCurve = 0.999f;
    float playPosition = 0.0f;
    float drawnPlayPosition = 0.0f;
    std::int32_t displayFlags = kShowRuler | kShowLoop | kCyclic | kShowPlayLine;
    std::int32_t minPoints = 3;
    std::int32_t maxPoints = 256;
    float labelStep = 1.0f;
    float firstTick = 0.0f;
    std::int32_t tickCount = 0;
    std::int32_t ticksPerLabel = 1;
    std::int32_t tickIndexOffset = 0;
    std::int32_t labelDecimals = 0;
    std::int32_t labelWidth = 0;
    bool editGuard = false;
    float newPointCurve = 0.5f;
    EnvelopeData* envelope = nullptr;
};

} // namespace MV::TAV::GUI
