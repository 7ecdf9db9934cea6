/*
 * Carries out and reverses the edits of a collection's slots, selection and flags. Insert and
 * remove mirror each other around one held pointer, while selection and slot exchange are swaps
 * that ignore the direction. Slot indexes are used unchecked, so a command must meet the slots in
 * the state it was made for.
 */
#include "presets/banks/PresetCommands.h"

#include "gp/locale/TranslationTable.h"

#include <algorithm>
#include <iterator>

namespace MV::PM::MGR {

bool LockBank::Apply(bool forward, UndoPhase /*phase*/) {
    // Locking gives true when done and false when undone; with lock_ false the comparison yields
    // the reverse.
    collection_.isProtected = forward == lock_;
    collection_.NotifyChanged();
    return true;
}

bool SelectPreset::Apply(bool /*forward*/, UndoPhase /*phase*/) {
    if (collection_ == nullptr) return false;
    const int previous = collection_->selected_;
    const int last = collection_->GetSlotCount() - 1;
    // A collection without slots gets -1, no selection; clamp would need an upper bound of at
    // least 0.
    collection_->selected_ = last < 0 ? -1 : std::clamp(index_, 0, last);
    index_ = previous;
    collection_->NotifyChanged();
    return true;
}

bool InsertPreset::Apply(bool forward, UndoPhase /*phase*/) {
    auto& slots = collection_.slots;
    if (forward) {
        slots.insert(slots.begin() + index_, std::move(held_));
    } else {
        // The preset is moved out before the erase, which would otherwise destroy it with its
        // slot.
        held_ = std::move(slots[static_cast<std::size_t>(index_)]);
        slots.erase(slots.begin() + index_);
    }
    return true;
}

bool RemovePreset::Apply(bool forward, UndoPhase /*phase*/) {
    auto& slots = collection_.slots;
    if (forward) {
        held_ = std::move(slots[static_cast<std::size_t>(index_)]);
        slots.erase(slots.begin() + index_);
    } else {
        slots.insert(slots.begin() + index_, std::move(held_));
    }
    return true;
}

PresetSnapshot::PresetSnapshot(PresetCollection& collection, Preset& target)
    : collection_(collection)
    , target_(target)
    , before_(collection.CopyPreset(&target)) {}

void PresetSnapshot::CaptureAfter(const Preset& target) {
    after_ = collection_.CopyPreset(&target);
}

bool PresetSnapshot::Apply(bool forward, UndoPhase phase) {
    // The caller has already changed the preset when the command first runs, so only undo and redo
    // copy anything.
    if (phase == UndoPhase::Execute) return true;
    const Preset* source = forward ? after_.get() : before_.get();
    if (source != nullptr) source->CopyTo(target_);
    if (PresetCollectionOwner* owner = collection_.GetOwner()) owner->RedrawPresetForm();
    return true;
}

bool AssignPointer::Apply(bool /*forward*/, UndoPhase /*phase*/) {
    std::swap(collection_.slots[static_cast<std::size_t>(index_)], held_);
    return true;
}

SetModified::SetModified(PresetCollection& collection, bool value)
    : collection_(collection)
    , value_(value) {
    SetName(GP::GetApplicationTranslationTable().TranslateW("Set Bank Modified"));
}

bool SetModified::Apply(bool /*forward*/, UndoPhase /*phase*/) {
    collection_.modified = value_;
    collection_.NotifyChanged();
    return true;
}

} // namespace MV::PM::MGR
