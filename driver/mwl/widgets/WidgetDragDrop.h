#pragma once
// The two drag-and-drop bases of every widget. DragDropEventTarget receives drags: it keeps drop handlers in order
// of registration, picks the first one that accepts a drag request and routes the drop and the leave to it.
// DragDropSource starts drags: it watches the widget's pointer events and, once a press has moved far enough,
// calls the widget's drag-start function (which starts the drag through the UI layer's manager).

#include "uia/clipboard/ClipBoardFormat.h"
#include "uia/dragdrop/DragDrop.h"
#include "uia/events/EventTarget.h"
#include "uia/events/Events.h"

#include "gp/files/FilePath.h"
#include "gp/filetypes/FileTypes.h"

#include <functional>
#include <memory>
#include <vector>

namespace MV::MWL {

namespace DETAIL {

class tDragDropFunction {
public:
    virtual ~tDragDropFunction() = default;
    virtual bool Receive(UIA::DragDropReceiveEventData& data) = 0;
    void Leave() {
        if (leave) leave();
    }
    std::function<void()> leave;
};

// Data offered by any program, by clipboard format.
class tExternalDragDropFunction : public tDragDropFunction {
public:
    virtual bool Request(UIA::DragDropRequestEventData& data) = 0;
};

// Dropped files whose type belongs to a group (null: the foundation library's default group).
class tFileTypeFunction : public tExternalDragDropFunction {
public:
    using RequestFunction = std::function<bool(UIA::DragDropRequestEventData&)>;
    using ReceiveFunction = std::function<bool(UIA::DragDropReceiveEventData&, const std::vector<GP::FilePath>&)>;

    [[nodiscard]] std::vector<GP::FilePath> GetMatchingFiles(const UIA::DragDropRequestEventData& data) const;
    bool Request(UIA::DragDropRequestEventData& data) override;
    bool Receive(UIA::DragDropReceiveEventData& data) override;

    const GP::FileTypeGroup* fileTypes = nullptr;
    RequestFunction request;
    ReceiveFunction receive;
};

// Data in one clipboard format F (for example the UI layer's text format).
template <class F>
class tExternalFunction : public tExternalDragDropFunction {
public:
    bool Request(UIA::DragDropRequestEventData& data) override {
        return data.HasData(F::GetFormatId()) && request && request(data);
    }
    bool Receive(UIA::DragDropReceiveEventData& data) override {
        F format;
        if (!data.GetData(format) || !receive) return false;
        return receive(data, format);
    }
    std::function<bool(UIA::DragDropRequestEventData&)> request;
    std::function<bool(UIA::DragDropReceiveEventData&, F&)> receive;
};

// In-process payloads of one type id.
class tInternalDragDropFunction : public tDragDropFunction {
public:
    virtual bool Request(UIA::DragDropRequestEventData& data, UIA::DragDropData& payload) = 0;
    std::uint32_t typeId = 0;
};

template <class F>
class tInternalFunction : public tInternalDragDropFunction {
public:
    bool Request(UIA::DragDropRequestEventData& data, UIA::DragDropData& payload) override {
        return request && request(data, static_cast<F&>(payload));
    }
    bool Receive(UIA::DragDropReceiveEventData& data) override {
        UIA::DragDropData* payload = data.GetInternalData(typeId);
        if (payload == nullptr || payload->type != typeId || !receive) return false;
        return receive(data, static_cast<F&>(*payload));
    }
    std::function<bool(UIA::DragDropRequestEventData&, F&)> request;
    std::function<bool(UIA::DragDropReceiveEventData&, F&)> receive;
};

} // namespace DETAIL

class DragDropEventTarget : public UIA::EventTarget {
public:
    DragDropEventTarget() = default;
    DragDropEventTarget(const DragDropEventTarget&) = delete;
    DragDropEventTarget& operator=(const DragDropEventTarget&) = delete;
    ~DragDropEventTarget() override;

    void AddExternalFunction(std::shared_ptr<DETAIL::tExternalDragDropFunction> handler);
    void AddInternalFunction(std::shared_ptr<DETAIL::tInternalDragDropFunction> handler);
    void AddFileTypeFunction(const GP::FileTypeGroup* fileTypes, DETAIL::tFileTypeFunction::RequestFunction request,
                             DETAIL::tFileTypeFunction::ReceiveFunction receive, std::function<void()> leave = {});

    // 1300 request, 1301 drop (to the handler that accepted), 1303 leave.
    bool HandleEvent(std::uint32_t code, void* data) override;
    bool OnDragRequest(UIA::DragDropRequestEventData& request);
    // Accepts for this target with one of the effects (the modifier keys choose); always true.
    bool AcceptRequest(UIA::DragDropRequestEventData& request, std::uint32_t effects);

    [[nodiscard]] DETAIL::tDragDropFunction* GetActiveHandler() const { return active_; }

private:
    std::vector<std::shared_ptr<DETAIL::tExternalDragDropFunction>> external_;
    std::vector<std::shared_ptr<DETAIL::tInternalDragDropFunction>> internal_;
    DETAIL::tDragDropFunction* active_ = nullptr;
};

class DragDropSource : public UIA::DropSource {
public:
    using QueryFunction = std::function<bool(GP::Point)>;
    using StartFunction = std::function<void(const UIA::MouseButtonEventData&)>;

    void SetFunctions(QueryFunction query, StartFunction start);
    // True when a query function says a drag may start at the record's position.
    bool CanStartDrag(const UIA::MouseEventData& record) override;
    // Runs before the widget's own input handling; true when the event was taken for a drag.
    bool FilterEvent(std::uint32_t code, const UIA::MouseButtonEventData* data);

private:
    QueryFunction query_;
    StartFunction start_;
};

} // namespace MV::MWL
