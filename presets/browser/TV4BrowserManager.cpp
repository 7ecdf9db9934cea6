/*
 * Builds and takes apart preset addresses, keeps the previous version's banks in memory, and reads
 * and writes the store's items for the browser. OnDatabaseSet collects the banks that stored
 * addresses name, and IndexBankPresets loads each through GetBankFile; CopyIndexedPreset then
 * hands out copies by address. The index holds plain pointers into the cached bank records, so
 * both are touched under bankLock_ only. Writers that take commit and signal flags let a caller
 * make several changes, then commit and emit itemsChanged once.
 */
#include "presets/browser/TV4BrowserManager.h"

#include "gp/files/FileOperations.h"
#include "gp/files/FileStorage.h"
#include "gp/system/Log.h"
#include "gp/text/Convert.h"
#include "presets/banks/BankRecord.h"
#include "presets/library/Preset.h"
#include "presets/store/StoreFolders.h"

namespace MV::PM::MGR {

namespace {

// Guards the one factory of the process, which SetBrowserControllerFactory replaces and
// CreateController copies.
std::mutex factoryLock;
BrowserControllerFactory& Factory() {
    // Built on the first call, so a registration that runs during static initialisation finds it
    // ready.
    static BrowserControllerFactory factory;
    return factory;
}

// One text per thread and not per manager: two managers used on the same thread share it.
thread_local std::u16string lastError;

constexpr std::u16string_view kTV3ImportFolderName = u"TV3Import";
constexpr char16_t kUnitSeparator = u'\x1F';
// The character after the blank (0x20), so a comparison with "<" catches the blank and every
// control character below it.
constexpr char16_t kFirstVisibleCharacter = u'!';

DB::AttributeRef Key(std::u16string_view name) {
    return DB::AttributeRef(name);
}

} // namespace

// A new factory serves later CreateController calls; controllers already made stay as they are. An
// empty one means that no controller is made.
void SetBrowserControllerFactory(BrowserControllerFactory factory) {
    const std::lock_guard hold(factoryLock);
    Factory() = std::move(factory);
}

std::u16string MakeTV4RackPresetUrl(std::u16string_view name) {
    return std::u16string(kTV4RackPresetScheme) + std::u16string(name);
}

std::u16string MakeTV3RackPresetUrl(std::u16string_view bankPath, std::u16string_view presetName, int slotIndex) {
    return std::u16string(kTV3RackPresetScheme) + std::u16string(bankPath) + u'\t' + std::u16string(presetName) +
           IntToWString(slotIndex);
}

std::u16string MakeTV3ComponentPresetUrl(std::u16string_view componentName, std::u16string_view presetName) {
    return std::u16string(kTV3ComponentPresetScheme) + std::u16string(componentName) + u'\t' +
           std::u16string(presetName);
}

std::u16string GetTV3RackPresetBankPath(std::u16string_view address) {
    if (!address.starts_with(kTV3RackPresetScheme)) return {};
    const std::u16string_view rest = address.substr(kTV3RackPresetScheme.size());
    const std::size_t tab = rest.rfind(u'\t');
    return std::u16string(tab == std::u16string_view::npos ? rest : rest.substr(0, tab));
}

std::u16string BankCategoryName(std::int32_t category) {
    static constexpr std::u16string_view kNames[] = {
        u"Guitar Amps", u"Bass Amps", u"Artist Sounds", u"Signature Sounds", u"Styles", u"FX", u"Live", u"My Sounds",
        u"KZ",          u"KA",        u"Emberlon",
    };
    // Categories count from 1 and the table from 0: 1 gives "Guitar Amps", 11 gives "Emberlon",
    // while 0 and 12 give "Other".
    if (category < 1 || category > static_cast<std::int32_t>(std::size(kNames))) return u"Other";
    return std::u16string(kNames[category - 1]);
}

void ReplaceCharacters(std::u16string& text, std::u16string_view set, char16_t replacement) {
    for (char16_t& c : text) {
        if (set.find(c) != std::u16string_view::npos) c = replacement;
    }
}

std::u16string IntToWString(std::int64_t n) {
    return GP::Utf8ToWString(std::to_string(n));
}

void SplitText(std::u16string_view text, std::u16string_view separator, std::set<std::u16string>& out) {
    // An empty separator would be found at the same place again and again without moving start, so
    // the whole text is taken as one piece.
    if (separator.empty()) {
        out.emplace(text);
        return;
    }
    // With "," the text "b,a,,b" yields the pieces "b", "a", "" and "b"; the set keeps "", "a" and
    // "b", so order and repeats are lost.
    std::size_t start = 0;
    for (std::size_t p = text.find(separator); p != std::u16string_view::npos; p = text.find(separator, start)) {
        out.emplace(text.substr(start, p - start));
        start = p + separator.size();
    }
    // The piece after the last separator, or the whole text when there was none; a text that ends
    // in a separator adds an empty piece here.
    out.emplace(text.substr(start));
}

bool MakePresetFileName(std::u16string_view presetName, std::u16string& out) {
    std::u16string clean(presetName);
    // "AC/DC v1.2" becomes "AC_DC v1_2". With the full stops gone, the only one in the checked
    // file name is the one before the extension.
    ReplaceCharacters(clean, u"\\/.", u'_');
    // The name with its extension must be one file name.
    if (clean.empty() || !DB::IsSafeFileName(clean + u"." + std::u16string(kSoundFileExtension))) return false;
    out = std::move(clean);
    return true;
}

TV4BrowserManager::TV4BrowserManager(std::u16string databaseFilePath, std::u16string databaseDirectory,
                                     std::u16string databaseDirectory2, std::u16string soundsFolder,
                                     std::u16string componentPresetsFolder)
    : databaseFilePath_(std::move(databaseFilePath))
    , databaseDirectory_(std::move(databaseDirectory))
    , databaseDirectory2_(std::move(databaseDirectory2))
    , soundsFolder_(std::move(soundsFolder))
    , componentPresetsFolder_(std::move(componentPresetsFolder)) {
    // A folder that is given ends in a slash from here on, so a file name can be appended
    // directly; an empty folder stays empty and does not turn into the root.
    if (!soundsFolder_.empty() && soundsFolder_.back() != u'/') soundsFolder_ += u'/';
}

TV4BrowserManager::~TV4BrowserManager() {
    // The controller goes first: its worker may still call the manager.
    controller_.reset();
}

void TV4BrowserManager::CreateController(Synth& instrument) {
    // Recorded before the factory runs, so the maker can already ask for it, and kept when no
    // controller is made.
    instrument_ = &instrument;
    BrowserControllerFactory factory;
    {
        // The factory is copied under the lock and called after it is released, so a maker that
        // takes long or registers a factory itself cannot block on this lock.
        const std::lock_guard hold(factoryLock);
        factory = Factory();
    }
    if (!factory) return;
    try {
        controller_ = factory(*this, instrument);
    } catch (...) {
        // An exception from the maker ends here: the instance goes on without a controller, as it
        // does when no factory is registered.
        controller_.reset();
    }
}

std::u16string TV4BrowserManager::GetLastError() const {
    return lastError;
}

// Const because the text lives in the thread's own variable and not in the manager, so const
// operations can report too.
void TV4BrowserManager::SetLastError(std::u16string text) const {
    lastError = std::move(text);
}

// --- Previous-version banks ------------------------------------------------------------------------------------

PRS::PresetCollection* TV4BrowserManager::GetBankFile(const std::u16string& bankPath, bool reload) {
    // Held through the file read as well, so two threads that ask for the same bank cannot both
    // load it and replace each other's record.
    const std::lock_guard hold(bankLock_);
    const auto cached = bankCache_.find(bankPath);
    if (cached != bankCache_.end() && !reload) return cached->second.get();
    GP::FileStream file;
    // A file that does not open gives null even when a record is cached, and that record stays; a
    // file that opens but fails to read gives the cached record back.
    if (!file.Open(GP::FilePath(bankPath), GP::StorageMode::Read)) return nullptr;
    // A fresh record is read first, so a failed read caches nothing and a failed reload keeps what was there.
    auto record = std::make_unique<PRS::PresetCollection>();
    if (!record->ReadBank(file)) return cached == bankCache_.end() ? nullptr : cached->second.get();
    if (cached == bankCache_.end()) return bankCache_.emplace(bankPath, std::move(record)).first->second.get();
    // The presets of the old record go: the index must not point at them. The bank is indexed again by the
    // caller that asked for the reload.
    std::erase_if(tv3PresetIndex_,
                  [&](const auto& entry) { return GetTV3RackPresetBankPath(entry.first) == bankPath; });
    // Destroys the old record with its presets, so a pointer a caller got before the reload must
    // not be used after it.
    cached->second = std::move(record);
    return cached->second.get();
}

void TV4BrowserManager::IndexBankPresets(const std::u16string& bankPath) {
    // Called before the lock is taken: GetBankFile locks the same mutex, which a thread cannot
    // lock twice.
    PRS::PresetCollection* bank = GetBankFile(bankPath, false);
    if (!bank) return;
    const std::lock_guard hold(bankLock_);
    for (std::size_t i = 0; i < bank->slots.size(); ++i) {
        Preset* preset = bank->slots[i].get();
        if (!preset) continue;
        std::u16string name = preset->GetName();
        // Cuts blanks and control characters from the end, so "Clean  " is indexed as "Clean"; a
        // name made of nothing else becomes empty and its slot is skipped.
        while (!name.empty() && name.back() < kFirstVisibleCharacter)
            name.pop_back();
        if (name.empty()) continue;
        ReplaceCharacters(name, std::u16string_view(&kUnitSeparator, 1), u' ');
        // The number is the slot's position in the bank, with empty slots counted. The index does
        // not own the preset; the cached record does.
        tv3PresetIndex_.emplace(MakeTV3RackPresetUrl(bankPath, name, static_cast<int>(i)), preset);
    }
}

std::unique_ptr<Preset> TV4BrowserManager::CopyIndexedPreset(const std::u16string& address) const {
    // The copy is finished under the lock, because a reload on another thread could destroy the
    // indexed preset. The caller owns the copy and may keep it past any reload.
    const std::lock_guard hold(bankLock_);
    const auto it = tv3PresetIndex_.find(address);
    if (it == tv3PresetIndex_.end() || !it->second) return nullptr;
    auto copy = std::make_unique<Preset>();
    it->second->CopyTo(*copy);
    return copy;
}

bool TV4BrowserManager::GetTV3ImportFolder(GP::FilePath& folder) {
    if (!GP::GetUserContentRoot(folder)) return false;
    GP::AppendMakerSubfolder(folder, false, kTV3ImportFolderName);
    return true;
}

bool TV4BrowserManager::CopyToTV3ImportFolder(GP::FilePath& path) {
    GP::FilePath folder;
    if (!GetTV3ImportFolder(folder)) return false;
    // A file already in the folder needs no copy, and path stays as given.
    if (path.GetDirectory(true) == folder.GetDirectory(true)) return true;
    if (!GP::CreateDirectoryTree(folder)) return false;
    GP::FilePath target;
    target.SetDirectory(folder.GetDirectory(true), true);
    target.SetFileName(path.GetFileName(true), true);
    if (!GP::CopyFilePath(path, target, false)) return false;
    // Changed only after the copy succeeded, so on failure the caller still holds the path of the
    // source.
    path = target;
    return true;
}

void TV4BrowserManager::OnDatabaseSet() {
    // The previous version's presets stay in their banks; the banks that items name are indexed once.
    const DB::QueryTerm term{DB::AttributeRef(ItemKey::ItemType),
                             DB::AttributeValue(std::u16string(kRackPresetItemType))};
    TV4BrowserManagerDatabaseResults results;
    DB::Query(term, {}).Execute(results);
    // Many items can name the same bank; the set has each one indexed once.
    std::set<std::u16string> banks;
    const auto& hits = results.GetWorker();
    for (std::int32_t i = 0; i < hits.GetCount(); ++i) {
        std::u16string url;
        // The query selects by item type alone, so the address prefix picks out the presets that
        // live in bank files.
        if (GetItemString(DB::Item(hits.GetAt(i)), ItemKey::Url, url) && url.starts_with(kTV3RackPresetScheme))
            banks.insert(GetTV3RackPresetBankPath(url));
    }
    for (const std::u16string& bank : banks)
        IndexBankPresets(bank);
}

// --- Item access -----------------------------------------------------------------------------------------------

DB::ValueRef TV4BrowserManager::GetUrlValue(std::u16string_view address) const {
    return DB::ValueRef(Key(ItemKey::Url), address, false);
}

DB::Item TV4BrowserManager::GetOrCreateItem(std::u16string_view address) const {
    return DB::Item(GetUrlValue(address));
}

DB::Item TV4BrowserManager::FindItemByUrlValue(DB::ValueRef value) const {
    // The check must come first, since making an item from a value creates the item when there is
    // none; GetOrCreateItem relies on just that.
    if (!value.IsValid() || !DB::AttributeStore::Instance().HasItem(value)) return DB::Item();
    return DB::Item(value);
}

DB::Item TV4BrowserManager::FindItemByUrl(std::u16string_view address) const {
    return FindItemByUrlValue(GetUrlValue(address));
}

bool TV4BrowserManager::GetItemString(DB::Item item, DB::AttributeRef key, std::u16string& out) const {
    if (!item.IsValid()) return false;
    const DB::ValueRef value = item.GetValue(key);
    if (!value.IsValid()) return false;
    const DB::AttributeValue content = value.Read();
    // A value of another kind is treated like a missing one, so callers never get a converted
    // text.
    if (content.Kind() != DB::ValueKind::Text) return false;
    out = content.GetText();
    return true;
}

bool TV4BrowserManager::GetItemString(DB::Item item, std::u16string_view key, std::u16string& out) const {
    return GetItemString(item, Key(key), out);
}

bool TV4BrowserManager::GetItemStringList(DB::Item item, DB::AttributeRef key, std::vector<std::u16string>& out) const {
    if (!item.IsValid()) return false;
    const DB::ValueRef value = item.GetValue(key);
    if (!value.IsValid()) return false;
    const DB::AttributeValue content = value.Read();
    if (content.Kind() != DB::ValueKind::TextList) return false;
    out = content.GetList().Items();
    return true;
}

void TV4BrowserManager::SetItemStringList(DB::Item item, DB::AttributeRef key, const std::set<std::u16string>& texts,
                                          bool commit, bool signal) {
    // The set hands its texts over sorted and without repeats, so the stored list is in that
    // order.
    SetItemAttribute(item, key,
                     DB::AttributeValue(DB::TextList(std::vector<std::u16string>(texts.begin(), texts.end()))), commit,
                     signal);
}

void TV4BrowserManager::SetItemAttribute(DB::Item item, DB::AttributeRef key, const DB::AttributeValue& value,
                                         bool commit, bool signal) {
    // An invalid item skips the write alone; the commit and the signal still follow when asked
    // for.
    if (item.IsValid()) item.SetValue(key, value);
    if (commit) (void)DB::AttributeStore::Instance().Commit();
    if (signal) itemsChanged.Emit();
}

int TV4BrowserManager::GetPresetRating(DB::Item item) const {
    if (!item.IsValid()) return -1;
    const DB::ValueRef value = item.GetValue(Key(ItemKey::Rating));
    if (!value.IsValid()) return -1;
    const DB::AttributeValue content = value.Read();
    return content.Kind() == DB::ValueKind::Integer ? content.GetInteger() : 0;
}

void TV4BrowserManager::SetPresetRating(DB::Item item, int rating, bool commit) {
    // Unlike in SetItemAttribute, the commit depends on a valid item here.
    if (item.IsValid()) {
        item.SetValue(Key(ItemKey::Rating), DB::AttributeValue(static_cast<std::int32_t>(rating)));
        if (commit) (void)DB::AttributeStore::Instance().Commit();
    }
    itemsChanged.Emit();
}

void TV4BrowserManager::SetModificationDate(DB::Item item, std::u16string_view date) {
    // Neither commits nor signals; that is left to the caller, who usually changes other values
    // too.
    if (item.IsValid()) item.SetValue(Key(ItemKey::ModificationDate), DB::AttributeValue(std::u16string(date)));
}

void TV4BrowserManager::RemoveItem(DB::Item item, bool commit, bool signal) {
    // Nothing was removed, so there is neither a commit nor a signal.
    if (!item.IsValid()) return;
    DB::AttributeStore::Instance().DeleteItem(item);
    if (commit) (void)DB::AttributeStore::Instance().Commit();
    // Emitted last, so slots that query the store no longer find the item.
    if (signal) itemsChanged.Emit();
}

void TV4BrowserManager::RemovePreset(DB::Item item, TV4BrowserLog& log, bool commit, bool signal) {
    // Read before the removal, after which the item has no name to give; an item without one is
    // logged with an empty name.
    std::u16string name;
    (void)GetItemString(item, ItemKey::Name, name);
    log.NewAction()->Set(BrowserLogKind::PresetRemoved, u"Remove Preset: " + name);
    RemoveItem(item, commit, signal);
}

bool TV4BrowserManager::IsTV3RackPreset(DB::Item item) const {
    std::u16string url;
    return GetItemString(item, ItemKey::Url, url) && url.starts_with(kTV3RackPresetScheme);
}

bool TV4BrowserManager::IsComponentPresetItem(DB::Item item) const {
    std::u16string type;
    return GetItemString(item, ItemKey::ItemType, type) && type == kComponentPresetItemType;
}

bool TV4BrowserManager::IsTV4RackPreset(DB::Item item) const {
    // Decided by exclusion: a valid item without an address or item type also counts as a rack
    // preset of this version.
    return item.IsValid() && !IsTV3RackPreset(item) && !IsComponentPresetItem(item);
}

ItemTypeKind TV4BrowserManager::GetItemTypeKind(DB::Item item) const {
    std::u16string type;
    if (!GetItemString(item, ItemKey::ItemType, type)) {
        // An item without a type text is written to the debug output to show what it does hold,
        // then counts as Other, like one of an unknown type.
        DumpItem(item);
        return ItemTypeKind::Other;
    }
    if (type == kRackPresetItemType) return ItemTypeKind::RackPreset;
    if (type == kComponentPresetItemType) return ItemTypeKind::ComponentPreset;
    return ItemTypeKind::Other;
}

void TV4BrowserManager::CopyItemContent(DB::Item source, DB::Item destination, bool commit) const {
    if (!source.IsValid() || !destination.IsValid()) return;
    for (const DB::ValueRef value : source.GetValues()) {
        // The address identifies the item, so the destination keeps its own; copying it would give
        // two items one identity.
        if (DB::AttributeRef(value).GetName() != ItemKey::Url) destination.SetValue(value);
    }
    // Tags are added to those the destination has already; none is taken away.
    for (const std::u16string& tag : source.GetTags())
        destination.AddTag(tag);
    if (commit) (void)DB::AttributeStore::Instance().Commit();
}

void TV4BrowserManager::DumpItem(DB::Item item) const {
    // Printed before the validity check, so a dump of an invalid item still leaves a line with its
    // row.
    GP::DebugPrintf("Attributes for item with index: %i\n", item.Row());
    if (!item.IsValid()) return;
    for (const std::u16string& tag : item.GetTags())
        GP::DebugPrintf("-> %s\n", GP::WStringToUtf8(tag).c_str());
    GP::DebugPrintf("Properties for item with index: %i\n", item.Row());
    for (const DB::ValueRef value : item.GetValues()) {
        const DB::AttributeValue content = value.Read();
        // Values that are not text, such as a rating or a list, are shown with an empty value.
        const std::u16string text = content.Kind() == DB::ValueKind::Text ? content.GetText() : std::u16string();
        // The converted texts are temporaries that last until the call returns, which keeps the
        // c_str() pointers good for the print.
        GP::DebugPrintf("key: %s value: %s\n", GP::WStringToUtf8(DB::AttributeRef(value).GetName()).c_str(),
                        GP::WStringToUtf8(text).c_str());
    }
}

} // namespace MV::PM::MGR
