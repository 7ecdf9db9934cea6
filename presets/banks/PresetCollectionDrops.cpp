// The edits of a preset collection that bring presets in from outside: the instrument's current sound, presets
// dragged from a view or pasted from the clipboard.

#include "presets/banks/Bank.h"
#include "presets/banks/PresetCommands.h"

#include <algorithm>

namespace MV::PM::MGR {

namespace {

constexpr char16_t kHiddenMark = u'\x1f';
constexpr std::u16string_view kNewName = u"<new>";

// The name as the views show it: the first U+001F of a longer name reads as a space.
std::u16string Shown(std::u16string name) {
    // A name that is the mark alone stays as it is, so it doesn't turn into a lone space.
    if (name.size() > 1) {
        if (const auto at = name.find(kHiddenMark); at != std::u16string::npos) name[at] = u' ';
    }
    return name;
}

} // namespace

// A plain collection agrees without asking; Bank has its own version that puts the question to the
// user.
bool PresetCollection::AskInsert() {
    return true;
}

// Layers the new preset: the selected preset's properties, the owner's shown values over them,
// then the current sound. The result is null without an owner, when no preset can be created or
// when the sound can't be written, so callers test it before naming or storing it.
std::unique_ptr<Preset> PresetCollection::GetEditBuffer() const {
    if (owner_ == nullptr) return nullptr;
    std::unique_ptr<Preset> preset = owner_->CreatePreset();
    if (!preset) return nullptr;
    TakeSelectionProperties(*preset);
    owner_->ApplyShownProperties(*preset);
    preset->SetName(std::u16string(kNewName));
    if (!owner_->WriteCurrentSound(*preset)) return nullptr;
    // Writing the sound took the instrument's texts of the current preset; the editor's values win over them.
    owner_->ApplyShownProperties(*preset);
    return preset;
}

void PresetCollection::TakeSelectionProperties(Preset& preset) const {
    if (isProtected) return;
    if (const Preset* source = GetSelectedPreset()) source->CopyPropertiesTo(preset);
}

// The name comes from the selected preset or, with nothing selected, from the owner's current
// sound. An empty name becomes "new sound", so a selected preset without a name doesn't fall back
// to the current sound's name.
void PresetCollection::NameLikeSelection(Preset& preset) const {
    const Preset* source = GetSelectedPreset();
    std::u16string name = source != nullptr ? source->GetName() : owner_ ? owner_->GetCurrentSoundName() : u"";
    if (name.empty()) name = u"new sound";
    preset.SetName(MakeUniqueName(std::move(name)));
}

bool PresetCollection::AppendRack() {
    if (isProtected) return false;
    UndoScope scope(*this, Translated("Append Rack"));
    ModifyBatch batch(*this);
    std::unique_ptr<Preset> preset = GetEditBuffer();
    if (!preset) {
        scope.Cancel();
        return false;
    }
    NameLikeSelection(*preset);
    // "<new>" followed by the hidden mark shows as "<new>" with a trailing space and matches here;
    // a bare "<new>" doesn't. The current sound's name then goes in as it is, without passing
    // through MakeUniqueName.
    if (Shown(preset->GetName()) == u"<new> " && owner_ && !owner_->GetCurrentSoundName().empty())
        preset->SetName(owner_->GetCurrentSoundName());
    // The address is taken before ownership moves away, because the index lookup and the owner's
    // notice below still need it.
    Preset* stored = preset.get();
    if (!StorePreset(std::move(preset))) return false;
    // The slot is selected without playing it: the rack already holds this sound.
    (void)SelectSound(IndexOf(stored), false);
    if (owner_) owner_->OnRackSaved(*stored);
    return true;
}

bool PresetCollection::SaveRack(int index, bool rename) {
    if (isProtected || index < 0 || index >= GetSlotCount()) return false;
    UndoScope scope(*this, Translated("Save Rack"));
    ModifyBatch batch(*this);
    std::unique_ptr<Preset> preset = GetEditBuffer();
    if (!preset) {
        scope.Cancel();
        return false;
    }
    if (rename) NameLikeSelection(*preset);
    Preset* stored = preset.get();
    if (!OverwriteSound(index, std::move(preset))) return false;
    if (owner_) owner_->OnRackSaved(*stored);
    return true;
}

bool PresetCollection::Append(const std::deque<Preset*>& presets) {
    if (isProtected) return false;
    UndoScope scope(*this, Translated("Append Presets"));
    ModifyBatch batch(*this);
    // Copies go in, so the listed presets stay with their owner. An empty list succeeds.
    for (const Preset* preset : presets) {
        std::unique_ptr<Preset> copy = CopyPreset(preset);
        if (!copy || !StorePreset(std::move(copy))) return false;
    }
    return true;
}

// Counts the empty slots in a row from the index on. With slots 2 and 3 empty and 4 filled, index
// 2 gives 2, index 4 gives 0, and so does an index past the end.
int PresetCollection::EmptyRunAt(int index) const {
    int run = 0;
    for (int i = std::max(index, 0); i < GetSlotCount() && IsSlotEmpty(i); ++i)
        ++run;
    return run;
}

bool PresetCollection::StoreAt(std::unique_ptr<Preset> preset, int index) {
    if (isProtected || !preset || index < 0) return false;
    if (index >= GetSlotCount()) {
        // Past the last slot: a bank's overflow bank takes the preset, another collection grows.
        if (PresetCollection* overflow = GetOverflowForStore(); overflow != nullptr && overflow != this)
            return overflow->StoreAt(std::move(preset), 0);
        if (!ProvideSpace(index, 1)) return false;
    }
    if (!IsSlotEmpty(index)) {
        // The nearest empty slot above limits how far presets shift. With none left up to the end,
        // nothing here moves and the preset goes to slot 0 of the overflow collection.
        const int empty = FirstEmptyFrom(index + 1);
        if (empty < 0) {
            PresetCollection* overflow = GetOverflowForStore();
            return overflow != nullptr && overflow != this && overflow->StoreAt(std::move(preset), 0);
        }
        // Runs from the top down so that each move lands in a slot already vacated. For index 2
        // with slot 4 empty, 3 goes to 4, then 2 to 3, and slot 2 takes the new preset.
        for (int slot = empty; slot > index; --slot)
            if (!MoveSound(slot - 1, slot)) return false;
    }
    return OverwriteSound(index, std::move(preset));
}

// Slots are emptied, not removed, so the indexes of the others hold. Presets not found in the
// source are skipped, and the list is cleared because its pointers must not be used afterwards.
void PresetCollection::DestroyDragSources(PresetDragData& data) {
    PresetCollection* source = data.source != nullptr ? data.source : this;
    for (const Preset* preset : data.presets)
        if (const int slot = source->IndexOf(preset); slot >= 0) (void)source->EmptySound(slot);
    data.presets.clear();
}

bool PresetCollection::DropPresets(PresetDragData& data, DropMode mode, int index, bool keepSources) {
    if (isProtected || mode == DropMode::None) return false;
    if (mode == DropMode::After) {
        ++index;
        mode = DropMode::Before;
    }
    index = std::max(index, 0);
    UndoScope scope(*this, u"Drop multiple Presets");
    ModifyBatch batch(*this);
    std::vector<std::unique_ptr<Preset>> copies;
    // The copies must exist before the next step, which can empty the very slots the payload
    // points to.
    for (const Preset* preset : data.presets)
        if (std::unique_ptr<Preset> copy = CopyPreset(preset)) copies.push_back(std::move(copy));
    // Emptying the sources first lets their slots count as room. Moving the presets of slots 4 and
    // 5 to before slot 4 finds a run of two empty slots and asks nothing. Sources in another
    // collection are left alone here.
    if (!keepSources && (data.source == this || data.presets.empty())) DestroyDragSources(data);
    // The target is emptied so that it counts as room too: one preset dropped onto a filled slot
    // replaces it without shifting others.
    if (mode == DropMode::Onto && !IsSlotEmpty(index)) (void)EmptySound(index);
    const int count = static_cast<int>(copies.size());
    if (GetFreeCapacity(index) < count && !AskToOverflow()) {
        scope.Cancel();
        return false;
    }
    if (EmptyRunAt(index) < count && !AskInsert()) {
        scope.Cancel();
        return false;
    }
    // Each copy is put at the same index and pushes the ones before it up: the last goes in first, so that the
    // presets end in the payload's order.
    for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy)
        if (!StoreAt(std::move(*copy), index)) {
            scope.Cancel();
            return false;
        }
    return true;
}

// Without an owner the answer is no, which makes DropPresets cancel.
bool Bank::AskInsert() {
    PresetCollectionOwner* owner = GetOwner();
    return owner != nullptr &&
           owner->Ask("ASK_IF_INSERT", Translated("Insert presets?"),
                      Translated("This will cause changes of MIDI program change numbers. Continue?"));
}

// The remembered overflow bank is used again only while the owner still lists it; otherwise a new
// one is created.
PresetCollection* Bank::GetOverflowForStore() {
    PresetCollectionOwner* owner = GetOwner();
    if (overflowBank_ != nullptr && owner != nullptr && owner->HoldsBank(overflowBank_)) return overflowBank_;
    return CreateOverflowBank();
}

void Bank::RemoveDroppedPresets(PresetDragData& data) {
    UndoScope scope(*this, Translated("Destroy Data"));
    DestroyDragSources(data);
}

} // namespace MV::PM::MGR
