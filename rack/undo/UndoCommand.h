#pragma once
// One undoable edit. The undo buffer executes it (phase 0), undoes (phase 1) and redoes it (phase 2), and calls
// OnDiscard exactly once when it drops it: a command that took an object out of the data keeps it, and deletes it
// on discard only in the state in which it owns it.

#include <string>

namespace MV::PM {

class UndoBuffer;
class UndoSubscriber;

enum class UndoPhase : int { Execute = 0, Undo = 1, Redo = 2 };

class UndoCommand {
public:
    virtual ~UndoCommand() = default;

    // forward: true for execution and redo. False reports that the data no longer matches the history.
    virtual bool Apply(bool forward, UndoPhase phase);
    virtual bool OnAccept() { return true; }
    virtual bool OnDiscard() { return true; }
    virtual bool IsMergeable() const { return false; }
    // True when `newer`, just executed, can be folded into this command (which then stands for both).
    virtual bool CanMergeWith(const UndoCommand& /*newer*/) const { return false; }
    virtual int GetTypeId() const { return -1; }
    // True for a command that replaces every component of the sound (a preset load): the commands recorded after
    // it point at components that are gone once it is undone or redone, so those steps go with it.
    virtual bool ReplacesWholeSound() const { return false; }
    // Bytes the command holds, counted against the buffer's memory limit.
    virtual int GetSize() const { return kBaseSize; }

    bool IsDone() const { return done; }
    bool IsUndone() const { return undone; }
    const std::u16string& GetName() const { return name; }
    void SetName(std::u16string n) { name = std::move(n); }
    UndoSubscriber* GetSubscriber() const { return subscriber; }
    void SetSubscriber(UndoSubscriber* s) { subscriber = s; }

    static constexpr int kBaseSize = 52;

private:
    friend class UndoBuffer;
    bool done = false;
    bool undone = false;
    std::u16string name;
    UndoSubscriber* subscriber = nullptr;
};

// The program's own error for a history that no longer matches the data, or a command submitted while another one
// executes. Derives from no standard exception; callers report it and reset the buffer.
class UndoSyncError {
public:
    explicit UndoSyncError(const char* what)
        : message(what) {}
    const char* What() const { return message; }

private:
    const char* message;
};

} // namespace MV::PM
