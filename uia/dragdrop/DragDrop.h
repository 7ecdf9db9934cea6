#pragma once
// Drags between the layer's windows, and files dropped from other programs. A window created to accept drops gets
// DragOver (1300) with a DragDropRequestEventData while something is dragged over it, Drop (1301) and DragLeave
// (1303); a handler accepts by choosing an effect on the record. Drags are started with DragDropManager::StartDrag
// (any clipboard format) or StartInternalDrag (an in-process payload); both block in a nested loop until the drag
// ends. DropSource tells a widget when a press has become a drag.

#include "uia/clipboard/ClipBoardFormat.h"
#include "uia/events/EventTarget.h"
#include "uia/events/Events.h"

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

namespace MV::UIA {

class Picture;
class WindowBase;

// Base of in-process drag payloads; type is the payload kind's id from GetInternalFormatId.
class DragDropData {
public:
    explicit DragDropData(std::uint32_t typeId = 0)
        : type(typeId) {}
    virtual ~DragDropData() = default;
    std::uint32_t type;
};

// The data a drag offers, by format id.
class DragDataSource {
public:
    virtual ~DragDataSource() = default;
    [[nodiscard]] virtual bool HasFormat(std::uint16_t id) const = 0;
    [[nodiscard]] virtual std::optional<ClipboardBlock> GetBlock(std::uint16_t id) const = 0;
};

// Blocks held in memory: what a drag started by the layer offers.
class BlockDataSource : public DragDataSource {
public:
    void Add(std::uint16_t id, ClipboardBlock block) { blocks_[id] = std::move(block); }
    // The format's content under its id; false (nothing added) when it has none.
    bool AddFormat(ClipBoardFormat& format);
    [[nodiscard]] bool HasFormat(std::uint16_t id) const override { return blocks_.count(id) != 0; }
    [[nodiscard]] std::optional<ClipboardBlock> GetBlock(std::uint16_t id) const override;

private:
    std::map<std::uint16_t, ClipboardBlock> blocks_;
};

class DataObjectRef {
public:
    DataObjectRef() = default;
    explicit DataObjectRef(const DragDataSource* source)
        : source_(source) {}
    // Fills the format from the data; false when the data does not offer it or the format refuses the block.
    bool GetData(ClipBoardFormat& format) const;
    [[nodiscard]] bool HasFormat(std::uint16_t id) const { return source_ && source_->HasFormat(id); }
    [[nodiscard]] const DragDataSource* Get() const { return source_; }

private:
    const DragDataSource* source_ = nullptr;
};

namespace DropEffect {
constexpr std::uint32_t None = 0;
constexpr std::uint32_t Copy = 1;
constexpr std::uint32_t Move = 2;
constexpr std::uint32_t Link = 4;
constexpr std::uint32_t Scroll = 0x80000000u; // a control scrolling during the drag; never reported as an effect
constexpr std::uint32_t Cancelled = 64;       // StartDrag: Escape ended the drag
constexpr std::uint32_t NotDropped = 128;     // StartDrag: released where nobody accepted
} // namespace DropEffect

struct DragDropRequestEventData {
    GP::Point point;             // client coordinates of the receiving window
    std::uint32_t modifiers = 0; // modifier bits of Events.h
    DataObjectRef data;
    std::uint32_t effect = 0;
    std::uint32_t allowedEffects = 0;
    EventTarget* acceptingTarget = nullptr;
    GP::Rect feedback{}; // free for the receiver (a control's drop marker)

    bool GetData(ClipBoardFormat& format) const { return data.GetData(format); }
    [[nodiscard]] bool HasData(std::uint16_t formatId) const { return data.HasFormat(formatId); }
    [[nodiscard]] bool HasInternalType(std::uint32_t typeId) const { return GetInternalData(typeId) != nullptr; }
    [[nodiscard]] DragDropData* GetInternalData(std::uint32_t typeId) const;
    // Requested AND allowed; of several: link with Shift+Ctrl or Alt alone, copy with Ctrl, else move, else copy.
    [[nodiscard]] std::uint32_t ChooseEffect(std::uint32_t requested) const;
    // Stores the chosen effect and, when it is not 0, the target; returns the effect.
    std::uint32_t AcceptEffect(EventTarget* target, std::uint32_t requested);
};
using DragDropReceiveEventData = DragDropRequestEventData;

struct DragImage {
    const Picture* picture = nullptr;
    std::int32_t hotspotX = 0;
    std::int32_t hotspotY = 0;
};

class DragDropManager {
public:
    using eDropEffect = std::uint32_t;

    // Runs the drag until release (the accepted effect, or 128) or Escape (64). -1 never; 128 when no window
    // system is there.
    static std::uint32_t StartDrag(ClipBoardFormat& format, std::uint32_t allowedEffects,
                                   const DragImage* image = nullptr);
    // The payload is offered only to the source window.
    static std::uint32_t StartInternalDrag(DragDropData* payload, std::uint32_t allowedEffects,
                                           WindowBase* sourceWindow, const DragImage* image = nullptr);

    // The drop-target side, called by the windows for each drag event that reaches them.
    static bool DispatchDragOver(WindowBase* window, DragDropRequestEventData& record, EventTarget* target);
    static bool DispatchDrop(DragDropRequestEventData& record);
    static void DispatchDragLeave();

    [[nodiscard]] static bool IsDragging();
};

// The drag-start detector of a widget.
class DropSource {
public:
    DropSource() = default;
    virtual ~DropSource() = default;
    // Whether a press at the record's position may start a drag.
    virtual bool CanStartDrag(const MouseEventData& record) = 0;
    virtual void SetMinimumHoldTime(std::uint32_t milliseconds) { minimumHoldTime_ = milliseconds; }

    enum Result : int { NoDrag = 0, Wait = 1, StartNow = 2 };
    // Feed every mouse event; start the drag on StartNow.
    Result TrackDragStart(std::uint32_t code, const void* data);

    void SetEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] GP::Point GetPressPoint() const { return {pressX_, pressY_}; }
    [[nodiscard]] bool IsTracking() const { return pressed_; }

private:
    std::int32_t pressX_ = 0;
    std::int32_t pressY_ = 0;
    std::uint32_t pressTime_ = 0; // milliseconds
    bool pressed_ = false;
    std::uint32_t minimumHoldTime_ = 0;
    bool enabled_ = true;
};

// The process-local id of an in-process payload kind: 1, 2, ... in order of first use.
[[nodiscard]] std::uint32_t GetInternalFormatId(std::string_view name);

} // namespace MV::UIA
