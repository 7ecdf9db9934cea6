/*
 * Keeps the list of banks, the current bank and the preset the instrument is playing, and serves
 * as the owner the banks report to. Edits of the list travel as commands through Submit to the
 * Apply methods at the end, which change banks_ and refresh the view. Rereading, renaming,
 * category changes and the store-and-save edits empty the history instead. The playing preset is
 * remembered by address together with the instrument's count of sound replacements; a different
 * count means the sound was replaced without the manager tracking it. Both the instrument and the
 * view may be absent.
 */
#include "presets/banks/PresetManager.h"

#include "gp/files/DirectoryScanner.h"
#include "gp/files/FileOperations.h"
#include "gp/locale/TranslationTable.h"
#include "gp/settings/Registry.h"
#include "gp/storage/Stream.h"

#include <algorithm>
#include <charconv>

namespace MV::PM::MGR {

namespace {

std::u16string Translated(const char* key) {
    return GP::GetApplicationTranslationTable().TranslateW(key);
}

// The current sound is written into a memory stream that grows in steps of this many bytes.
constexpr std::size_t kSoundStreamStep = 8192;

std::u16string Decimal(long long n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Accepts ASCII digits only, which is why ParseNumber can narrow them to char without loss.
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

PresetManager::PresetManager(Synth* synth, std::string nameText)
    : synth_(synth)
    , nameText_(std::move(nameText))
    , search_(std::make_unique<PresetSearch>(*this)) {}

PresetManager::~PresetManager() {
    search_.reset(); // stops the worker before the banks it found hits in go
    // Commands keep references to banks and to this manager, so the history is emptied while both
    // still exist.
    undoBuffer_.Reset();
    banks_.clear();
}

// An UndoSyncError costs the whole history and is reported as false; other exceptions pass through
// to the caller.
bool PresetManager::Submit(std::unique_ptr<UndoCommand> command) {
    try {
        SubmitCommand(std::move(command));
        return true;
    } catch (const UndoSyncError&) {
        undoBuffer_.Reset();
        return false;
    }
}

std::unique_ptr<Preset> PresetManager::CreatePreset() {
    return synth_ ? synth_->CreatePreset() : std::make_unique<Preset>();
}

// Undo and redo of a property change end here, so the instrument hears of new texts of the playing
// preset before the view redraws.
void PresetManager::RedrawPresetForm() {
    TellPlayingChanged();
    if (view_) view_->Refresh();
}

void PresetManager::LoadPresetIntoSynth(Preset& preset) {
    if (synth_ == nullptr || synth_->LoadPreset(preset) == nullptr) return;
    // Tracking follows the load so that the replacement count it records already includes this
    // load; FollowInstrument would otherwise take it for a foreign sound.
    TrackPlaying(preset);
    if (view_ != nullptr) view_->RefreshViews(true);
}

std::vector<std::u16string> PresetManager::CollectAttributeWords(int attribute) const {
    std::vector<std::u16string> words;
    for (const std::unique_ptr<Bank>& bank : banks_) {
        for (int i = 0; i < bank->GetSlotCount(); ++i) {
            const Preset* preset = bank->GetSlot(i);
            if (preset == nullptr) continue;
            std::u16string word = preset->GetAttribute(attribute);
            if (!word.empty()) words.push_back(std::move(word));
        }
    }
    // unique drops only neighbouring duplicates, so the words must be sorted first. Words that
    // differ in case, such as "Bass" and "bass", both stay.
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

PresetManager::PlayingTexts PresetManager::TextsOf(const Preset& preset) {
    return {preset.GetName(), preset.GetAttribute(Preset::kAuthorAttribute), preset.GetComment(), preset.GetRating()};
}

// Records the preset by address, the bank that holds it, its texts and the replacement count. For
// a preset in no bank playingBank_ stays null, and GetPlayingPreset then returns null.
void PresetManager::TrackPlaying(const Preset& preset) {
    playing_ = &preset;
    playingBank_ = nullptr;
    for (const std::unique_ptr<Bank>& bank : banks_) {
        if (bank->IndexOf(&preset) >= 0) {
            playingBank_ = bank.get();
            break;
        }
    }
    playingTexts_ = TextsOf(preset);
    displayName_ = preset.GetName();
    knownReplacements_ = synth_ != nullptr ? synth_->GetSoundReplacements() : 0;
}

// The stored pointers may outlive what they point to. The bank's address is therefore looked up in
// the list before the bank is used, and the preset's address in that bank before the preset is
// returned. A changed replacement count also ends the match.
const Preset* PresetManager::GetPlayingPreset() const {
    if (playing_ == nullptr || synth_ == nullptr || synth_->GetSoundReplacements() != knownReplacements_)
        return nullptr;
    if (IndexOfBank(playingBank_) < 0 || playingBank_->IndexOf(playing_) < 0) return nullptr;
    return playing_;
}

void PresetManager::TellPlayingChanged() {
    const Preset* playing = GetPlayingPreset();
    if (playing == nullptr) return;
    PlayingTexts now = TextsOf(*playing);
    // Unchanged texts end here, so frequent refreshes don't send the instrument the same notice
    // again. A non-null playing preset implies that synth_ is set, so the call below needs no
    // test.
    if (now == playingTexts_) return;
    playingTexts_ = std::move(now);
    displayName_ = playing->GetName();
    synth_->OnPlayingPresetChanged(*playing);
}

// Detects that the instrument's sound was replaced from elsewhere, by comparing its count with the
// last one known. It then drops the selection that stood for the old sound, describes the new one
// in the edit buffer and returns true; with an equal count nothing changes.
bool PresetManager::FollowInstrument() {
    if (synth_ == nullptr) return false;
    const std::uint64_t replacements = synth_->GetSoundReplacements();
    if (replacements == knownReplacements_) return false;
    knownReplacements_ = replacements;
    // The slot that played no longer does; a bank gone from the list is left alone.
    const int listed = IndexOfBank(playingBank_);
    if (Bank* bank = listed >= 0 ? banks_[static_cast<std::size_t>(listed)].get() : nullptr;
        bank != nullptr && playing_ != nullptr && bank->GetSelectedPreset() == playing_)
        bank->ClearSelection();
    SearchResults& results = search_->GetResults();
    if (playing_ != nullptr && results.GetSelectedPreset() == playing_) results.ClearSelection();
    playing_ = nullptr;
    playingBank_ = nullptr;
    if (std::shared_ptr<Preset> copy = CreatePreset()) {
        synth_->DescribeCurrentSound(*copy);
        copy->SetCreationTime(0); // no bank stored it: it has no date here
        displayName_ = copy->GetName();
        editBuffer_ = std::move(copy);
    }
    soundShown_ = false;
    if (view_ != nullptr) view_->RefreshViews(false);
    return true;
}

// Without a view nobody can answer, which counts as no.
bool PresetManager::Ask(const char* name, const std::u16string& title, const std::u16string& text) {
    return view_ != nullptr && view_->Ask(name, title, text);
}

void PresetManager::Refresh() {
    TellPlayingChanged();
    // Without a view the instrument isn't told of the list change either, but changed texts of the
    // playing preset have already gone out.
    if (view_ == nullptr) return;
    view_->Refresh();
    if (synth_) synth_->OnPresetListChanged();
}

// An override wins, then the folder stored under this instrument's name, then the general one. A
// missing final slash is added, so "/presets" becomes "/presets/". With no setting the path is
// empty and RefreshBanks skips its scan.
GP::FilePath PresetManager::GetPresetFolder() const {
    if (!folderOverride_.IsEmpty()) return folderOverride_;
    std::u16string text;
    (void)GP::ReadRegistryString(nameText_ + " PresetManagerDirectory", u"", text);
    if (text.empty()) (void)GP::ReadRegistryString("PresetManagerDirectory", u"", text);
    GP::FilePath folder;
    if (!text.empty()) folder.SetDirectory(text.back() == u'/' ? text : text + u"/", true);
    return folder;
}

Bank* PresetManager::GetBankAt(int index) const {
    return index >= 0 && index < GetBankCount() ? banks_[static_cast<std::size_t>(index)].get() : nullptr;
}

// Compares addresses without touching the bank passed in, so it can be asked about one that is
// gone. Null gives -1.
int PresetManager::IndexOfBank(const Bank* bank) const {
    for (int i = 0; i < GetBankCount(); ++i)
        if (banks_[static_cast<std::size_t>(i)].get() == bank && bank != nullptr) return i;
    return -1;
}

// Banks without a file are passed over, so an empty path finds nothing.
Bank* PresetManager::FindBankByPath(std::u16string_view path) const {
    for (const auto& bank : banks_)
        if (!bank->GetFilePath().IsEmpty() && bank->GetFilePath().GetFullPath() == path) return bank.get();
    return nullptr;
}

int PresetManager::CountBanksInCategory(std::int32_t category) const {
    // Category 0 stands for all banks.
    if (category == 0) return GetBankCount();
    return static_cast<int>(
        std::count_if(banks_.begin(), banks_.end(), [&](const auto& bank) { return bank->category == category; }));
}

void PresetManager::StartSearch(const PresetSearchCriteria& criteria, PresetSearchListener* listener) {
    search_->Start(criteria, listener);
}

void PresetManager::StopSearch() {
    search_->Stop();
    Refresh();
}

// Keeps a copy of the selected preset, from the current bank or else from the search results. With
// nothing selected the earlier copy stays and only soundShown_ is cleared; without a current bank
// nothing changes.
void PresetManager::CaptureEditBuffer() {
    const SearchResults& results = search_->GetResults();
    Bank* bank = GetCurrentBank();
    if (bank == nullptr) return;
    const Preset* selected = bank->GetSelectedPreset();
    if (selected == nullptr) selected = results.GetSelectedPreset();
    if (selected == nullptr) {
        soundShown_ = false;
        return;
    }
    std::shared_ptr<Preset> copy = CreatePreset();
    if (!copy) return;
    selected->CopyTo(*copy);
    editBuffer_ = std::move(copy);
    displayName_ = selected->GetName();
    soundShown_ = true;
}

bool PresetManager::SelectBankAt(int index, bool reselectPreset, bool force) {
    // force is for the case where the index stays but another bank now stands at it, as after a
    // removal.
    if (index == currentBankIndex_ && !force) return true;
    // This reads the current bank's selection, so it has to run before the switch.
    CaptureEditBuffer();
    UndoScope scope(*this, Translated("Bank Select"));
    if (Bank* bank = GetBankAt(index); reselectPreset && bank != nullptr) {
        // The new bank's selected sound is loaded first; if that fails, the current bank stays as
        // it was.
        if (!bank->SelectSound(bank->GetSelectedIndex(), true)) {
            scope.Cancel();
            return false;
        }
    }
    return Submit(std::make_unique<SelectBankCommand>(*this, index));
}

bool PresetManager::SelectBankByPointer(Bank* bank, bool reselectPreset) {
    const int index = IndexOfBank(bank);
    return index >= 0 && SelectBankAt(index, reselectPreset);
}

bool PresetManager::SelectBankByPath(std::u16string_view path, bool reselectPreset) {
    if (path.empty()) return false;
    CaptureEditBuffer();
    Bank* bank = FindBankByPath(path);
    return bank != nullptr && SelectBankByPointer(bank, reselectPreset);
}

// Takes ownership of the bank. If a listed bank has the same file path, that one is returned and
// the new one is destroyed, so callers must go on with the returned pointer, not their own.
Bank* PresetManager::AddBank(std::unique_ptr<Bank> bank) {
    if (!bank) return nullptr;
    if (!bank->GetFilePath().IsEmpty()) {
        if (Bank* listed = FindBankByPath(bank->GetFilePath().GetFullPath())) return listed;
    }
    Bank* added = bank.get();
    UndoScope scope(*this, Translated("Insert Bank"));
    if (!Submit(std::make_unique<InsertBank>(*this, std::move(bank), GetBankCount()))) return nullptr;
    Refresh();
    return added;
}

Bank* PresetManager::NewBank() {
    auto bank = std::make_unique<Bank>();
    bank->SetOwner(this);
    bank->MakeFullSize();
    return AddBank(std::move(bank));
}

bool PresetManager::RemoveBank(Bank* bank) {
    const int index = IndexOfBank(bank);
    if (index < 0) return false;
    // Read before the removal, because afterwards the same index names the bank that followed.
    const bool wasCurrent = index == currentBankIndex_;
    UndoScope scope(*this, Translated("Remove Bank"));
    if (!Submit(std::make_unique<MGR::RemoveBank>(*this, index))) return false;
    // Removing the current bank 4 of five leaves four, and min(4, 3) selects bank 3. Removing the
    // current bank 1 selects the one that moved into place 1, which needs force because the index
    // is unchanged.
    if (wasCurrent && GetBankCount() > 0) (void)SelectBankAt(std::min(index, GetBankCount() - 1), false, true);
    return true;
}

bool PresetManager::DeleteBank(Bank* bank) {
    if (IndexOfBank(bank) < 0) return false;
    CaptureEditBuffer();
    // The path is copied because the bank has left the list by the time the file is deleted. The
    // file goes only after the removal succeeded, and a failed deletion doesn't change the result.
    const GP::FilePath file = bank->GetFilePath();
    if (!RemoveBank(bank)) return false;
    if (file.GetKind() == GP::PathKind::File && GP::FileExists(file)) (void)GP::DeleteFilePath(file);
    return true;
}

bool PresetManager::ChangeBankOrder(Bank* bank, int position) {
    const int index = IndexOfBank(bank);
    if (index < 0) return false;
    position = std::clamp(position, 0, GetBankCount() - 1);
    if (position == index) return true;
    UndoScope scope(*this, Translated("Change Bank Order"));
    Bank* current = GetCurrentBank();
    if (!Submit(std::make_unique<ReorderBank>(*this, index, position))) return false;
    // The current bank is found again by its address, since the move shifts indexes. With bank 2
    // current, moving bank 0 to place 3 leaves the current one at 1.
    if (current) currentBankIndex_ = IndexOfBank(current);
    Refresh();
    return true;
}

// Rereads the listed banks, adds new ones from the preset folder, then restores the selection and
// the sound. Recording is off meanwhile, since commands recorded during the reread would refer to
// a state that is being replaced.
void PresetManager::RefreshBanks() {
    const bool recording = undoBuffer_.IsRecording();
    undoBuffer_.SetRecording(false);
    GP::MemoryStream sound;
    bool soundSaved = false;
    // The sound is saved with its unsaved edits, because selecting the slot again further down
    // plays the stored preset over it.
    if (synth_ && sound.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 8192, 8192)) {
        auto preset = CreatePreset();
        soundSaved = preset && synth_->WriteState(sound, *preset);
    }
    Bank* current = GetCurrentBank();
    // The current bank is remembered by path, because its place in the list may no longer be the
    // right one afterwards.
    const std::u16string currentPath = current ? current->GetFilePath().GetFullPath() : std::u16string();
    const int selectedSlot = current ? current->GetSelectedIndex() : -1;

    for (const auto& bank : banks_)
        (void)bank->ReloadFromFile();

    const GP::FilePath folder = GetPresetFolder();
    if (!folder.IsEmpty() && GP::DirectoryExists(folder)) {
        GP::DirectoryScanner scanner;
        scanner.Begin(nullptr, folder, GP::kScanSubdirectories);
        GP::FilePath file;
        while (scanner.Next(file)) {
            if (file.GetKind() != GP::PathKind::File || file.GetExtension(false) != Bank::kExtension) continue;
            // Checked before loading, so a listed bank's file isn't read a second time just for
            // AddBank to discard it.
            if (FindBankByPath(file.GetFullPath())) continue;
            auto bank = std::make_unique<Bank>();
            bank->SetOwner(this);
            if (!bank->Load(file)) continue;
            bank->MakeFullSize();
            (void)AddBank(std::move(bank));
        }
    }
    if (currentBankIndex_ >= GetBankCount()) (void)SelectBankAt(GetBankCount() - 1, true, false);
    (void)SelectBankByPath(currentPath, false);
    if (Bank* bank = GetCurrentBank(); bank && selectedSlot >= 0) (void)bank->SelectSound(selectedSlot, true);
    // This must follow the slot selection above, whose loading would otherwise replace the
    // restored sound.
    if (soundSaved) {
        (void)sound.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
        (void)synth_->ReadState(sound);
    }
    // The sound is the one from before the refresh: no other page replaced it.
    if (synth_) knownReplacements_ = synth_->GetSoundReplacements();
    // The history's commands pointed into the banks and the list as they were before the files were read again.
    undoBuffer_.Reset();
    // The earlier recording state comes back, which may have been off.
    undoBuffer_.SetRecording(recording);
    Refresh();
}

// Cuts the trailing digits from the bank's name and takes the next number after the highest in
// use. With "Lead12" and "Lead13" listed, an overflow of "Lead12" is named "Lead14". A name made
// only of digits is kept whole as the prefix, so "80" alone leads to "801".
void PresetManager::NameOverflowBank(Bank& overflow, const Bank& bank) {
    const std::u16string name = bank.GetName();
    std::size_t stem = name.size();
    while (stem > 0 && IsDigit(name[stem - 1]))
        --stem;
    const std::u16string prefix = stem == 0 ? name : name.substr(0, stem);
    int highest = 0;
    for (const auto& listed : banks_) {
        const std::u16string other = listed->GetName();
        if (other.compare(0, prefix.size(), prefix) != 0) continue;
        // A listed name that goes on with something other than a number, such as "Lead Bright",
        // counts as 0.
        highest = std::max(highest, ParseNumber(std::u16string_view(other).substr(prefix.size())));
    }
    if (!overflow.SetName(prefix + Decimal(highest + 1))) (void)overflow.SetName(u"Bank" + Decimal(highest + 1));
}

// Carries the sound from the instrument to the preset through a memory stream. Writing leaves the
// position at the end, so the stream is rewound before the preset reads it.
bool PresetManager::WriteCurrentSound(Preset& preset) {
    if (synth_ == nullptr) return false;
    GP::MemoryStream stream;
    if (!stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, kSoundStreamStep, kSoundStreamStep) ||
        !synth_->WriteState(stream, preset))
        return false;
    (void)stream.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    return preset.ReadContent(stream);
}

void PresetManager::OnRackSaved(Preset& stored) {
    if (synth_ == nullptr) return;
    synth_->MarkRackSaved();
    // The rack is this preset now, whatever named it before; its texts are the sound's.
    TrackPlaying(stored);
    synth_->OnPlayingPresetChanged(stored);
}

namespace {

// A bank name's stem and number: "Clean(3)" is Clean and 3, "Clean(x)" Clean and 0, any other name itself and 0.
std::u16string BankStem(const std::u16string& name, int& number) {
    number = 0;
    if (name.empty() || name.back() != u')') return name;
    const auto open = name.rfind(u'(');
    if (open == std::u16string::npos) return name;
    // The length leaves out the stem and both brackets: "Clean(3)" has 8 characters and its
    // bracket at 5, so one character is read from position 6.
    number = PresetManager::ParseNumber(std::u16string_view(name).substr(open + 1, name.size() - open - 2));
    return name.substr(0, open);
}

} // namespace

// Counts the listed banks that share the name or its stem and numbers the new name accordingly.
// With "Clean" and "Clean(1)" listed, "Clean" becomes "Clean(2)". Without a match the name stays
// as it is, and an empty one starts as "New Bank".
std::u16string PresetManager::UniqueBankName(std::u16string name, const Bank* renamed) const {
    name = MakeValidFileName(std::move(name));
    if (name.empty()) name = u"New Bank";
    int ignored = 0;
    const std::u16string stem = BankStem(name, ignored);
    int count = 0, highest = 0;
    for (const auto& bank : banks_) {
        // The bank being renamed doesn't compete with itself, so it can keep its own name without
        // gaining a number.
        if (bank.get() == renamed) continue;
        const std::u16string other = bank->GetName();
        int number = 0;
        const std::u16string otherStem = BankStem(other, number);
        if (other == name || otherStem == name || otherStem == stem) {
            ++count;
            highest = std::max(highest, number);
        }
    }
    // The count alone could fall on or below a number in use when there are gaps. With "Clean" and
    // "Clean(5)" the count is 2 and the highest 5, so 6 is taken.
    if (count > 0 && highest >= count) count = highest + 1;
    return NumberName(std::move(name), count);
}

bool PresetManager::RenameBank(std::u16string name, Bank* bank, bool deleteOldFile) {
    if (IndexOfBank(bank) < 0) return false;
    // The old name is needed to take the rename back if saving fails, the old path to delete the
    // file left behind.
    const std::u16string oldName = bank->GetName();
    const GP::FilePath oldFile = bank->GetFilePath();
    if (!bank->SetName(UniqueBankName(std::move(name), bank))) return false;
    if (!bank->Save(true)) {
        (void)bank->SetName(oldName);
        Refresh();
        return false;
    }
    // If the path is unchanged, the save went to the same file, and deleting the old one would
    // destroy the bank just written.
    const bool moved =
        oldFile.GetKind() == GP::PathKind::File && oldFile.GetFullPath() != bank->GetFilePath().GetFullPath();
    if (deleteOldFile && moved && GP::FileExists(oldFile)) (void)GP::DeleteFilePath(oldFile);
    undoBuffer_.Reset();
    Refresh();
    return true;
}

namespace {

// Runs the edit with the history's recording off, then resets the history.
template <class Edit>
bool Unrecorded(UndoBuffer& buffer, Edit edit) {
    const bool recording = buffer.IsRecording();
    buffer.SetRecording(false);
    const bool done = edit();
    buffer.Reset();
    buffer.SetRecording(recording);
    return done;
}

} // namespace

bool PresetManager::StoreSelectedAndSave() {
    Bank* bank = GetCurrentBank();
    if (bank == nullptr) return false;
    // Saving is tried only after the sound was stored. If the save fails, the result is false and
    // nothing here takes the stored sound back out of the bank.
    const bool done = Unrecorded(undoBuffer_, [&] { return bank->SaveRackToSelection() && bank->Save(true); });
    Refresh();
    return done;
}

bool PresetManager::AppendAndSave() {
    Bank* bank = GetCurrentBank();
    if (bank == nullptr) return false;
    const bool done = Unrecorded(undoBuffer_, [&] { return bank->AppendRack() && bank->Save(false); });
    Refresh();
    return done;
}

bool PresetManager::SetBankCategory(Bank* bank, std::int32_t category) {
    // Category 0 is refused because CountBanksInCategory reads it as all banks.
    if (IndexOfBank(bank) < 0 || category <= 0) return false;
    if (bank->GetCategory() == category) return true;
    const std::int32_t before = bank->GetCategory();
    bank->SetCategory(category);
    // A bank with a file is saved at once, and a failed save restores the old category. One
    // without a file is marked modified instead, so the change waits for its first save.
    if (bank->HasFile() && !bank->Save(true)) {
        bank->SetCategory(before);
        return false;
    }
    if (!bank->HasFile()) bank->SetModified(true, true);
    undoBuffer_.Reset();
    Refresh();
    return true;
}

// Zero or less leaves the name alone. From 2 on, a closing bracketed part is replaced, so
// "Clean(1)" with 2 gives "Clean(2)"; with 1 the number is appended to whatever is there.
std::u16string PresetManager::NumberName(std::u16string name, int n) {
    if (n <= 0) return name;
    if (n > 1 && !name.empty() && name.back() == u')') {
        if (const auto open = name.rfind(u'('); open != std::u16string::npos) name.erase(open);
    }
    return name + u"(" + Decimal(n) + u")";
}

// Puts spaces in place of characters from the list, up to 24 of each, so "A/B:C" becomes "A B C"
// and the length stays the same.
std::u16string PresetManager::MakeValidFileName(std::u16string name) {
    constexpr int kMaxReplacements = 24;
    for (const char16_t c : std::u16string_view(u"/\\*\"|><:?")) {
        int replaced = 0;
        for (char16_t& at : name) {
            if (at != c) continue;
            if (replaced++ == kMaxReplacements) break;
            at = u' ';
        }
    }
    return name;
}

// Reads the number at the start and ignores what follows: "12ab" gives 12 and "-5" gives -5. Text
// without leading digits gives 0, and so does a number too large for int, because from_chars then
// leaves the value untouched.
int PresetManager::ParseNumber(std::u16string_view text) {
    std::string digits;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) digits += static_cast<char>(text[i++]);
    while (i < text.size() && IsDigit(text[i]))
        digits += static_cast<char>(text[i++]);
    int value = 0;
    (void)std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

bool SelectBankCommand::Apply(bool /*forward*/, UndoPhase /*phase*/) {
    // An index outside the list changes nothing and still counts as done.
    if (index_ < 0 || index_ >= manager_.GetBankCount()) return true;
    // After the swap index_ holds the former bank, so running the same step again goes back.
    std::swap(manager_.currentBankIndex_, index_);
    manager_.Refresh();
    return true;
}

bool InsertBank::Apply(bool forward, UndoPhase /*phase*/) {
    auto& banks = manager_.banks_;
    if (forward) {
        // The owner is set before the bank enters the list, since the refresh below may reach it
        // there. While the command holds the bank it has no owner and can't call the manager.
        held_->SetOwner(&manager_);
        banks.insert(banks.begin() + std::min<int>(position_, static_cast<int>(banks.size())), std::move(held_));
    } else {
        held_ = std::move(banks[static_cast<std::size_t>(position_)]);
        banks.erase(banks.begin() + position_);
        held_->SetOwner(nullptr);
    }
    manager_.Refresh();
    return true;
}

// The target is the bank's final place, because the insertion happens after the erase. Moving 0 to
// 2 turns A B C into B C A; undoing moves 2 to 0 and restores A B C.
bool ReorderBank::Apply(bool forward, UndoPhase /*phase*/) {
    auto& banks = manager_.banks_;
    const int from = forward ? from_ : to_;
    const int to = forward ? to_ : from_;
    auto bank = std::move(banks[static_cast<std::size_t>(from)]);
    banks.erase(banks.begin() + from);
    banks.insert(banks.begin() + to, std::move(bank));
    manager_.Refresh();
    return true;
}

bool RemoveBank::Apply(bool forward, UndoPhase /*phase*/) {
    auto& banks = manager_.banks_;
    if (forward) {
        held_ = std::move(banks[static_cast<std::size_t>(position_)]);
        banks.erase(banks.begin() + position_);
        held_->SetOwner(nullptr);
    } else {
        held_->SetOwner(&manager_);
        // A bank brought back counts as modified, because DeleteBank may have deleted its file in
        // the meantime.
        held_->modified = true;
        banks.insert(banks.begin() + position_, std::move(held_));
    }
    manager_.Refresh();
    return true;
}

} // namespace MV::PM::MGR
