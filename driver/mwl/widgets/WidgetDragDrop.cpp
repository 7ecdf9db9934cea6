/*
 * Routes drags that arrive over a widget to its drop handlers, and decides when a press on the
 * widget turns into a drag of its own. A request is offered to the in-process handlers first, then
 * to the external ones; the first that accepts becomes the active handler and gets the drop and
 * the leave. Each new request chooses afresh. In the other direction, FilterEvent feeds pointer
 * events to the drag tracking and calls the start function once that answers StartNow.
 */
#include "driver/mwl/widgets/WidgetDragDrop.h"

#include "driver/mwl/widgets/WidgetEvents.h"

namespace MV::MWL {
namespace DETAIL {

// Of three dropped files with one matching type the result holds one; it is also empty when the
// data carries no file list.
std::vector<GP::FilePath> tFileTypeFunction::GetMatchingFiles(const UIA::DragDropRequestEventData& data) const {
    std::vector<GP::FilePath> files;
    UIA::FileListClipBoardFormat list;
    if (!data.GetData(list)) return files;
    const GP::FileTypeGroup* group = GP::FileTypeGroupOrDefault(fileTypes);
    for (const GP::FilePath& path : list.paths)
        if (GP::FileTypeGroupContains(group, path.GetFileType())) files.push_back(path);
    return files;
}

// One matching file is enough to go on; the request function then has the last word, and without
// one the drag is refused.
bool tFileTypeFunction::Request(UIA::DragDropRequestEventData& data) {
    if (GetMatchingFiles(data).empty()) return false;
    return request && request(data);
}

// The files are filtered again at the drop, so the receive function gets the matching ones and
// never an empty list.
bool tFileTypeFunction::Receive(UIA::DragDropReceiveEventData& data) {
    const std::vector<GP::FilePath> files = GetMatchingFiles(data);
    if (files.empty()) return false;
    return receive && receive(data, files);
}

} // namespace DETAIL

DragDropEventTarget::~DragDropEventTarget() {
    internal_.clear();
    external_.clear();
}

void DragDropEventTarget::AddExternalFunction(std::shared_ptr<DETAIL::tExternalDragDropFunction> handler) {
    if (handler) external_.push_back(std::move(handler));
}

void DragDropEventTarget::AddInternalFunction(std::shared_ptr<DETAIL::tInternalDragDropFunction> handler) {
    if (handler) internal_.push_back(std::move(handler));
}

void DragDropEventTarget::AddFileTypeFunction(const GP::FileTypeGroup* fileTypes,
                                              DETAIL::tFileTypeFunction::RequestFunction request,
                                              DETAIL::tFileTypeFunction::ReceiveFunction receive,
                                              std::function<void()> leave) {
    auto handler = std::make_shared<DETAIL::tFileTypeFunction>();
    handler->fileTypes = fileTypes;
    handler->request = std::move(request);
    handler->receive = std::move(receive);
    handler->leave = std::move(leave);
    external_.push_back(std::move(handler));
}

bool DragDropEventTarget::HandleEvent(std::uint32_t code, void* data) {
    if (data == nullptr) return false;
    auto& record = *static_cast<UIA::DragDropRequestEventData*>(data);
    switch (code) {
    case UIA::Event::DragOver:
        return OnDragRequest(record);
    case UIA::Event::Drop:
        // A drop counts only after an accepted request, since nothing but OnDragRequest sets
        // active_.
        return active_ != nullptr && active_->Receive(record);
    case UIA::Event::DragLeave:
        if (active_ == nullptr) return false;
        active_->Leave();
        active_ = nullptr;
        return true;
    default:
        return false;
    }
}

bool DragDropEventTarget::OnDragRequest(UIA::DragDropRequestEventData& request) {
    active_ = nullptr;
    if (!internal_.empty()) {
        UIA::InternalClipBoardFormat format;
        if (request.GetData(format) && format.payload != nullptr) {
            for (const auto& handler : internal_) {
                if (handler->typeId != format.payload->type) continue;
                if (handler->Request(request, *format.payload)) {
                    // A raw pointer is enough: the list shares ownership, and handlers are added
                    // but not removed before the destructor.
                    active_ = handler.get();
                    return true;
                }
            }
            // An in-process payload that no internal handler takes is still offered to the external ones.
        }
    }
    for (const auto& handler : external_) {
        if (handler->Request(request)) {
            active_ = handler.get();
            return true;
        }
    }
    return false;
}

bool DragDropEventTarget::AcceptRequest(UIA::DragDropRequestEventData& request, std::uint32_t effects) {
    request.AcceptEffect(this, effects);
    return true;
}

void DragDropSource::SetFunctions(QueryFunction query, StartFunction start) {
    query_ = std::move(query);
    start_ = std::move(start);
}

bool DragDropSource::CanStartDrag(const UIA::MouseEventData& record) {
    return query_ && query_({record.x, record.y});
}

bool DragDropSource::FilterEvent(std::uint32_t code, const UIA::MouseButtonEventData* data) {
    switch (code) {
    case WidgetEvent::Leave: {
        UIA::MouseButtonEventData none;
        (void)TrackDragStart(UIA::Event::MouseLeave, data ? data : &none);
        return false;
    }
    // Base plus 1 is the left button, so 100002 is its press; the right and middle buttons reach
    // the default case and start no drag.
    case WidgetEvent::Press + 1:
        return data != nullptr && TrackDragStart(UIA::Event::MouseButton, data) == Wait;
    case WidgetEvent::ReleaseOutside + 1:
    case WidgetEvent::Click + 1:
        if (data != nullptr) {
            // The tracking hears of the end of a press as a plain button event, so the action is
            // set to Released on a copy; the record itself is const.
            UIA::MouseButtonEventData release = *data;
            release.action = UIA::ButtonAction::Released;
            (void)TrackDragStart(UIA::Event::MouseButton, &release);
        }
        return false;
    case WidgetEvent::DragMove + 1: {
        if (data == nullptr) return false;
        const Result answer = TrackDragStart(UIA::Event::MouseDrag, data);
        // While the tracking still waits, the move is withheld from the widget's own input
        // handling.
        if (answer == Wait) return true;
        if (answer == StartNow && start_) {
            start_(*data);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace MV::MWL
