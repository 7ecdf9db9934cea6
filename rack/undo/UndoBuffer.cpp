/*
 * Carries out edits, keeps the recorded ones as steps and walks back and forth through them. A
 * submitted command runs first and is then recorded, merged into an earlier one or discarded.
 * While a group is open its commands collect outside the step list, and they join it as one step
 * when the outermost group ends. The lock is counted, and its outermost release trims the list and
 * tells the listeners.
 */
#include "rack/undo/UndoBuffer.h"

#include <algorithm>

namespace MV::PM {

bool UndoCommand::Apply(bool /*forward*/, UndoPhase /*phase*/) {
    return true;
}

void UndoSubscriber::SubmitCommand(std::unique_ptr<UndoCommand> command) {
    if (!command) return;
    command->SetSubscriber(this);
    if (UndoBuffer* buffer = GetUndoBuffer()) {
        buffer->AddCommand(this, std::move(command));
        return;
    }
    const bool ok = command->Apply(true, UndoPhase::Execute);
    // The command dies when this function ends, so it gets its discard call first, after a failure
    // too.
    command->OnDiscard();
    if (!ok) throw UndoSyncError("an edit could not be carried out");
}

UndoBuffer::UndoBuffer() {
    (void)mutex.Create();
}

UndoBuffer::~UndoBuffer() {
    // This hold keeps the one inside Reset from bringing the depth to 0, so no unlock event goes
    // out during destruction.
    Lock();
    Reset();
    listeners.clear();
    depth = 0;
    mutex.Unlock();
}

void UndoBuffer::Lock() {
    mutex.Lock();
    ++depth;
}

void UndoBuffer::Unlock() {
    // Only the outermost release does this work, and it still owns the mutex while the listeners
    // run. With two nested holds, the first release goes from 2 to 1 and skips it.
    if (--depth == 0) {
        Trim();
        Notify(UndoListener::kUnlocked);
    }
    mutex.Unlock();
}

namespace {
// Holds the buffer's lock for a scope.
class Held {
public:
    explicit Held(UndoBuffer& b)
        : buffer(b) {
        buffer.Lock();
    }
    ~Held() { buffer.Unlock(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    UndoBuffer& buffer;
};
} // namespace

bool UndoBuffer::CanUndo() {
    Held held(*this);
    return position > 0 && !open;
}

bool UndoBuffer::CanRedo() {
    Held held(*this);
    return position < static_cast<int>(steps.size()) && !open;
}

int UndoBuffer::UndoStepCount() {
    Held held(*this);
    return position;
}

std::u16string UndoBuffer::UndoName() {
    Held held(*this);
    return position > 0 ? steps[static_cast<std::size_t>(position - 1)].name : std::u16string{};
}

long UndoBuffer::ByteCount() {
    Held held(*this);
    long bytes = 0;
    for (const Step& s : steps)
        bytes += s.bytes;
    return bytes;
}

bool UndoBuffer::ApplyStep(Step& step, bool forward) {
    executing = true;
    bool ok = true;
    if (forward) {
        for (auto& c : step.commands) {
            ok = c->Apply(true, UndoPhase::Redo);
            if (!ok) break;
            c->done = true;
            c->undone = false;
        }
    } else {
        // Later commands may build on earlier ones, so they are reverted last to first. A failure
        // stops midway and leaves the step partly reverted, which is why callers reset the history
        // on false.
        for (auto it = step.commands.rbegin(); it != step.commands.rend(); ++it) {
            ok = (*it)->Apply(false, UndoPhase::Undo);
            if (!ok) break;
            (*it)->done = false;
            (*it)->undone = true;
        }
    }
    executing = false;
    return ok;
}

namespace {
bool ReplacesWholeSound(const std::vector<std::unique_ptr<UndoCommand>>& commands) {
    return std::any_of(commands.begin(), commands.end(), [](const auto& c) { return c->ReplacesWholeSound(); });
}
} // namespace

bool UndoBuffer::IsExecuting() {
    Held held(*this);
    return executing;
}

bool UndoBuffer::Undo() {
    Held held(*this);
    if (position == 0 || open) return false;
    if (!ApplyStep(steps[static_cast<std::size_t>(position - 1)], false)) {
        Reset();
        return false;
    }
    --position;
    // The undone step itself stays for redo; only the steps behind it go. With 5 steps and
    // position 3, undo makes position 2, checks index 2 and keeps 3 steps, dropping indexes 3 and
    // 4.
    if (ReplacesWholeSound(steps[static_cast<std::size_t>(position)].commands)) DropStepsAfter(position + 1);
    Notify(UndoListener::kUndone);
    return true;
}

bool UndoBuffer::Redo() {
    Held held(*this);
    if (position >= static_cast<int>(steps.size()) || open) return false;
    if (!ApplyStep(steps[static_cast<std::size_t>(position)], true)) {
        Reset();
        return false;
    }
    ++position;
    if (ReplacesWholeSound(steps[static_cast<std::size_t>(position - 1)].commands)) DropStepsAfter(position);
    Notify(UndoListener::kRedone);
    return true;
}

void UndoBuffer::Discard(Step& step) {
    for (auto it = step.commands.rbegin(); it != step.commands.rend(); ++it)
        (*it)->OnDiscard();
    step.commands.clear();
}

void UndoBuffer::Reset() {
    Held held(*this);
    if (open) {
        Discard(*open);
        open.reset();
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        Discard(*it);
    steps.clear();
    position = 0;
}

void UndoBuffer::DropStepsAfter(int count) {
    while (static_cast<int>(steps.size()) > count) {
        Discard(steps.back());
        steps.pop_back();
    }
}

void UndoBuffer::DropRedo() {
    while (static_cast<int>(steps.size()) > position) {
        Discard(steps.back());
        steps.pop_back();
    }
}

// Drops from the old end, so each removal also moves position down by one. With 23 small steps and
// position 22, three go, leaving 20 steps and position 19. At position 0 or 1 nothing is dropped,
// however many undone steps follow.
void UndoBuffer::Trim() {
    long bytes = 0;
    for (const Step& s : steps)
        bytes += s.bytes;
    // The newest done step always stays, however large it is.
    while (position > 1 && (static_cast<int>(steps.size()) > kMaxSteps || bytes > kMaxBytes)) {
        bytes -= steps.front().bytes;
        Discard(steps.front());
        steps.pop_front();
        --position;
    }
}

void UndoBuffer::AddCommand(UndoSubscriber* subscriber, std::unique_ptr<UndoCommand> command) {
    if (!command) return;
    Held held(*this);
    // The lock is recursive, so it does not stop the executing thread from coming back in through
    // Apply; this flag does.
    if (executing) {
        command->OnDiscard();
        throw UndoSyncError("an edit was submitted while another one was carried out");
    }
    command->SetSubscriber(subscriber);
    executing = true;
    const bool ok = command->Apply(true, UndoPhase::Execute);
    executing = false;
    if (!ok) {
        command->OnDiscard();
        throw UndoSyncError("an edit could not be carried out");
    }
    command->done = true;
    Notify(UndoListener::kExecuted);
    const bool records = recording && (subscriber == nullptr || subscriber->IsRecording());
    // An unrecorded command keeps its effect on the data and merely stays out of the history.
    if (!records || !command->OnAccept()) {
        command->OnDiscard();
        return;
    }
    Record(std::move(command));
    Notify(UndoListener::kAdded);
}

void UndoBuffer::Record(std::unique_ptr<UndoCommand> command) {
    if (open) {
        UndoCommand* last = open->commands.empty() ? nullptr : open->commands.back().get();
        // The newer command has already changed the data, so merging just drops it.
        if (last != nullptr && last->IsMergeable() && last->CanMergeWith(*command)) {
            command->OnDiscard();
            return;
        }
        open->bytes += command->GetSize();
        open->commands.push_back(std::move(command));
        return;
    }
    // Comes before the merge test, because a merged edit also changes the data that the undone
    // steps expect.
    DropRedo();
    if (position > 0) {
        Step& latest = steps[static_cast<std::size_t>(position - 1)];
        if (latest.commands.size() == 1 && latest.commands.front()->IsMergeable() &&
            latest.commands.front()->CanMergeWith(*command)) {
            command->OnDiscard();
            return;
        }
    }
    Step step;
    step.name = command->GetName();
    step.bytes = command->GetSize();
    step.commands.push_back(std::move(command));
    steps.push_back(std::move(step));
    ++position;
    // AddCommand's own hold counts as 1; a greater depth means an outer holder, whose last release
    // trims.
    if (depth <= 1) Trim();
}

void UndoBuffer::BeginGroup(std::u16string name) {
    // The lock stays held until the matching EndGroup, so other threads wait for the whole group.
    Lock();
    if (openDepth++ == 0) {
        open = std::make_unique<Step>();
        open->name = std::move(name);
    }
}

void UndoBuffer::EndGroup() {
    if (openDepth > 0 && --openDepth == 0 && open) {
        std::unique_ptr<Step> group = std::move(open);
        // An empty group adds no step and leaves the redo steps alone.
        if (!group->commands.empty()) {
            DropRedo();
            steps.push_back(std::move(*group));
            ++position;
        }
    }
    Unlock();
}

void UndoBuffer::CancelGroup() {
    Held held(*this);
    if (!open) return;
    const bool ok = ApplyStep(*open, false);
    // After a successful cancel the group stays open but empty, so later commands still join it
    // until EndGroup.
    Discard(*open);
    if (!ok) Reset();
}

bool UndoBuffer::HasOpenGroup() {
    Held held(*this);
    return openDepth > 0;
}

void UndoBuffer::AddListener(UndoListener* listener) {
    Held held(*this);
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void UndoBuffer::RemoveListener(UndoListener* listener) {
    Held held(*this);
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void UndoBuffer::Notify(int event) {
    const std::vector<UndoListener*> copy = listeners; // a listener may remove itself
    for (UndoListener* l : copy)
        l->OnUndoEvent(event);
}

UndoScope::UndoScope(UndoSubscriber& subscriber, std::u16string name)
    : buffer(subscriber.GetUndoBuffer())
    , grouping(false) {
    if (buffer == nullptr) return;
    buffer->Lock();
    grouping = subscriber.IsRecording() && buffer->IsRecording();
    // Asked before BeginGroup, which would itself make HasOpenGroup true.
    outermost = grouping && !buffer->HasOpenGroup();
    if (grouping) buffer->BeginGroup(std::move(name));
}

UndoScope::~UndoScope() {
    if (buffer == nullptr) return;
    if (grouping) buffer->EndGroup();
    buffer->Unlock();
}

void UndoScope::Cancel() {
    if (buffer != nullptr && grouping) buffer->CancelGroup();
}

} // namespace MV::PM
