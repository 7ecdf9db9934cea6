/*
 * Keeps a bank of preset slots: finds or makes room for presets, spills into a further bank when
 * no slot is found, and loads and saves the whole bank. The name comes from filePath_ once that
 * names a file, so renaming and saving both have to keep the path in step. A save to a file is
 * first written to memory and then handed over in one piece, with the modified flag set again if
 * that last step fails.
 */
#include "presets/banks/Bank.h"

#include "gp/files/FileOperations.h"
#include "gp/files/FileStorage.h"
#include "gp/files/SafeSave.h"
#include "gp/storage/Stream.h"
#include "gp/text/Convert.h"
#include "presets/store/StoreFolders.h"

#include <algorithm>
#include <span>

namespace MV::PM::MGR {

namespace {

// Each file name a bank's name becomes holds at most this many bytes, as every file system takes.
constexpr std::size_t kMaxNameBytes = 240;

// Every early return lowers the counter again. Scopes nest: SaveToFile adds one and SaveBank
// another, and SaveToFile's own lasts until the disk write is over.
struct BusyScope {
    explicit BusyScope(std::atomic<int>& counter)
        : count(counter) {
        ++count;
    }
    ~BusyScope() { --count; }
    std::atomic<int>& count;
};

} // namespace

Bank::Bank() {
    MakeFullSize();
}

// The one safe-name check, with room left for the extension.
bool Bank::IsSafeName(std::u16string_view name) {
    // Counts UTF-8 bytes, not characters: 80 characters of three bytes make 240 and pass, 81 make
    // 243 and fail.
    return DB::IsSafeFileName(name) && GP::WStringToUtf8(name).size() <= kMaxNameBytes;
}

bool Bank::HasFile() const {
    return filePath_.GetKind() == GP::PathKind::File;
}

std::u16string Bank::GetName() const {
    if (HasFile()) return filePath_.GetFileName(false);
    return customName_.empty() ? defaultName_ : customName_;
}

int Bank::GetFreeCapacity(int from) const {
    int free = 0;
    for (int i = std::max(from, 0); i < GetSlotCount(); ++i)
        if (IsSlotEmpty(i)) ++free;
    return free;
}

void Bank::MakeFullSize() {
    slots.resize(kSlotCount);
}

bool Bank::StorePreset(std::unique_ptr<Preset> preset) {
    // Looks for the start of the last empty run. With slots 0 to 4 and 8 filled and the rest empty
    // it picks 9; the gap at 5 to 7 is used only once the slots after it are full.
    int target = -1;
    for (int i = GetSlotCount() - 1; i >= 1; --i) {
        if (!IsSlotEmpty(i)) continue;
        if (!IsSlotEmpty(i - 1)) {
            target = i;
            break;
        }
        target = i - 1;
    }
    if (target >= 0) return OverwriteSound(target, std::move(preset));

    PresetCollectionOwner* owner = GetOwner();
    // The pointer does not own the bank, which may have been removed since, so the owner is asked
    // before it is used.
    if (overflowBank_ == nullptr || owner == nullptr || !owner->HoldsBank(overflowBank_)) {
        if (!AskCreateNewBanks() || CreateOverflowBank() == nullptr) return false;
    }
    Preset* stored = preset.get();
    Bank& overflow = *overflowBank_;
    if (!overflow.StorePreset(std::move(preset))) return false;
    (void)overflow.SelectSound(overflow.IndexOf(stored), true);
    owner->SelectBank(overflow, true);
    return true;
}

bool Bank::ProvideSpace(int index, int count) {
    if (isProtected || GetFreeCapacity(index) < count) return false;
    UndoScope scope(*this, Translated("Provide Space"));
    ModifyBatch batch(*this);
    for (;;) {
        // With index 2, count 2, slots 3 and 4 filled and 2 and 5 empty, the gap is 1: 4 moves to
        // 5, then 3 to 4, and the next round finds a gap of 2. Going from the far end keeps each
        // target empty.
        const int occupied = FirstOccupiedFrom(index);
        if ((occupied < 0 ? GetSlotCount() : occupied) - index >= count) return true;
        const int empty = FirstEmptyFrom(occupied + 1);
        if (empty < 0) return false;
        for (int to = empty; to > occupied; --to)
            if (!MoveSound(to - 1, to)) return false;
    }
}

bool Bank::Load(const GP::FilePath& path) {
    if (GetOwner() == nullptr) return false;
    GP::FileStream file;
    if (!file.Open(path, GP::StorageMode::Read)) return false;
    file.SetByteOrder(GP::ByteOrder::LittleEndian);
    const int selected = GetSelectedIndex();
    if (!ReadBank(file)) return false;
    (void)file.Close();
    // The history's commands held indexes and presets of the slots just replaced.
    if (UndoBuffer* buffer = GetUndoBuffer()) buffer->Reset();
    filePath_ = path;
    if (selected >= GetSlotCount()) ClearSelection();
    NotifyChanged();
    return true;
}

bool Bank::ReloadFromFile() {
    if (!HasFile() || !GP::FileExists(filePath_)) return false;
    // Load assigns filePath_ from its argument, so a copy is passed.
    return Load(GP::FilePath(filePath_));
}

bool Bank::SaveBank(GP::Stream& stream, bool direct) {
    UndoScope scope(*this, Translated("Save Bank"));
    BusyScope busy(*busyCount_);
    const bool wasModified = modified;
    if (!WriteBank(stream)) return false;
    // SetModified has to start from the state before writing, whatever WriteBank did to the flag.
    modified = wasModified;
    SetModified(false, direct);
    return true;
}

bool Bank::SaveToFile(const GP::FilePath& path, bool direct) {
    if (GetOwner() == nullptr || path.GetKind() != GP::PathKind::File) return false;
    GP::FilePath target(path);
    target.SetDottedExtension(kExtension);
    BusyScope busy(*busyCount_);
    const bool wasModified = modified;
    GP::MemoryStream memory;
    if (!memory.GetMemoryStorage().OpenGrowingByFactor(GP::StorageMode::Write, 4096, 1.0f) || !SaveBank(memory, direct))
        return false;
    const auto size = static_cast<std::size_t>(memory.GetMemoryStorage().Tell());
    if (!GP::SaveFileSafely(target.GetSystemPath(), std::span(memory.GetMemoryStorage().GetBuffer(), size))) {
        // The file still holds the old bank.
        if (wasModified) SetModified(true, true);
        return false;
    }
    filePath_ = std::move(target);
    return true;
}

bool Bank::Save(bool direct) {
    if (GetOwner() == nullptr) return false;
    GP::FilePath folder = GetOwner()->GetPresetManagerFolder();
    const std::u16string name = GetName();
    // GetName can return a default name or a loaded file's name that never went through SetName,
    // so it is checked here too.
    if (folder.IsEmpty() || !GP::DirectoryExists(folder) || !IsSafeName(name)) return false;
    GP::FilePath path(folder);
    path.SetFileName(name + u"." + std::u16string(kExtension), true);
    return SaveToFile(path, direct);
}

bool Bank::SetName(std::u16string_view name) {
    if (!IsSafeName(name)) return false;
    customName_ = std::u16string(name);
    // GetName reads the path when there is a file, so changing customName_ alone would not show.
    if (HasFile()) filePath_.SetFileNameKeepExtension(name);
    NotifyChanged();
    return true;
}

Bank* Bank::CreateOverflowBank() {
    PresetCollectionOwner* owner = GetOwner();
    if (owner == nullptr) return nullptr;
    UndoScope scope(*this, Translated("Create Overflow Bank"));
    Bank* bank = owner->NewBank();
    if (bank == nullptr) return nullptr;
    overflowBank_ = bank;
    owner->NameOverflowBank(*bank, *this);
    if (HasFile()) {
        GP::FilePath path(filePath_);
        // The new bank has to be named first, as its path takes that name beside this bank's file.
        path.SetFileNameKeepExtension(bank->GetName());
        bank->filePath_ = std::move(path);
    }
    return bank;
}

bool Bank::AskCreateNewBanks() {
    PresetCollectionOwner* owner = GetOwner();
    return owner != nullptr &&
           owner->Ask("AskForCreateNewBanks", Translated("Create new banks automatically?"),
                      Translated("Not all presets will fit into the bank. Should a new bank be created?"));
}

} // namespace MV::PM::MGR
