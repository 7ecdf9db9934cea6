// The previous version's rack presets brought into the library without converting them: each named slot of a bank
// becomes an item whose address names the bank's copy in the "TV3Import" folder, the slot's name and its index; the
// preset stays in the bank, which the manager keeps loaded and indexed, so that the item can be found and played.

#include "gp/text/Convert.h"
#include "presets/banks/BankRecord.h"
#include "presets/browser/FolderFiles.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/library/Preset.h"
#include "presets/store/TagHierarchy.h"

#include <cstdlib>
#include <set>

namespace MV::PM::MGR {

namespace {

constexpr std::u16string_view kBankFileExtension = u"bnk";
constexpr std::u16string_view kImportingPrefix = u"Importing ... ";
constexpr std::u16string_view kTV3TagLevel = u"TV3";
constexpr std::u16string_view kDefaultCategoryName = u"Default";
constexpr char16_t kUnitSeparator = u'\x1F';
constexpr char16_t kFirstVisibleCharacter = u'!';

DB::AttributeRef Key(std::u16string_view name) {
    return DB::AttributeRef(name);
}

bool IsBlank(char16_t c) {
    // Takes in the space and the five controls from tab to carriage return. A no-break space is
    // not among them, so it stays in a name when the number after it counts up.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The next name of the counting sequence: the longest suffix that reads whole as a decimal integer (leading blanks
// and a sign allowed, blanks after the digits too) counts up; a name without one gets "1".
std::u16string NextCandidate(const std::u16string& name) {
    std::size_t end = name.size();
    while (end > 0 && IsBlank(name[end - 1]))
        --end;
    std::size_t digits = end;
    while (digits > 0 && name[digits - 1] >= u'0' && name[digits - 1] <= u'9')
        --digits;
    if (digits == end) return name + u'1';
    // From here start moves left over a sign and the blanks before it, and the number that is
    // returned replaces all of that: "Lead 9" becomes "Lead10", "Pad 007" becomes "Pad8" and "Bass
    // -3" becomes "Bass-2".
    std::size_t start = digits;
    // Noted before start moves past the sign. A negative number counts up towards zero: "A-1"
    // gives "A0", and that gives "A1".
    const bool negative = start > 0 && name[start - 1] == u'-';
    if (start > 0 && (name[start - 1] == u'-' || name[start - 1] == u'+')) --start;
    while (start > 0 && IsBlank(name[start - 1]))
        --start;
    const std::string number = GP::WStringToUtf8(std::u16string_view(name).substr(digits, end - digits));
    // Too many digits for a number: the name grows by "1" as a name without one would.
    if (number.size() >= 18) return name + u'1';
    // At most 17 digits get this far, so neither the conversion nor the + 1 below can overflow.
    const long long value = std::strtoll(number.c_str(), nullptr, 10) * (negative ? -1 : 1);
    return name.substr(0, start) + GP::Utf8ToWString(std::to_string(value + 1));
}

} // namespace

std::u16string MakeUniquePresetName(std::u16string_view name,
                                    const std::function<bool(const std::u16string&)>& isFree) {
    // The name itself is tried first, so a free one comes back unchanged. With "Pad" and "Pad1"
    // taken the candidates run "Pad", "Pad1", "Pad2". The loop ends only when isFree accepts a
    // candidate.
    std::u16string current(name);
    while (!isFree(current))
        current = NextCandidate(current);
    return current;
}

// Blanks and controls are cut from the end only; leading ones stay. The unit separator sorts below
// '!' too, so one at the end is cut and only those inside the name turn into spaces. A name made
// of nothing else comes back empty, and ImportTV3Bank skips its slot.
std::u16string CleanTV3PresetName(std::u16string_view name) {
    std::u16string clean(name);
    while (!clean.empty() && clean.back() < kFirstVisibleCharacter)
        clean.pop_back();
    ReplaceCharacters(clean, std::u16string_view(&kUnitSeparator, 1), u' ');
    return clean;
}

// The set is filled at the first call and kept for later ones, so a bank with many clashing names
// does not read the store's names for each. Candidates are tested against the set, and only the
// chosen one is checked against the store.
std::u16string UsedPresetNames::MakeUnique(const TV4BrowserManager& manager, const std::u16string& name) {
    for (;;) {
        if (!names_) {
            names_.emplace();
            for (const DB::AttributeValue& value :
                 DB::AttributeStore::Instance().GetUsedValueContents(Key(ItemKey::Name)))
                if (value.Kind() == DB::ValueKind::Text) names_->insert(value.GetText());
        }
        const std::u16string unique =
            MakeUniquePresetName(name, [&](const std::u16string& candidate) { return !names_->contains(candidate); });
        // Another thread may have given the name meanwhile: then the names are taken again.
        if (!manager.IsPresetNameUsed(unique)) return unique;
        names_.reset();
    }
}

void UsedPresetNames::Add(const std::u16string& name) {
    // Before the first MakeUnique there is no set to keep up to date; the read that fills it later
    // takes the names from the store.
    if (names_) names_->insert(name);
}

bool TV4BrowserManager::IsPresetNameUsed(std::u16string_view name) const {
    const auto hits =
        DB::Query(DB::QueryTerm(Key(ItemKey::Name), DB::AttributeValue(std::u16string(name))), {}).Execute();
    // A query that yields no result object counts as "not used".
    return hits && hits->GetCount() != 0;
}

bool TV4BrowserManager::ImportTV3BankFolder(const GP::FilePath& folder, bool addItems, bool signal,
                                            const BrowserProgress& progress) {
    bool imported = false;
    // The store's names, taken at the first rename and kept for the folder's banks.
    UsedPresetNames names;
    for (GP::FilePath file : ListFolderFiles(folder, kBankFileExtension)) {
        // The lines below use file as the path of the copy, the form under which bankCache_ and
        // the addresses know a bank.
        if (!CopyToTV3ImportFolder(file)) continue;
        {
            // Held for the lookup only, because ImportTV3Bank takes bankLock_ itself.
            const std::lock_guard hold(bankLock_);
            if (bankCache_.contains(file.GetFullPath())) continue;
        }
        if (progress) progress(std::u16string(kImportingPrefix) + file.GetFileName(true));
        // The |= runs the import for each bank, where a short-circuiting || would stop importing
        // after the first success. Commit is off here because AddIndexedTV3RackPresets commits
        // once for the whole folder.
        imported |= ImportTV3Bank(file.GetFullPath(), false, false, false, nullptr, addItems, &names);
    }
    // This walks the whole index, so presets indexed earlier without items get theirs now; those
    // given an item in the loop above are left as they are.
    if (addItems && imported) AddIndexedTV3RackPresets(true, progress);
    if (signal) {
        itemsChanged.Emit();
        if (addItems) tagLevelChanged.Emit(0);
    }
    return imported;
}

bool TV4BrowserManager::ImportTV3BankFile(const std::u16string& bankPath, bool commit, bool signal, bool reload,
                                          const BrowserProgress& progress) {
    UsedPresetNames names;
    return ImportTV3Bank(bankPath, commit, signal, reload, progress, true, &names);
}

// Copies and loads the bank, then takes each slot through address, index, free name and item, in
// that order. True means that the bank was loaded, even when no slot was new. The names argument
// is dereferenced at the first name clash, so it must not be null.
bool TV4BrowserManager::ImportTV3Bank(const std::u16string& bankPath, bool commit, bool signal, bool reload,
                                      const BrowserProgress& progress, bool addItems, UsedPresetNames* names) {
    GP::FilePath path(bankPath);
    if (!CopyToTV3ImportFolder(path)) return false;
    const std::u16string copy = path.GetFullPath();
    PRS::PresetCollection* bank = GetBankFile(copy, reload);
    if (!bank) return false;
    for (std::size_t i = 0; i < bank->slots.size(); ++i) {
        Preset* preset = bank->slots[i].get();
        if (!preset) continue;
        const std::u16string clean = CleanTV3PresetName(preset->GetName());
        if (clean.empty()) continue;
        // The address is built from the cleaned name before any renaming, so a new display name
        // does not alter it. Empty slots are skipped but still counted: two presets called "Pad"
        // in slots 0 and 2 get different addresses.
        const std::u16string address = MakeTV3RackPresetUrl(copy, clean, static_cast<int>(i));
        {
            const std::lock_guard hold(bankLock_);
            // Test and insertion are one step under the lock. A slot whose address is indexed
            // already is passed over whole, with no second renaming or item.
            if (!tv3PresetIndex_.emplace(address, preset).second) continue;
        }
        if (progress) progress(std::u16string(kImportingPrefix) + path.GetFileName(true));
        std::u16string name = clean;
        // The single query comes first, so that MakeUnique, which may read every name in the
        // store, runs only on a clash.
        if (IsPresetNameUsed(clean)) name = names->MakeUnique(*this, clean);
        {
            // The bank file keeps its names; only the loaded preset, which the item shows, takes the free one.
            const std::lock_guard hold(bankLock_);
            preset->SetName(name);
        }
        if (!addItems) continue;
        // Has to follow SetName, since the item copies its name from the indexed preset. The
        // commit waits until all slots are done.
        AddTV3RackPresetItem(address, true, false);
        std::u16string given;
        // The name is read back from the item, because an item that existed before keeps its own.
        // Without this step a set filled at an earlier clash would offer the name again: after
        // "Pad" and "Pad1", a third "Pad" goes on to "Pad2".
        if (GetItemString(FindItemByUrl(address), ItemKey::Name, given)) names->Add(given);
    }
    if (commit) (void)DB::AttributeStore::Instance().Commit();
    if (signal) {
        itemsChanged.Emit();
        if (commit) tagLevelChanged.Emit(2);
    }
    return true;
}

void TV4BrowserManager::AddIndexedTV3RackPresets(bool addTags, const BrowserProgress& progress) {
    std::vector<std::u16string> addresses;
    {
        // The addresses are copied out because AddTV3RackPresetItem takes bankLock_ itself, and
        // the index may change between two items.
        const std::lock_guard hold(bankLock_);
        addresses.reserve(tv3PresetIndex_.size());
        for (const auto& entry : tv3PresetIndex_)
            addresses.push_back(entry.first);
    }
    for (const std::u16string& address : addresses) {
        AddTV3RackPresetItem(address, addTags, false);
        if (!progress) continue;
        std::u16string name;
        {
            const std::lock_guard hold(bankLock_);
            // Looked up anew, as the entry may have gone since the addresses were copied. The name
            // is copied under the lock, and the callback runs after its release.
            const auto it = tv3PresetIndex_.find(address);
            if (it == tv3PresetIndex_.end() || !it->second) continue;
            name = CleanTV3PresetName(it->second->GetName());
        }
        progress(std::u16string(kImportingPrefix) + name);
    }
    (void)DB::AttributeStore::Instance().Commit();
}

void TV4BrowserManager::AddTV3RackPresetItem(const std::u16string& address, bool addTags, bool commit) {
    std::u16string name;
    std::u16string author;
    std::u16string comment;
    std::u16string category(kDefaultCategoryName);
    const std::u16string bankPath = GetTV3RackPresetBankPath(address);
    bool indexed = false;
    {
        // What the item needs is copied here, so that the store is worked on with the lock
        // released. ImportTV3Bank sets the preset's name under the same lock.
        const std::lock_guard hold(bankLock_);
        const auto it = tv3PresetIndex_.find(address);
        if (it != tv3PresetIndex_.end() && it->second) {
            indexed = true;
            name = it->second->GetName();
            author = it->second->GetAttribute(Preset::kAuthorAttribute);
            comment = it->second->GetComment();
        }
        const auto bank = bankCache_.find(bankPath);
        // A bank that is not in the cache leaves the category at "Default".
        if (bank != bankCache_.end()) category = BankCategoryName(bank->second->category);
    }
    // An address missing from the index creates no item but still reaches the commit below, unlike
    // an address that has its item already.
    if (indexed && !FindItemByUrl(address).IsValid()) {
        const DB::Item item = GetOrCreateItem(address);
        item.SetValue(Key(ItemKey::Name), DB::AttributeValue(name));
        item.SetValue(Key(ItemKey::Author), DB::AttributeValue(author));
        item.SetValue(Key(ItemKey::Comment), DB::AttributeValue(comment));
        item.SetValue(Key(ItemKey::ItemType), DB::AttributeValue(std::u16string(kRackPresetItemType)));
        if (addTags) {
            DB::TagPath path;
            // The preset is filed under "TV3", then the bank's category, then the bank's file
            // name. The path enters the hierarchy before the item is given the tag.
            path.SetLevels(DB::kRackPresetRoot, kTV3TagLevel, category, GP::FilePath(bankPath).GetFileName(false));
            (void)DB::AddTagPath(path, true, true);
            AssignTag(item, path, false, false, false, -1);
        }
    } else if (indexed) {
        return; // an item of the address exists: nothing changes, nothing is committed
    }
    if (commit) (void)DB::AttributeStore::Instance().Commit();
}

} // namespace MV::PM::MGR
