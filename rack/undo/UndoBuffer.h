#pragma once
// The history of undoable edits: steps of one command or of a named group, at most 20 of them and 2 MiB of
// commands. Groups undo their commands in reverse order and redo them in order. A command recorded while the
// latest step can absorb it (same parameter, say) merges into it. A new step drops the redo branch. Every
// operation runs under the buffer's recursive lock, which scopes also hold across several submissions.

#include "rack/undo/UndoCommand.h"

#include "gp/threads/Mutex.h"

#include <deque>
#include <memory>
#include <vector>

namespace MV::PM {

// The owner of commands: a database, a container, a preset collection. Its record flag decides whether its
// commands enter the history or are executed and discarded.
class UndoSubscriber {
public:
    virtual ~UndoSubscriber() = default;
    virtual UndoBuffer* GetUndoBuffer() = 0;
    bool IsRecording() const { return recording; }
    void SetRecording(bool on) { recording = on; }

    // Makes this the command's subscriber and hands it to the buffer, which owns it from then on. Without a buffer
    // the command is executed and discarded at once.
    void SubmitCommand(std::unique_ptr<UndoCommand> command);

private:
    bool recording = true;
};

// Told what the history did; the editor's undo buttons listen.
class UndoListener {
public:
    enum Event : int { kAdded = 11305, kRedone = 11306, kUndone = 11307, kExecuted = 11308, kUnlocked = 11309 };
    virtual void OnUndoEvent(int event) = 0;

protected:
    ~UndoListener() = default;
};

class UndoBuffer {
public:
    static constexpr int kMaxSteps = 20;
    static constexpr long kMaxBytes = 0x200000;

    UndoBuffer();
    ~UndoBuffer();
    UndoBuffer(const UndoBuffer&) = delete;
    UndoBuffer& operator=(const UndoBuffer&) = delete;

    void Lock();
    // At depth 0 the history is trimmed to its limits and the listeners are told.
    void Unlock();

    bool IsRecording() const { return recording; }
    void SetRecording(bool on) { recording = on; }
    bool CanUndo();
    bool CanRedo();
    // One step back or forward; a step that fails resets the history. True when a step was taken.
    bool Undo();
    bool Redo();
    // Drops the whole history, the open group included.
    void Reset();
    // True while a command is being carried out, undone or redone (on any thread; the call takes the lock).
    [[nodiscard]] bool IsExecuting();

    // Executes the command and records it when the buffer and the subscriber record; otherwise discards it.
    // Throws UndoSyncError when it fails or when it is submitted from inside another command's Apply.
    void AddCommand(UndoSubscriber* subscriber, std::unique_ptr<UndoCommand> command);

    // Groups nest: the outermost one names the step. Cancel undoes what the open group has done so far.
    void BeginGroup(std::u16string name);
    void EndGroup();
    void CancelGroup();
    // True while a group is open: a group begun now joins it.
    [[nodiscard]] bool HasOpenGroup();

    void AddListener(UndoListener* listener);
    void RemoveListener(UndoListener* listener);

    int UndoStepCount();
    std::u16string UndoName();
    long ByteCount();

private:
    struct Step {
        std::u16string name;
        std::vector<std::unique_ptr<UndoCommand>> commands;
        long bytes = 0;
    };

    void Record(std::unique_ptr<UndoCommand> command);
    void DropRedo();
    void DropStepsAfter(int count);
    void Trim();
    static void Discard(Step& step);
    bool ApplyStep(Step& step, bool forward);
    void Notify(int event);

    GP::Mutex mutex;
    int depth = 0;
    bool recording = true;
    bool executing = false;
    std::deque<Step> steps; // oldest first
    int position = 0;       // steps before it are done, steps from it on are undone
    std::unique_ptr<Step> open;
    int openDepth = 0;
    std::vector<UndoListener*> listeners;
};

// A named group for the scope's lifetime, holding the buffer's lock.
class UndoScope {
public:
    UndoScope(UndoSubscriber& subscriber, std::u16string name);
    ~UndoScope();
    UndoScope(const UndoScope&) = delete;
    UndoScope& operator=(const UndoScope&) = delete;
    void Cancel();
    // True when this scope began the group that names the step, false when it joined an enclosing one. A joined
    // scope that cancels undoes the enclosing group's work too.
    [[nodiscard]] bool IsOutermost() const { return outermost; }

private:
    UndoBuffer* buffer;
    bool grouping;
    bool outermost = false;
};

} // namespace MV::PM
