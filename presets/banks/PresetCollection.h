#pragma once
// An ordered array of preset slots whose index is the MIDI program number of the preset in it, with a selected
// slot, a protected flag that refuses every edit and a modified flag. Every edit runs in a named undo scope and is
// carried out by the preset undo commands, so that it can be undone whole; a compound edit marks the collection
// modified once. Banks derive from it.
//
// Edited on the GUI thread only. The owner (the preset manager) gives the undo buffer, makes presets and refreshes
// the views; it outlives the collection.

#include "gp/files/FilePath.h"
#include "presets/banks/BankRecord.h"
#include "rack/undo/UndoBuffer.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace MV::PM::MGR {

class Bank;
class PresetCollection;

// What a collection needs of the preset manager that owns it.
class PresetCollectionOwner {
public:
    virtual UndoBuffer* GetUndoBuffer() = 0;
    // A new empty preset made by the instrument; null when none can be made.
    virtual std::unique_ptr<Preset> CreatePreset() = 0;
    // The slots, the selection or the flags of the collection changed: the lists showing it are refreshed.
    virtual void OnCollectionChanged(PresetCollection& /*collection*/) {}
    // A preset's properties changed: the preset form is redrawn.
    virtual void RedrawPresetForm() {}
    // The user selected a preset to play.
    virtual void LoadPresetIntoSynth(Preset& /*preset*/) {}

    // The folder banks are saved in; empty when there is none.
    [[nodiscard]] virtual GP::FilePath GetPresetManagerFolder() const = 0;
    // A named yes-or-no question of the preset form, with the answer remembered under its name; false without a form.
    [[nodiscard]] virtual bool Ask(const char* /*name*/, const std::u16string& /*title*/,
                                   const std::u16string& /*text*/) {
        return false;
    }
    // A new full-size bank appended to the bank list; null when the owner keeps no list.
    virtual Bank* NewBank() { return nullptr; }
    [[nodiscard]] virtual bool HoldsBank(const Bank* /*bank*/) const { return false; }
    // Names the bank made to take what did not fit into bank.
    virtual void NameOverflowBank(Bank& /*overflow*/, const Bank& /*bank*/) {}
    virtual void SelectBank(Bank& /*bank*/, bool /*load*/) {}
    // The instrument's current sound written into the preset (its state and properties); false when it could not be.
    [[nodiscard]] virtual bool WriteCurrentSound(Preset& /*preset*/) { return false; }
    // The current sound was stored into the preset of a collection: the rack counts as saved.
    virtual void OnRackSaved(Preset& /*stored*/) {}
    // The name of the sound being worked on; empty when there is none.
    [[nodiscard]] virtual std::u16string GetCurrentSoundName() const { return {}; }
    // A preset being made from the current sound takes the properties the owner's property editor shows (edits the
    // user has not committed yet included); nothing without an editor or while it shows no preset.
    virtual void ApplyShownProperties(Preset& /*preset*/) {}

protected:
    ~PresetCollectionOwner() = default;
};

// Presets on their way into a collection: dragged from a view, or pasted from the clipboard. The presets are not
// owned; those of a drag stay in their slots until the drop is done.
struct PresetDragData {
    // Where the presets lie; null for presets in no collection.
    PresetCollection* source = nullptr;
    std::deque<Preset*> presets;
    // The payload stands for the instrument's current sound rather than for stored presets.
    bool fromRack = false;
    // Set by a target that took copies and expects the source to give its presets up.
    bool moved = false;
};

// How a drop meets its target slot.
enum class DropMode : std::int32_t { None = 0, Onto = 1, Before = 2, After = 3 };

class PresetCollection : public UndoSubscriber, public PRS::PresetCollection {
public:
    static constexpr int kNoLimit = std::numeric_limits<std::int32_t>::max();

    PresetCollection() = default;
    // Empties the slots without recording; the owner's history, which may point into them, is reset.
    ~PresetCollection() override;

    UndoBuffer* GetUndoBuffer() override { return owner_ ? owner_->GetUndoBuffer() : nullptr; }
    void SetOwner(PresetCollectionOwner* owner) { owner_ = owner; }
    [[nodiscard]] PresetCollectionOwner* GetOwner() const { return owner_; }

    // Empties every slot through undo commands, then drops the slot array. A protected collection stays protected.
    virtual void Clear();
    // Stores into the first empty slot at or after the selection, making room at the end when there is none.
    virtual bool StorePreset(std::unique_ptr<Preset> preset);
    // Makes count empty slots available from index.
    virtual bool ProvideSpace(int index, int count);
    [[nodiscard]] virtual std::u16string GetName() const { return name_; }
    [[nodiscard]] virtual int GetFreeCapacity(int /*from*/) const { return kNoLimit; }
    virtual bool Save(bool /*direct*/) { return false; }
    [[nodiscard]] virtual bool IsBank() const { return false; }
    virtual void OnModifiedChanged() {}
    // False when protected; else count empty slots (or slots removed) at index.
    virtual bool InsertSlots(int index, int count);
    virtual bool RemoveSlots(int index, int count);

    void SetName(std::u16string name) { name_ = std::move(name); }
    // A non-zero code becomes the category; 0 gives the category of new collections.
    void SetCategory(std::int32_t code) { category = code != 0 ? code : kDefaultCategory; }
    [[nodiscard]] int GetSelectedIndex() const { return selected_; }
    void ClearSelection() { selected_ = -1; }
    [[nodiscard]] Preset* GetSelectedPreset() const { return GetSlot(selected_); }
    [[nodiscard]] int IndexOf(const Preset* preset) const;
    // start -1 counts as 0; -1 when there is none.
    [[nodiscard]] int FirstEmptyFrom(int start) const;
    [[nodiscard]] int FirstOccupiedFrom(int start) const;
    [[nodiscard]] int LastOccupiedUpTo(int index) const;
    [[nodiscard]] bool IsProtected() const { return isProtected; }
    [[nodiscard]] bool IsModified() const { return modified; }
    [[nodiscard]] int GetSlotCount() const { return static_cast<int>(slots.size()); }
    // Null for an empty slot or an index outside the slots.
    [[nodiscard]] Preset* GetSlot(int index) const;
    [[nodiscard]] bool IsSlotEmpty(int index) const { return GetSlot(index) == nullptr; }

    // A copy made by the owner; null for null or without an owner.
    [[nodiscard]] std::unique_ptr<Preset> CopyPreset(const Preset* preset) const;
    // name with "(N)" appended, N above every number this collection's presets of the same stem carry.
    [[nodiscard]] std::u16string MakeUniqueName(std::u16string name) const;

    bool Protect();
    bool Unprotect();
    // direct: the flag is set at once, outside the history (after a save); else through a command.
    void SetModified(bool value, bool direct);
    // Selects the slot (clamped to the slots); with load the preset there is played.
    bool SelectSound(int index, bool load);
    bool EmptySound(int index);
    bool EmptyPreset(const Preset* preset) { return EmptySound(IndexOf(preset)); }
    // Renames the selected preset.
    bool RenameSound(std::u16string name);
    // The change applied to a preset of this collection as one undo step under the name; false when protected or
    // when the preset is not here.
    bool ChangePreset(Preset& preset, const std::u16string& stepName, const std::function<void(Preset&)>& change);
    // Puts the preset into the slot; the slot's former preset is kept by the history.
    bool OverwriteSound(int index, std::unique_ptr<Preset> preset);
    // Moves the preset of slot from onto slot to, replacing what was there. A move onto its own slot changes nothing.
    bool MoveSound(int from, int to);
    // Removes the empty slots after the last preset.
    bool RemoveTail();
    // Packs the presets at the lowest slots, in their order.
    bool CleanUp();

    // A new preset holding the instrument's current sound under the name "<new>"; null when it cannot be made.
    [[nodiscard]] std::unique_ptr<Preset> GetEditBuffer() const;
    // The selected preset's properties (author, attributes, comment, rating) copied into the preset.
    void TakeSelectionProperties(Preset& preset) const;
    // The preset named after the selected preset, else after the current sound, made unique in this collection.
    void NameLikeSelection(Preset& preset) const;
    // The current sound stored as a new preset in the first free slot at or after the selection, which then
    // selects it.
    bool AppendRack();
    // The current sound stored into the slot, replacing what was there; with rename it takes the selection's name.
    bool SaveRack(int index, bool rename);
    bool SaveRackToSelection() { return selected_ >= 0 && SaveRack(selected_, false); }
    // Appends copies of the presets at the first free slots, in their order.
    bool Append(const std::deque<Preset*>& presets);
    // Puts the preset at the index, moving the presets from there up to the next empty slot one place up. Without
    // an empty slot after the index a bank hands the preset to its overflow bank.
    bool StoreAt(std::unique_ptr<Preset> preset, int index);
    // Copies of the payload's presets put at the index (onto it, or before it), in the payload's order. Presets
    // dragged within this collection are moved unless keepSources; an insertion that shifts presets asks first,
    // and a refusal leaves everything as it was.
    bool DropPresets(PresetDragData& data, DropMode mode, int index, bool keepSources);
    // The payload's presets that lie in its source collection (this one when none is named) are emptied there; the
    // payload is emptied.
    void DestroyDragSources(PresetDragData& data);
    // The number of empty slots from the index up to the first occupied one.
    [[nodiscard]] int EmptyRunAt(int index) const;
    [[nodiscard]] std::int32_t GetCategory() const { return category; }

    // Asks the owner to refresh what shows the collection; redraws the preset form.
    void NotifyChanged();
    void RefreshView();

protected:
    // The question before presets are inserted, which moves the later ones to other program numbers.
    [[nodiscard]] virtual bool AskInsert();
    // Where presets go that no longer fit behind the index: a bank's overflow bank; null for none.
    virtual PresetCollection* GetOverflowForStore() { return nullptr; }
    // Whether presets that do not fit may go to new banks; a collection without a limit never needs to.
    [[nodiscard]] virtual bool AskToOverflow() { return false; }

    // Hands the command to the history. A history that no longer matches the data is reset, and the edit is lost.
    bool Submit(std::unique_ptr<UndoCommand> command);
    [[nodiscard]] static std::u16string Translated(const char* key);

    // Marks the collection modified once when the outermost slot-changing operation ends.
    class ModifyBatch {
    public:
        explicit ModifyBatch(PresetCollection& collection);
        ~ModifyBatch();
        ModifyBatch(const ModifyBatch&) = delete;
        ModifyBatch& operator=(const ModifyBatch&) = delete;

    private:
        PresetCollection& collection_;
        bool registered_;
    };

private:
    friend class SelectPreset;

    int selected_ = -1;
    PresetCollectionOwner* owner_ = nullptr;
    bool batchOpen_ = false;
    std::u16string name_ = u"<none>";
};

// The presets cut or copied by the user, owned here until pasted or cleared. GUI thread only.
class PresetClipboard {
public:
    [[nodiscard]] static PresetClipboard& Get();
    [[nodiscard]] int Count() const { return static_cast<int>(presets_.size()); }
    // The preset at index, kept here; null past the end.
    [[nodiscard]] const Preset* At(int index) const {
        return index >= 0 && index < Count() ? presets_[static_cast<std::size_t>(index)].get() : nullptr;
    }
    void Append(std::unique_ptr<Preset> preset);
    // Gives the preset at index and lowers index by one, since the ones after it move down; null when the index
    // is negative or past the end.
    [[nodiscard]] std::unique_ptr<Preset> TakeAt(int& index);
    // Deletes every preset, last first.
    void Clear();

private:
    std::vector<std::unique_ptr<Preset>> presets_;
};

} // namespace MV::PM::MGR
