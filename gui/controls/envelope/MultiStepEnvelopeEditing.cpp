// The envelope editor's mouse editing: hit tests, the gestures and the edits they make on the envelope data.

#include "gui/controls/envelope/MultiStepEnvelope.h"

#include "uia/events/Events.h"

#include <algorithm>
#include <cstdlib>

namespace MV::TAV::GUI {

namespace {

// A drag of 50 pixels changes a curve value by 0.5, so much of the range between minCurve and
// maxCurve fits in one gesture.
constexpr float kBendPerPixel = 0.01f;

float ClampDuration(float d) {
    return std::clamp(d, EnvelopeData::kMinDuration, EnvelopeData::kMaxDuration);
}

} // namespace

// Points store durations, so their times are summed up on the way and the first hit in time order
// wins. The start handle is tested before them and answered as count, which is no valid index: a
// caller must turn it into count - 1 before it touches the points.
std::int32_t MultiStepEnvelope::HitPoint(std::int32_t x, std::int32_t y) const {
    const std::int32_t count = PointCount();
    if (count < 1) return -1;
    const auto& points = envelope->points;
    if ((displayFlags & kCyclic) != 0 && std::abs(x - TimeToX(0.0f)) < 4 &&
        std::abs(y - LevelToY(points.back().level)) < 5)
        return count;
    float t = 0.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        t += points[static_cast<std::size_t>(i)].duration;
        if (std::abs(x - TimeToX(t)) < 5 && std::abs(y - LevelToY(points[static_cast<std::size_t>(i)].level)) < 5)
            return i;
    }
    return -1;
}

// Segment i ends at point i, and its handle lies half way between the ends in pixels. With ends at
// 100 and 140 the middle is 120, and x from 116 to 124 hits. The height plays no part, so callers
// test for points first.
std::int32_t MultiStepEnvelope::HitCurveHandle(std::int32_t x) const {
    const std::int32_t count = PointCount();
    float t = 0.0f;
    std::int32_t previous = TimeToX(0.0f);
    for (std::int32_t i = 0; i < count; ++i) {
        t += envelope->points[static_cast<std::size_t>(i)].duration;
        const std::int32_t at = TimeToX(t);
        if (std::abs((previous + at) / 2 - x) < 5) return i;
        previous = at;
    }
    return -1;
}

// Answers the index of the point under the marker, not which of the two markers it is; HandleMove
// works that out from the loop range.
std::int32_t MultiStepEnvelope::HitLoopMarker(std::int32_t x) const {
    const std::int32_t count = PointCount();
    float t = 0.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        t += envelope->points[static_cast<std::size_t>(i)].duration;
        if ((i == envelope->loopStart || i == envelope->loopEnd) && std::abs(x - TimeToX(t)) < 3) return i;
    }
    return -1;
}

// With toRight, the answer is the first point beyond x, or the last point when none is. Otherwise
// it is the nearer of that point and the one before: with points at 100 and 140, x = 115 gives the
// left one, while the tie at 120 goes to the right one.
std::int32_t MultiStepEnvelope::IndexAtX(std::int32_t x, bool toRight) const {
    const std::int32_t count = PointCount();
    if (count < 1) return -1;
    std::int32_t found = count - 1;
    float t = 0.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        t += envelope->points[static_cast<std::size_t>(i)].duration;
        if (TimeToX(t) > x) {
            found = i;
            break;
        }
    }
    // The first point has no neighbour before it to compare with.
    if (toRight || found == 0) return found;
    const std::int32_t before = TimeToX(GetPointTime(found - 1)), after = TimeToX(GetPointTime(found));
    return x - before < after - x ? found - 1 : found;
}

void MultiStepEnvelope::SetPointTime(std::int32_t index, float ms) {
    const std::int32_t count = PointCount();
    if (index < 0 || index >= count) return;
    auto& points = envelope->points;
    EnvelopePoint& point = points[static_cast<std::size_t>(index)];
    // The duration that would put the point at ms; it is negative when the mouse is before the
    // previous point, and the clamps below raise it to the minimum.
    const float d = ms - (index > 0 ? GetPointTime(index - 1) : 0.0f);
    if (IsSlideMode()) {
        // Only this duration changes, so the later points all move along with the point.
        point.duration = ClampDuration(d);
    } else if (index + 1 < count) {
        // The next point keeps its time as far as its own duration allows.
        EnvelopePoint& next = points[static_cast<std::size_t>(index + 1)];
        // What this point gives up, the next one receives. With durations 100 and 50 and a wanted
        // 130, shift is -30 and the result is 130 and 20.
        const float shift = point.duration - std::max(d, EnvelopeData::kMinDuration);
        const float before = next.duration;
        next.duration = ClampDuration(next.duration + shift);
        // Takes only what the next point really gave or received after its clamp. A wanted 170 in
        // the same example stops the next point at the minimum, and this one gets the rest of the
        // 150, so the points after them stay in place.
        point.duration = ClampDuration(point.duration - (next.duration - before));
    } else {
        point.duration = ClampDuration(std::max(d, EnvelopeData::kMinDuration));
    }
}

// Brings the loop range into order and inside the points, after an edit of either. From three
// points on, the end stays before the last point and the start below the end.
bool MultiStepEnvelope::NormalizeLoop() {
    if (envelope == nullptr) return false;
    const std::int32_t count = PointCount();
    int& start = envelope->loopStart;
    int& end = envelope->loopEnd;
    // Kept for the result, so that a mere swap of the two also counts as a change.
    const int oldStart = start, oldEnd = end;
    if (end < start) std::swap(start, end);
    if (end >= count - 1) end = count - 2;
    // An empty range is widened to one segment, to the left if there is room. With five points, 3
    // and 4 become 2 and 3, while 0 and 0 become 0 and 1.
    if (start >= end) {
        start = end - 1;
        if (start < 0) {
            start = end;
            ++end;
        }
    }
    // With no point or a single one the steps above go below zero; both markers then end at 0.
    start = std::max(start, 0);
    end = std::max(end, 0);
    return start != oldStart || end != oldEnd;
}

void MultiStepEnvelope::Publish() {
    if (envelope != nullptr) (void)envelope->Publish();
}

void MultiStepEnvelope::NotifyEdit(std::uint32_t code, std::int32_t cause, void* event) {
    // The record lives on the stack, so a listener may use it only during the call.
    EnvelopeNotification record{cause, event, -1};
    NotifyListeners(code, &record);
}

bool MultiStepEnvelope::HandleEvent(std::uint32_t code, void* data) {
    // The base class sees each event first, but its answer counts only for codes not handled here.
    const bool base = Control::HandleEvent(code, data);
    switch (code) {
    case UIA::Event::MouseButton:
        HandleButton(*static_cast<const UIA::MouseButtonEventData*>(data));
        return true;
    case UIA::Event::MouseDrag:
    case UIA::Event::MouseMove:
        HandleMove(code, *static_cast<const UIA::MouseEventData*>(data));
        return true;
    case UIA::Event::Timer:
        // The changed flag in the data is polled here, on the timer, and cleared before the view
        // and ruler are brought up to date.
        if (envelope != nullptr && envelope->changed) {
            envelope->changed = false;
            // Points from elsewhere may bring a view to fit and leave a selection or loop behind them.
            AdoptView();
            ComputeRuler();
            // With no points left this gives -1, which means no selection.
            selectedIndex = std::min(selectedIndex, PointCount() - 1);
            Invalidate();
        }
        return true;
    case MGL::MglEvent::CaptureLost:
        // Ends the gesture without undoing it: the edits were already made and published with each
        // move.
        dragMode = DragMode::None;
        return true;
    default:
        return base;
    }
}

void MultiStepEnvelope::HandleButton(const UIA::MouseButtonEventData& mouse) {
    auto* event = const_cast<UIA::MouseButtonEventData*>(&mouse);
    const std::int32_t cause = static_cast<std::int32_t>(UIA::Event::MouseButton);
    const GP::Point at{mouse.x, mouse.y};
    const std::int32_t count = PointCount();
    if (mouse.action == UIA::ButtonAction::DoubleClick && mouse.button == UIA::MouseButtonBit::Left) {
        // Fits the whole envelope into the plot: 2000 ms over a plot 501 pixels wide gives 4 ms
        // per pixel. The width test keeps the divisor above zero.
        if (count > 0 && plotRect.Width() > 1)
            SetScale(GetTotalTime() / static_cast<float>(plotRect.right - plotRect.left - 1));
        SetOffset(0.0f);
        MGL::GestureNotification record{cause, event};
        NotifyListeners(EnvelopeNotify::ViewChanged, &record);
        return;
    }
    // A release of either button ends the drag. Nothing is published here, as each move has done
    // so already.
    if (mouse.action == UIA::ButtonAction::Released) {
        if (dragMode != DragMode::None) {
            (void)ReleaseCapture();
            dragMode = DragMode::None;
        }
        return;
    }
    const bool left = mouse.button == UIA::MouseButtonBit::Left;
    const bool right = mouse.button == UIA::MouseButtonBit::Right;
    // A second button pressed during a drag is ignored, so it can't replace the mode or the
    // selection the drag relies on.
    if (mouse.action != UIA::ButtonAction::Pressed || (!left && !right) || dragMode != DragMode::None) return;

    if (rulerRect.ContainsPoint(at)) {
        dragMode = DragMode::Scroll;
    } else if (left) {
        // The order of the tests matters. Loop markers and curve handles are hit by x alone, and a
        // marker shares its x with a point, so the point has to be tried first to be reachable.
        selectedIndex = HitPoint(at.x, at.y);
        if (selectedIndex >= 0) {
            // Cleared at each press, because the previous drag may have left it set.
            timeLocked = false;
            if (selectedIndex == count) {
                // The cyclic start handle stands for the last point, at its own time.
                timeLocked = true;
                selectedIndex = count - 1;
            }
            if (envelope->points[static_cast<std::size_t>(selectedIndex)].locked) timeLocked = true;
            dragMode = DragMode::MovePoint;
        } else if ((draggedLoopMarker = HitLoopMarker(at.x)) >= 0) {
            dragMode = DragMode::MoveLoopMarker;
        } else if ((selectedIndex = HitCurveHandle(at.x)) >= 0) {
            dragMode = DragMode::Bend;
        } else if (count > 0) {
            // A press on no handle only selects the point that ends the segment under the mouse;
            // no drag starts.
            selectedIndex = std::min(IndexAtX(at.x, true), count - 1);
        }
    } else if (plotRect.ContainsPoint(at)) {
        selectedIndex = HitPoint(at.x, at.y);
        // The cyclic start handle stands for the last point here too.
        if (selectedIndex == count) selectedIndex = count - 1;
        if (!editGuard && envelope != nullptr) {
            // Listeners are called while this is set, so a mouse event that reaches the editor
            // from within them can't start a second edit.
            editGuard = true;
            if (selectedIndex < 0 && count < maxPoints - 1) {
                InsertPointAt(at.x, at.y);
                // Published before the listeners are told.
                Publish();
                NotifyEdit(EnvelopeNotify::StructureChanged, cause, event);
                NotifyEdit(EnvelopeNotify::CountChanged, cause, event);
            } else if (selectedIndex >= 0 && count > minPoints &&
                       !envelope->points[static_cast<std::size_t>(selectedIndex)].locked) {
                RemovePoint(selectedIndex, at.x);
                Publish();
                NotifyEdit(EnvelopeNotify::StructureChanged, cause, event);
                NotifyEdit(EnvelopeNotify::CountChanged, cause, event);
            }
            NotifyEdit(EnvelopeNotify::PointsChanged, cause, event);
            editGuard = false;
        }
    }
    // The capture is taken only for a drag, and the position stored here is what the first move
    // measures its distance from.
    if (dragMode != DragMode::None) {
        SetCapture();
        lastMouseX = at.x;
        lastMouseY = at.y;
    }
    Invalidate();
}

void MultiStepEnvelope::InsertPointAt(std::int32_t x, std::int32_t y) {
    auto& points = envelope->points;
    const auto count = static_cast<std::int32_t>(points.size());
    const float t = Snap(XToTime(x));
    std::int32_t i = 0;
    // Stops at the first point not before t, so a new point at the same time as an existing one
    // goes in front of it.
    while (i < count && GetPointTime(i) < t)
        ++i;
    float duration;
    if (i < count) {
        // The point after the new one keeps its time.
        const float following = GetPointTime(i);
        // The segment is split in two: with points at 100 and 200 and t = 150, both the new point
        // and the one after it get a duration of 50. The following time is read first, since
        // changing that duration would move it.
        duration = t - (i > 0 ? GetPointTime(i - 1) : 0.0f);
        points[static_cast<std::size_t>(i)].duration = ClampDuration(following - t);
    } else {
        duration = t - GetTotalTime();
    }
    points.insert(points.begin() + i, EnvelopePoint{ClampDuration(duration), YToLevel(y), newPointCurve, false});
    // Markers at or after the new index move on with their points. A loop from 1 to 3 becomes 1 to
    // 4 when a point is inserted at 2.
    if (envelope->loopStart >= i) ++envelope->loopStart;
    if (envelope->loopEnd >= i) ++envelope->loopEnd;
    Invalidate();
    selectedIndex = i;
    (void)NormalizeLoop();
}

void MultiStepEnvelope::RemovePoint(std::int32_t index, std::int32_t x) {
    auto& points = envelope->points;
    // Later points keep their times; the last point has none after it to pass its time to.
    if (static_cast<std::size_t>(index) + 1 < points.size()) {
        EnvelopePoint& next = points[static_cast<std::size_t>(index) + 1];
        // Durations 100, 50 and 80 become 100 and 130 when the middle point goes, so the last one
        // stays at 230.
        next.duration = ClampDuration(next.duration + points[static_cast<std::size_t>(index)].duration);
    }
    points.erase(points.begin() + index);
    // A marker on the removed point keeps its index and so passes to the point that follows. If
    // both markers meet that way, NormalizeLoop parts them again.
    if (envelope->loopStart > index) --envelope->loopStart;
    if (envelope->loopEnd > index) --envelope->loopEnd;
    selectedIndex = std::min(selectedIndex, PointCount() - 1);
    Invalidate();
    (void)NormalizeLoop();
    // The selection goes to the point right of the click, or to -1 when no point is left.
    selectedIndex = IndexAtX(x, true);
}

void MultiStepEnvelope::HandleMove(std::uint32_t code, const UIA::MouseEventData& mouse) {
    (void)code;
    auto* event = const_cast<UIA::MouseEventData*>(&mouse);
    const std::int32_t cause = static_cast<std::int32_t>(UIA::Event::MouseMove);
    // Positive when the mouse moves to the left, which raises the offset: 10 pixels at 4 ms per
    // pixel scroll by 40 ms.
    const std::int32_t dx = lastMouseX - mouse.x;
    const std::int32_t previousY = lastMouseY;
    lastMouseX = mouse.x;
    lastMouseY = mouse.y;
    if (envelope == nullptr) return;
    const std::int32_t count = PointCount();
    switch (dragMode) {
    case DragMode::Scroll: {
        SetOffset(std::max(GetOffset() + GetScale() * static_cast<float>(dx), 0.0f));
        MGL::GestureNotification record{cause, event};
        NotifyListeners(EnvelopeNotify::ViewChanged, &record);
        break;
    }
    case DragMode::MovePoint:
        if (editGuard) break;
        editGuard = true;
        if (selectedIndex >= 0 && selectedIndex < count) {
            // Level and time come from the mouse position itself, not from the distance moved, so
            // clamping and snapping add up no error over a long drag.
            envelope->points[static_cast<std::size_t>(selectedIndex)].level = YToLevel(mouse.y);
            if (!timeLocked) SetPointTime(selectedIndex, Snap(XToTime(mouse.x)));
            Publish();
        }
        NotifyEdit(EnvelopeNotify::PointsChanged, cause, event);
        editGuard = false;
        Invalidate();
        break;
    case DragMode::MoveLoopMarker: {
        const std::int32_t f = IndexAtX(mouse.x, false);
        int& start = envelope->loopStart;
        int& end = envelope->loopEnd;
        bool changed = false;
        // The held marker is known only by its point index, so comparing it with the range tells
        // which end it is. The end moves only to a point above the start and the start only to one
        // below the end, so they can't cross.
        if (draggedLoopMarker > start && draggedLoopMarker >= end) {
            changed = f != end;
            if (changed && f > start) end = f;
        } else if (draggedLoopMarker <= start && f != start && f < end) {
            start = f;
            changed = true;
        }
        // NormalizeLoop stands first because the short circuit would otherwise skip it after a
        // change. It also takes an end dragged onto the last point back by one.
        changed = NormalizeLoop() || changed;
        draggedLoopMarker = f;
        if (changed) {
            Publish();
            NotifyEdit(EnvelopeNotify::StructureChanged, cause, event);
            Invalidate();
        }
        break;
    }
    case DragMode::Bend: {
        // The points may have been replaced by fewer ones since the press.
        if (selectedIndex < 0 || selectedIndex >= count) break;
        auto& points = envelope->points;
        const float step = static_cast<float>(previousY - mouse.y) * kBendPerPixel;
        EnvelopePoint& point = points[static_cast<std::size_t>(selectedIndex)];
        // The first segment starts at the level of the last point, as in the cyclic curve.
        const EnvelopePoint& previous =
            points[static_cast<std::size_t>(selectedIndex > 0 ? selectedIndex - 1 : count - 1)];
        const bool rising = point.level > previous.level;
        // A drag up by 20 pixels takes a curve of 0.5 to 0.7 on a rising segment and to 0.3 on a
        // falling or level one.
        point.curve = std::clamp(point.curve + (rising ? step : -step), minCurve, maxCurve);
        Publish();
        NotifyEdit(EnvelopeNotify::PointsChanged, cause, event);
        Invalidate();
        break;
    }
    default:
        break;
    }
}

} // namespace MV::TAV::GUI
