/*
 * Carries out slot edits as undo commands and builds the larger edits from the smaller ones. An
 * edit typically checks the protected flag, opens an undo scope and a ModifyBatch, then submits
 * its commands; nested calls open their own inside these. The scope is declared before the batch,
 * so the batch ends first and its modified command still falls into the same scope. Searches
 * return -1 for no match, and callers test for it before they touch a slot. The clipboard at the
 * end is separate and records no history.
 */
#include "presets/banks/PresetCollection.h"

#include "gp/locale/TranslationTable.h"
#include "presets/banks/PresetCommands.h"

#include <algorithm>
#include <charconv>

namespace MV::PM::MGR {

namespace {

constexpr char16_t kHiddenMark = u'\x1f';

// The first U+001F goes when the name is longer than one character.
std::u16string WithoutHiddenMark(std::u16string name) {
    // A name that is nothing but the mark is kept, so that it does not become empty.
    if (name.size() > 1) {
        if (const auto at = name.find(kHiddenMark); at != std::u16string::npos) name.erase(at, 1);
    }
    return name;
}

// The number N of a name ending in "(N)" and the stem before that "(".
bool SplitCounter(const std::u16string& name, std::u16string& stem, long long& number) {
    if (name.empty() || name.back() != u')') return false;
    const auto open = name.rfind(u'(');
    if (open == std::u16string::npos) return false;
    std::string digits;
    for (std::size_t i = open + 1; i + 1 < name.size(); ++i) {
        if (name[i] > 0x7f) return false;
        digits += static_cast<char>(name[i]);
    }
    long long parsed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (error != std::errc() || end != digits.data() + digits.size()) parsed = 0;
    stem = name.substr(0, open);
    number = parsed;
    return true;
}

} // namespace

PresetCollection::~PresetCollection() {
    // The history goes first, while the presets its commands may point to still exist. This asks
    // the owner for the buffer, so the owner must still be alive.
    if (UndoBuffer* buffer = GetUndoBuffer()) buffer->Reset();
    slots.clear();
}

std::u16string PresetCollection::Translated(const char* key) {
    return GP::GetApplicationTranslationTable().TranslateW(key);
}

bool PresetCollection::Submit(std::unique_ptr<UndoCommand> command) {
    try {
        SubmitCommand(std::move(command));
        return true;
    } catch (const UndoSyncError&) {
        if (UndoBuffer* buffer = GetUndoBuffer()) buffer->Reset();
        return false;
    }
}

void PresetCollection::NotifyChanged() {
    if (owner_) owner_->OnCollectionChanged(*this);
}

void PresetCollection::RefreshView() {
    if (owner_) owner_->RedrawPresetForm();
}

// Only the batch that finds none open registers itself; registered_ is therefore set before the
// body raises batchOpen_. Nested batches do nothing at their end.
PresetCollection::ModifyBatch::ModifyBatch(PresetCollection& collection)
    : collection_(collection)
    , registered_(!collection.batchOpen_) {
    collection_.batchOpen_ = true;
}

// Runs on every way out of the edit, early returns included.
PresetCollection::ModifyBatch::~ModifyBatch() {
    if (!registered_) return;
    collection_.SetModified(true, false);
    collection_.batchOpen_ = false;
}

// An index outside the slots gives null, so IsSlotEmpty is true for it too. Code about to fill a
// slot must check the range itself, as OverwriteSound does.
Preset* PresetCollection::GetSlot(int index) const {
    if (index < 0 || index >= GetSlotCount()) return nullptr;
    return slots[static_cast<std::size_t>(index)].get();
}

int PresetCollection::IndexOf(const Preset* preset) const {
    // Empty slots hold null too, so without this test a null preset would be found in the first of
    // them.
    if (preset == nullptr) return -1;
    for (int i = 0; i < GetSlotCount(); ++i)
        if (slots[static_cast<std::size_t>(i)].get() == preset) return i;
    return -1;
}

int PresetCollection::FirstEmptyFrom(int start) const {
    for (int i = std::max(start, 0); i < GetSlotCount(); ++i)
        if (IsSlotEmpty(i)) return i;
    return -1;
}

int PresetCollection::FirstOccupiedFrom(int start) const {
    for (int i = std::max(start, 0); i < GetSlotCount(); ++i)
        if (!IsSlotEmpty(i)) return i;
    return -1;
}

int PresetCollection::LastOccupiedUpTo(int index) const {
    for (int i = std::min(index, GetSlotCount() - 1); i >= 0; --i)
        if (!IsSlotEmpty(i)) return i;
    return -1;
}

std::unique_ptr<Preset> PresetCollection::CopyPreset(const Preset* preset) const {
    if (preset == nullptr || owner_ == nullptr) return nullptr;
    auto copy = owner_->CreatePreset();
    if (copy) preset->CopyTo(*copy);
    return copy;
}

// A counter is appended even when the name is still free: "Lead" becomes "Lead(1)". With "Lead(5)"
// in a slot, "Lead(2)" is split into "Lead" and 2, the counter starts at 3, the highest found is
// 5, and the result is "Lead(6)".
std::u16string PresetCollection::MakeUniqueName(std::u16string name) const {
    name = WithoutHiddenMark(std::move(name));
    long long counter = 1;
    std::u16string stem;
    long long number = 0;
    if (name.find(u'(') != std::u16string::npos && SplitCounter(name, stem, number)) {
        name = stem;
        counter = number + 1;
    }
    long long highest = 0;
    for (const auto& preset : slots) {
        if (!preset) continue;
        if (SplitCounter(WithoutHiddenMark(preset->GetName()), stem, number) && stem == name)
            highest = std::max(highest, number);
    }
    if (highest >= counter) counter = highest + 1;
    const std::string digits = std::to_string(counter);
    return name + u"(" + std::u16string(digits.begin(), digits.end()) + u")";
}

bool PresetCollection::Protect() {
    if (isProtected) return false;
    UndoScope scope(*this, Translated("Protect Bank"));
    return Submit(std::make_unique<LockBank>(*this));
}

bool PresetCollection::Unprotect() {
    if (!isProtected) return false;
    UndoScope scope(*this, Translated("Unprotect Bank"));
    return Submit(std::make_unique<UnLockBank>(*this));
}

// The direct way tells the owner; the recorded way calls OnModifiedChanged instead.
void PresetCollection::SetModified(bool value, bool direct) {
    if (direct) {
        modified = value;
        NotifyChanged();
        return;
    }
    (void)Submit(std::make_unique<MGR::SetModified>(*this, value));
    OnModifiedChanged();
}

bool PresetCollection::SelectSound(int index, bool load) {
    UndoScope scope(*this, Translated("Select Sound"));
    if (!Submit(std::make_unique<SelectPreset>(*this, index))) return false;
    if (load && owner_) {
        // Read after the command has run, because the slot selected may differ from the index
        // asked for.
        if (Preset* preset = GetSelectedPreset()) owner_->LoadPresetIntoSynth(*preset);
        NotifyChanged();
    }
    RefreshView();
    return true;
}

bool PresetCollection::EmptySound(int index) {
    if (isProtected || IsSlotEmpty(index)) return false;
    UndoScope scope(*this, Translated("Empty Sound"));
    ModifyBatch batch(*this);
    // The MGR:: prefix names the command class; the plain name would find the member function
    // EmptyPreset.
    return Submit(std::make_unique<MGR::EmptyPreset>(*this, index));
}

bool PresetCollection::RenameSound(std::u16string name) {
    Preset* preset = GetSelectedPreset();
    if (preset == nullptr || name.empty() || isProtected) return false;
    UndoScope scope(*this, Translated("Rename Sound"));
    ModifyBatch batch(*this);
    // The snapshot is built before the name changes and completed after it, so that the command
    // holds both states.
    auto snapshot = std::make_unique<PresetSnapshot>(*this, *preset);
    preset->SetName(std::move(name));
    snapshot->CaptureAfter(*preset);
    const bool done = Submit(std::move(snapshot));
    NotifyChanged();
    return done;
}

// The change edits the preset in place and must not remove it from its slot, since the preset is
// captured again afterwards.
bool PresetCollection::ChangePreset(Preset& preset, const std::u16string& stepName,
                                    const std::function<void(Preset&)>& change) {
    if (isProtected || IndexOf(&preset) < 0) return false;
    UndoScope scope(*this, stepName);
    ModifyBatch batch(*this);
    auto snapshot = std::make_unique<PresetSnapshot>(*this, preset);
    change(preset);
    snapshot->CaptureAfter(preset);
    const bool done = Submit(std::move(snapshot));
    NotifyChanged();
    return done;
}

// The call takes the preset over, so a refused one is deleted.
bool PresetCollection::OverwriteSound(int index, std::unique_ptr<Preset> preset) {
    if (isProtected || index < 0 || index >= GetSlotCount()) return false;
    UndoScope scope(*this, Translated("Overwrite Sound"));
    ModifyBatch batch(*this);
    if (!IsSlotEmpty(index) && !Submit(std::make_unique<MGR::EmptyPreset>(*this, index))) return false;
    return Submit(std::make_unique<AssignPointer>(*this, index, std::move(preset)));
}

bool PresetCollection::MoveSound(int from, int to) {
    if (isProtected || from < 0 || to < 0 || from >= GetSlotCount() || to >= GetSlotCount()) return false;
    if (from == to) return true; // emptying the destination first would delete the preset being moved
    UndoScope scope(*this, Translated("Move Sound"));
    ModifyBatch batch(*this);
    if (!IsSlotEmpty(to) && !Submit(std::make_unique<MGR::EmptyPreset>(*this, to))) return false;
    // Moving an empty slot empties the target, which has already been done.
    if (IsSlotEmpty(from)) return true;
    // The target receives a copy, and the original leaves through EmptyPreset. Pointers to the
    // moved preset therefore do not lead to the one in the new slot. The source is emptied last,
    // so a failed assignment leaves it in place.
    auto copy = CopyPreset(GetSlot(from));
    if (!copy) return false;
    if (!Submit(std::make_unique<AssignPointer>(*this, to, std::move(copy)))) return false;
    return Submit(std::make_unique<MGR::EmptyPreset>(*this, from));
}

bool PresetCollection::RemoveTail() {
    if (isProtected) return false;
    UndoScope scope(*this, Translated("Remove Tail"));
    const int first = LastOccupiedUpTo(GetSlotCount() - 1) + 1;
    // With 10 slots and the last preset in slot 6, first is 7 and three slots go. A collection
    // without presets is left as it is, and so is one whose last slot is filled.
    if (first == 0 || first >= GetSlotCount()) return true;
    return RemoveSlots(first, GetSlotCount() - first);
}

bool PresetCollection::CleanUp() {
    if (isProtected) return false;
    UndoScope scope(*this, Translated("Clean-up Bank"));
    ModifyBatch batch(*this);
    for (int i = 0; i < GetSlotCount(); ++i) {
        // Searched afresh for each slot, since every move changes the first gap. From empty, A,
        // empty, B, first A moves to slot 0, then B to slot 1. The test against i keeps moves
        // downward.
        const int empty = FirstEmptyFrom(0);
        if (!IsSlotEmpty(i) && empty >= 0 && empty < i && !MoveSound(i, empty)) return false;
    }
    return true;
}

// Empty slots before the selection are not used. With no selection the search starts at slot 0.
bool PresetCollection::StorePreset(std::unique_ptr<Preset> preset) {
    int slot = FirstEmptyFrom(selected_);
    if (slot < 0) {
        if (!ProvideSpace(GetSlotCount(), 1)) return false;
        slot = FirstEmptyFrom(selected_);
    }
    return OverwriteSound(slot, std::move(preset));
}

// With nothing occupied from index on, only the missing slots are added: 10 slots, index 8 and
// count 5 give a tail of 2 and 3 new slots. Before a preset the full count is inserted when the
// gap is too small: a gap of 2 with count 3 grows to 5.
bool PresetCollection::ProvideSpace(int index, int count) {
    UndoScope scope(*this, Translated("Provide Space"));
    const int occupied = FirstOccupiedFrom(index);
    if (occupied < 0) {
        const int tail = std::max(GetSlotCount() - index, 0);
        return tail >= count || InsertSlots(index, count - tail);
    }
    return occupied - index >= count || InsertSlots(index, count);
}

// Opens no undo scope of its own; ProvideSpace has one open when it calls this.
bool PresetCollection::InsertSlots(int index, int count) {
    if (isProtected) return false;
    ModifyBatch batch(*this);
    for (int i = 0; i < count; ++i)
        if (!Submit(std::make_unique<InsertPreset>(*this, index, nullptr))) return false;
    return true;
}

bool PresetCollection::RemoveSlots(int index, int count) {
    if (isProtected) return false;
    ModifyBatch batch(*this);
    // The index stays the same because the later slots move down after each removal.
    for (int i = 0; i < count; ++i)
        if (!Submit(std::make_unique<RemovePreset>(*this, index))) return false;
    return true;
}

void PresetCollection::Clear() {
    UndoScope scope(*this, Translated("Clear Bank"));
    const bool wasProtected = isProtected;
    // EmptySound and RemoveSlots refuse a protected collection, so the protection is lifted for
    // the time of the clearing, within the same undo scope.
    if (wasProtected) (void)Unprotect();
    for (int i = 0; i < GetSlotCount(); ++i)
        if (!IsSlotEmpty(i)) (void)EmptySound(i);
    // The slots go through the history too, which may still point into them; a bank keeps its fixed slots.
    (void)RemoveSlots(0, GetSlotCount());
    if (wasProtected) (void)Protect();
    selected_ = -1;
}

PresetClipboard& PresetClipboard::Get() {
    static PresetClipboard clipboard;
    return clipboard;
}

void PresetClipboard::Append(std::unique_ptr<Preset> preset) {
    // Null is dropped, so a null from At or TakeAt means an index out of range.
    if (preset) presets_.push_back(std::move(preset));
}

std::unique_ptr<Preset> PresetClipboard::TakeAt(int& index) {
    if (index < 0 || index >= Count()) return nullptr;
    auto preset = std::move(presets_[static_cast<std::size_t>(index)]);
    presets_.erase(presets_.begin() + index);
    // Lets a counting loop take presets as it goes: taking at 0 leaves -1, and the loop's
    // increment returns to 0, where the next preset now lies.
    --index;
    return preset;
}

void PresetClipboard::Clear() {
    while (!presets_.empty())
        presets_.pop_back();
}

} // namespace MV::PM::MGR
