#pragma once
// A drag as the drag loop offers it to a drop target: the in-process payload is live while the object exists.

#include "uia/clipboard/ClipBoardFormat.h"
#include "uia/dragdrop/DragDrop.h"

#include <cstdint>

namespace MV::TEST {

class OfferedDrag {
public:
    explicit OfferedDrag(UIA::DragDropData& payload)
        : token(UIA::RegisterDragPayload(&payload)) {
        UIA::InternalClipBoardFormat format(&payload, payload.type);
        (void)source.AddFormat(format);
        record.data = UIA::DataObjectRef(&source);
        record.allowedEffects = UIA::DropEffect::Link;
    }
    ~OfferedDrag() { UIA::UnregisterDragPayload(token); }
    OfferedDrag(const OfferedDrag&) = delete;
    OfferedDrag& operator=(const OfferedDrag&) = delete;

    UIA::DragDropRequestEventData& At(std::int32_t x, std::int32_t y) {
        record.point = {x, y};
        record.effect = 0;
        record.acceptingTarget = nullptr;
        return record;
    }

private:
    std::uint32_t token;
    UIA::BlockDataSource source;
    UIA::DragDropRequestEventData record;
};

} // namespace MV::TEST
