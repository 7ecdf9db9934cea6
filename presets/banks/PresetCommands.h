#pragma once
// The undo commands that carry out every edit of a preset collection. A command that takes a preset out of the
// collection holds it, and the preset dies with the command only in the state in which the command owns it: that
// is what makes emptying, removing and overwriting undoable. Indexes are the callers' to check.

#include "presets/banks/PresetCollection.h"

namespace MV::PM::MGR {

// The protected flag set (or, for UnLockBank, cleared) when done, the other way when undone.
class LockBank : public UndoCommand {
public:
    LockBank(PresetCollection& collection, bool lock = true)
        : collection_(collection)
        , lock_(lock) {}
    bool Apply(bool forward, UndoPhase phase) override;

private:
    PresetCollection& collection_;
    bool lock_;
};

class UnLockBank : public LockBank {
public:
    explicit UnLockBank(PresetCollection& collection)
        : LockBank(collection, false) {}
};

// Exchanges the collection's selection with the held index, clamped to the slots; the same step undoes and redoes.
class SelectPreset : public UndoCommand {
public:
    SelectPreset(PresetCollection& collection, int index)
        : collection_(&collection)
        , index_(index) {}
    bool Apply(bool forward, UndoPhase phase) override;

private:
    PresetCollection* collection_;
    int index_;
};

// A slot inserted at the index holding the preset (or empty); later slots move up.
class InsertPreset : public UndoCommand {
public:
    InsertPreset(PresetCollection& collection, int index, std::unique_ptr<Preset> preset)
        : collection_(collection)
        , index_(index)
        , held_(std::move(preset)) {}
    bool Apply(bool forward, UndoPhase phase) override;

private:
    PresetCollection& collection_;
    int index_;
    std::unique_ptr<Preset> held_; // the preset while undone
};

// The slot at the index removed; later slots move down.
class RemovePreset : public UndoCommand {
public:
    RemovePreset(PresetCollection& collection, int index)
        : collection_(collection)
        , index_(index) {}
    bool Apply(bool forward, UndoPhase phase) override;

private:
    PresetCollection& collection_;
    int index_;
    std::unique_ptr<Preset> held_; // the removed slot's preset while done
};

// A change of a preset's properties, made by the caller between the construction and CaptureAfter: copies of the
// preset before and after it are put back on undo and redo.
class PresetSnapshot : public UndoCommand {
public:
    PresetSnapshot(PresetCollection& collection, Preset& target);
    void CaptureAfter(const Preset& target);
    bool Apply(bool forward, UndoPhase phase) override;

private:
    PresetCollection& collection_;
    Preset& target_;
    std::unique_ptr<Preset> before_;
    std::unique_ptr<Preset> after_;
};

// Exchanges the slot's preset with the held one; the same step undoes and redoes.
class AssignPointer : public UndoCommand {
public:
    AssignPointer(PresetCollection& collection, int index, std::unique_ptr<Preset> preset)
        : collection_(collection)
        , index_(index)
        , held_(std::move(preset)) {}
    bool Apply(bool forward, UndoPhase phase) override;

private:
    PresetCollection& collection_;
    int index_;
    std::unique_ptr<Preset> held_;
};

// Empties the slot, keeping its preset until undone or discarded.
class EmptyPreset : public AssignPointer {
public:
    EmptyPreset(PresetCollection& collection, int index)
        : AssignPointer(collection, index, nullptr) {}
};

// Holds a preset that is in no slot (one that could not be stored) until the history lets it go.
class DeletePreset : public UndoCommand {
public:
    explicit DeletePreset(std::unique_ptr<Preset> preset)
        : held_(std::move(preset)) {}
    bool Apply(bool /*forward*/, UndoPhase /*phase*/) override { return true; }

private:
    std::unique_ptr<Preset> held_;
};

// Sets the modified flag to the value both ways: undoing an edit does not make the collection unmodified.
class SetModified : public UndoCommand {
public:
    SetModified(PresetCollection& collection, bool value);
    bool Apply(bool forward, UndoPhase phase) override;

private:
    PresetCollection& collection_;
    bool value_;
};

} // namespace MV::PM::MGR
