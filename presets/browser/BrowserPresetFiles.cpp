// The manager's preset files: a rack preset of this version is a sound file in the sounds folder named after the
// preset, and its item mirrors the file's name, author, comment, bank, components, tags and order numbers. These
// operations keep the two in step, load an item into the rack and store the rack into one. Every file that replaces
// another is saved safely (a temporary file renamed over it), so a failed save leaves the old file whole.

#include "gp/files/FileOperations.h"
#include "gp/text/Convert.h"
#include "presets/browser/BrowserResults.h"
#include "presets/browser/FolderFiles.h"
#include "presets/browser/PresetOrder.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/library/CurrentPreset.h"
#include "presets/library/Preset.h"
#include "presets/library/Synth.h"
#include "presets/sound/PresetFormatVSD.h"
#include "presets/store/StoreFolders.h"
#include "presets/store/TagHierarchy.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace MV::PM::MGR {

namespace {

// The bank name every sound file of the library carries.
constexpr std::u16string_view kLibraryBankName = u"Tolvar 4";
// Attributes of another product's attribute system are filed under this first level.
constexpr std::u16string_view kForeignAttributeTag = u"VARN2";
// First level of the tag an imported file gets when the caller names no path.
constexpr std::u16string_view kImportTag = u"Import";

DB::AttributeRef Key(std::u16string_view name) {
    return DB::AttributeRef(name);
}

bool Load(PRS::PresetFormatVSD& sound, const GP::FilePath& path) {
    return !path.IsEmpty() && sound.ReadFromFile(path) == SND::SoundResult::Ok;
}

// The preset tree names the preset its sound info names: a load reads the one, the browser the other.
void NameTree(PRS::PresetFormatVSD& sound) {
    GP::XmlNode root;
    // A document without a root element is left alone; there is nothing to name.
    if (!sound.presetTree.document.GetRootElement(root)) return;
    CurrentPreset current;
    current.name = sound.soundInfo.name;
    current.author = sound.soundInfo.author;
    current.comment = sound.soundInfo.comment;
    current.vendor = sound.soundInfo.vendor;
    current.ReplaceMetadata(root);
}

// NameTree runs before the write, so a changed sound info name cannot reach the file without the
// tree's name following it.
bool Save(PRS::PresetFormatVSD& sound, const GP::FilePath& path) {
    NameTree(sound);
    return sound.SaveToFile(path) == SND::SoundResult::Ok;
}

std::u16string FileNameOf(const GP::FilePath& path) {
    return path.GetFileName(false);
}

std::u16string DirectoryOf(const GP::FilePath& path) {
    return path.GetDirectory(true);
}

// The same file under both paths (a change of letter case on a folding file system, or a link).
bool SameFile(const GP::FilePath& a, const GP::FilePath& b) {
    // The overload with an error code does not throw. If a file is missing or cannot be examined,
    // the answer is false, and the two count as different files.
    std::error_code error;
    return std::filesystem::equivalent(a.GetSystemPath(), b.GetSystemPath(), error) && !error;
}

} // namespace

// Counts a trailing number up until no file has the name: "Pad" becomes "Pad1", then "Pad2".
// Blanks before the number are dropped, so "Pad 9" turns into "Pad10", and a sign is part of it,
// so "Pad -3" turns into "Pad-2". A free name comes back unchanged. Only files are checked, not
// library items. `path` and `out` may be the same object, as `out` is written last.
void MakeUniqueFilePath(const GP::FilePath& path, std::u16string_view name, GP::FilePath& out) {
    GP::FilePath candidate(path);
    std::u16string current(name);
    candidate.SetFileNameKeepExtension(current);
    while (GP::FileExists(candidate)) {
        // The longest suffix that reads whole as a decimal integer: leading blanks, a sign, digits.
        std::size_t digits = current.size();
        while (digits > 0 && current[digits - 1] >= u'0' && current[digits - 1] <= u'9')
            --digits;
        if (digits == current.size()) {
            current += u'1';
        } else {
            std::size_t start = digits;
            if (start > 0 && (current[start - 1] == u'-' || current[start - 1] == u'+')) --start;
            while (start > 0 && (current[start - 1] == u' ' || current[start - 1] == u'\t'))
                --start;
            const std::string number = GP::WStringToUtf8(std::u16string_view(current).substr(digits));
            // A suffix too long for a number counts up as text would not: the name just grows by "1".
            long long value = 0;
            // At most 17 digits go to std::stoll, which would throw on a number beyond long long;
            // adding 1 cannot overflow either.
            bool fits = number.size() < 18;
            if (fits) value = std::stoll(number);
            if (fits && digits > 0 && current[digits - 1] == u'-') value = -value;
            if (fits)
                current = current.substr(0, start) + GP::Utf8ToWString(std::to_string(value + 1));
            else
                current += u'1';
        }
        candidate.SetFileNameKeepExtension(current);
    }
    out = candidate;
}

void TV4BrowserManager::MakePresetFilePath(std::u16string_view name, GP::FilePath& out) const {
    GP::FilePath path;
    path.SetDirectory(soundsFolder_, true);
    path.SetFileName(std::u16string(name) + u"." + std::u16string(kSoundFileExtension), true);
    out = path;
}

// The path is computed from the item's current name and stored nowhere. Changing the name before
// the file has moved would make the item point to a file that does not exist.
void TV4BrowserManager::GetItemFilePath(DB::Item item, GP::FilePath& out) const {
    std::u16string name;
    (void)GetItemString(item, ItemKey::Name, name);
    MakePresetFilePath(name, out);
}

// A rack preset of this version is read from its sound file; any other address is looked up among
// the indexed banks. Each failure sets the last error and returns before the rack is marked as
// saved and presetLoaded is emitted.
bool TV4BrowserManager::LoadPresetItem(DB::Item item) {
    std::u16string name;
    std::u16string address;
    (void)GetItemString(item, ItemKey::Name, name);
    if (!GetItemString(item, ItemKey::Url, address) || address.empty()) {
        SetLastError(u"The library item is no preset.");
        return false;
    }
    if (!instrument_) {
        SetLastError(u"No instrument takes the preset.");
        return false;
    }
    std::u16string error;
    if (address.starts_with(kTV4RackPresetScheme)) {
        GP::FilePath path;
        GetItemFilePath(item, path);
        PRS::PresetFormatVSD sound;
        if (!Load(sound, path)) {
            SetLastError(u"The preset file of \"" + name + u"\" cannot be read.");
            return false;
        }
        // ReadStateChunk gets the tree's document, so the names must be in it beforehand.
        NameTree(sound);
        if (!instrument_->ReadStateChunk(sound.presetTree.document, error, true)) {
            SetLastError(error);
            return false;
        }
        // Set only after the state was taken, so a failed read does not pair the old rack with the
        // new preset's info.
        instrument_->SetSoundInfo(sound.soundInfo);
    } else {
        const std::unique_ptr<Preset> preset = CopyIndexedPreset(address);
        if (!preset) {
            SetLastError(u"The bank of \"" + name + u"\" is not in the library.");
            return false;
        }
        if (!instrument_->LoadPreset(*preset)) {
            SetLastError(u"The preset \"" + name + u"\" could not be loaded.");
            return false;
        }
        // This branch has no sound file to take the info from; it is built from the item's
        // attributes and tags.
        PRS::TVSoundInfo info;
        (void)FillSoundInfoFromItem(info, item);
        instrument_->SetSoundInfo(info);
    }
    // The rack is the preset as it was stored.
    instrument_->MarkRackSaved();
    ClearLastError();
    presetLoaded.Emit(name);
    return true;
}

// Checks everything first, then changes the name inside the file, the file's name and the item, in
// that order, so a failed file step leaves the item alone. The result may be a different item than
// the one passed in, which is then deleted: callers must go on with the returned one. An invalid
// item means failure, with the reason in the last error.
DB::Item TV4BrowserManager::RenamePreset(DB::Item item, std::u16string_view newName, bool signal) {
    std::u16string address;
    std::u16string oldName;
    if (!GetItemString(item, ItemKey::Url, address)) {
        SetLastError(u"The library item is no preset.");
        return DB::Item();
    }
    (void)GetItemString(item, ItemKey::Name, oldName);
    if (oldName == newName) {
        SetLastError(u"The preset already has this name.");
        return DB::Item();
    }
    std::u16string clean;
    if (!MakePresetFileName(newName, clean)) {
        SetLastError(u"\"" + std::u16string(newName) + u"\" cannot be the name of a preset file.");
        return DB::Item();
    }
    // Compared again after cleaning, since MakePresetFileName can turn a different text into the
    // name the preset already has.
    if (clean == oldName) {
        SetLastError(u"The preset already has this name.");
        return DB::Item();
    }
    // A name another preset has would merge the two items, and its file would be lost under this one.
    const DB::Item holder = FindItemByUrl(MakeTV4RackPresetUrl(clean));
    if (holder.IsValid() && holder != item) {
        SetLastError(u"A preset named \"" + clean + u"\" exists already.");
        return DB::Item();
    }
    GP::FilePath oldPath;
    GetItemFilePath(item, oldPath);
    GP::FilePath newPath(oldPath);
    newPath.SetFileNameKeepExtension(clean);
    // SameFile lets a mere change of letter case through: where the file system ignores case,
    // "pad" to "Pad" finds the preset's own file under the new path.
    if (GP::FileExists(newPath) && !SameFile(oldPath, newPath)) {
        SetLastError(u"A file named \"" + clean + u"\" exists already in the sounds folder.");
        return DB::Item();
    }
    // The name inside has to change too, because AddPresetFile refuses a file whose inner name
    // differs from its file name.
    if (!WriteNameIntoSoundFile(oldPath, clean)) {
        SetLastError(u"The preset file of \"" + oldName + u"\" could not be rewritten.");
        return DB::Item();
    }
    // If the move fails, the old name is written back, so that the file and the name inside it
    // agree again.
    if (!GP::MoveFilePath(oldPath, newPath)) {
        (void)WriteNameIntoSoundFile(oldPath, oldName);
        SetLastError(u"The preset file of \"" + oldName + u"\" could not be renamed.");
        return DB::Item();
    }
    return RenameItem(item, holder, clean, MakeTV4RackPresetUrl(clean), signal);
}

// Shared last step of both renames; the caller has already ruled out that `holder` is some other
// preset. The new name is set on the old item before its content is copied, since nothing here
// sets it on the new item afterwards.
DB::Item TV4BrowserManager::RenameItem(DB::Item item, DB::Item holder, std::u16string_view name,
                                       std::u16string_view address, bool signal) {
    item.SetValue(Key(ItemKey::Name), DB::AttributeValue(std::u16string(name)));
    DB::Item renamed = item;
    // A change of letter case finds the same item (addresses match without regard to case): it stays. Otherwise
    // the address identifies the item, so the renamed preset is a new item with the old one's content.
    if (holder != item) {
        renamed = GetOrCreateItem(address);
        CopyItemContent(item, renamed, false);
        DB::AttributeStore::Instance().DeleteItem(item);
    }
    (void)DB::AttributeStore::Instance().Commit();
    ClearLastError();
    if (signal) itemsChanged.Emit();
    return renamed;
}

// Touches the database only, no file. The component is part of the address, so the name must be
// free within that component, not among all presets. A missing address or an unchanged name
// returns an invalid item without setting the last error.
DB::Item TV4BrowserManager::RenameComponentPreset(DB::Item item, std::u16string_view newName,
                                                  std::u16string_view componentName, bool signal) {
    std::u16string address;
    std::u16string oldName;
    if (!GetItemString(item, ItemKey::Url, address)) return DB::Item();
    (void)GetItemString(item, ItemKey::Name, oldName);
    if (oldName == newName) return DB::Item();
    const DB::Item holder = FindItemByUrl(MakeTV3ComponentPresetUrl(componentName, newName));
    if (holder.IsValid() && holder != item) {
        SetLastError(u"A preset named \"" + std::u16string(newName) + u"\" exists already.");
        return DB::Item();
    }
    return RenameItem(item, holder, newName, MakeTV3ComponentPresetUrl(componentName, newName), signal);
}

// Loads the whole sound and saves it again, so the rack state and the rest of the sound info are
// carried over. An unreadable file is left as it is.
bool TV4BrowserManager::WriteNameIntoSoundFile(const GP::FilePath& path, std::u16string_view name) const {
    PRS::PresetFormatVSD sound;
    if (!Load(sound, path)) return false;
    sound.soundInfo.name = std::u16string(name);
    return Save(sound, path);
}

// Texts and components the item does not have keep the value already in `info`, while the
// attributes are rebuilt entirely from the item's tags. ApplySoundInfoTags reads the same layout
// in the other direction.
bool TV4BrowserManager::FillSoundInfoFromItem(PRS::TVSoundInfo& info, DB::Item item) const {
    info.SetBank(std::u16string(kLibraryBankName));
    std::u16string text;
    if (GetItemString(item, ItemKey::Comment, text)) info.comment = text;
    if (GetItemString(item, ItemKey::Author, text)) info.author = text;
    if (GetItemString(item, ItemKey::Name, text)) info.name = text;
    std::vector<std::u16string> components;
    if (GetItemStringList(item, Key(ItemKey::Components), components)) info.SetRackComponents(components);
    // Without this, a tag taken off the item would live on in the sound info and come back with
    // the next import of the file.
    info.ClearAttributes();
    if (!item.IsValid()) return true;
    // The key is the text of one level, the value the path down to that level. Two paths can share
    // a key: "Bass<tab>Warm" and "Pad<tab>Warm" both file under "Warm", so the second is added to
    // the list already there instead of replacing it.
    const auto addLevel = [&](const DB::TagPath& path, int level) {
        const std::u16string& key = path.GetLevel(static_cast<unsigned>(level));
        std::u16string value = path.ToText(level, true);
        const auto it = info.userSet.find(key);
        if (it != info.userSet.end()) AddTagToList(value, it->second, value);
        (void)info.AddAttribute(key, value);
    };
    for (const std::u16string& tag : item.GetTags()) {
        const DB::TagPath path = DB::TagPath::Parse(tag);
        const unsigned depth = path.GetDepth();
        // A tag that does not parse into levels is kept as a bare attribute without a user-set
        // text.
        if (depth == 0) {
            (void)info.AddAttribute(tag);
            continue;
        }
        for (unsigned level = 1; level <= depth && level <= 3; ++level)
            addLevel(path, static_cast<int>(level));
    }
    return true;
}

bool TV4BrowserManager::UpdateItemFromSoundInfo(DB::Item item, const PRS::TVSoundInfo& info) {
    return CompareItemWithSoundInfo(item, info, true);
}

// A dry run of UpdateItemFromSoundInfo and ApplySoundInfoTags that lets AddPresetFile skip the
// full read of a file. Its conditions must stay in step with those two: if it answered true too
// early, changes in the file would never reach the item.
bool TV4BrowserManager::ItemHoldsSoundInfo(DB::Item item, const PRS::TVSoundInfo& info, bool withTags) {
    if (CompareItemWithSoundInfo(item, info, false)) return false;
    if (!withTags) return true;
    // As ApplySoundInfoTags: an attribute without user-set text is tagged again every time; a tag list holds a tag
    // the item lacks.
    for (const std::u16string& attribute : info.attributes) {
        if (DB::IsItemTypeName(attribute)) continue;
        const auto userSet = info.userSet.find(attribute);
        if (userSet == info.userSet.end() || userSet->second.empty()) return false;
        std::set<std::u16string> pieces;
        SplitTagList(userSet->second, pieces);
        for (const std::u16string& piece : pieces)
            if (!item.HasTag(piece) && DB::TagPath::Parse(piece).GetDepth() != 0) return false;
    }
    return true;
}

// With `apply` false nothing is written and the result tells whether the two differ; with true the
// item takes over each differing value. An invalid item returns false, the same answer as "no
// difference", so callers that care check validity first.
bool TV4BrowserManager::CompareItemWithSoundInfo(DB::Item item, const PRS::TVSoundInfo& info, bool apply) {
    if (!item.IsValid()) return false;
    bool changed = false;
    const std::pair<std::u16string_view, std::u16string> texts[] = {
        {ItemKey::Name, info.name},
        {ItemKey::Author, info.author},
        {ItemKey::Comment, info.comment},
        {ItemKey::Bank, info.GetFirstBank()},
    };
    for (const auto& [key, text] : texts) {
        std::u16string current;
        (void)GetItemString(item, key, current);
        // A text the item lacks reads as empty and so equals an empty text in the info; no empty
        // value is stored for it.
        if (current == text) continue;
        if (apply) item.SetValue(Key(key), DB::AttributeValue(text));
        changed = true;
    }
    std::vector<std::u16string> components;
    (void)GetItemStringList(item, Key(ItemKey::Components), components);
    // The order in which the item lists its components does not count as a difference.
    const bool same = components.size() == info.modules.size() &&
                      std::all_of(components.begin(), components.end(),
                                  [&](const std::u16string& c) { return info.modules.contains(c); });
    if (!same) {
        if (apply) SetItemStringList(item, Key(ItemKey::Components), info.modules, false, false);
        changed = true;
    }
    return changed;
}

// Replaces the sound's order table as a whole, so numbers of tags the item has lost do not stay in
// the file. The rack state in `sound` is not touched.
void TV4BrowserManager::WriteItemIntoSound(DB::Item item, PRS::PresetFormatVSD& sound) const {
    PresetOrderTable orders;
    CopyItemAttributes(item, orders);
    sound.presetTree.ordering = std::move(orders);
    (void)FillSoundInfoFromItem(sound.soundInfo, item);
}

// The file is loaded first because the item knows nothing of the rack state, which has to survive
// the rewrite. An unreadable file gives false and is not overwritten.
bool TV4BrowserManager::SaveItemAttributesToFile(DB::Item item) {
    GP::FilePath path;
    GetItemFilePath(item, path);
    PRS::PresetFormatVSD sound;
    if (!Load(sound, path)) return false;
    WriteItemIntoSound(item, sound);
    return Save(sound, path);
}

// The counterpart of SaveItemAttributesToFile: the rack state is replaced while the sound info
// stays as loaded. TV3 rack presets are turned down, since they have no sound file to write into.
// The file is saved only if the new state loads.
bool TV4BrowserManager::WritePresetTreeToItemFile(DB::Item item, const GP::XmlDocument& state) {
    if (IsTV3RackPreset(item)) return false;
    GP::FilePath path;
    GetItemFilePath(item, path);
    PRS::PresetFormatVSD sound;
    if (!Load(sound, path)) return false;
    // The order numbers are the item's, whatever the instrument's document remembers.
    sound.presetTree.ordering.clear();
    if (!sound.presetTree.LoadFromXml(state)) return false;
    PresetOrderTable orders;
    CopyItemAttributes(item, orders);
    sound.presetTree.ordering = std::move(orders);
    return Save(sound, path);
}

bool TV4BrowserManager::ImportComponentPresetFile(const GP::FilePath& file, std::u16string_view subFolder,
                                                  bool useGivenSubFolder) {
    std::u16string sub(subFolder);
    if (!useGivenSubFolder) {
        GP::FilePath parent;
        GP::FilePath grandParent;
        if (!file.GetParent(parent) || !parent.GetParent(grandParent)) return false;
        // With the parent "/x/Osc/" and the grandparent "/x/", this leaves "Osc/", and the loop
        // trims it to "Osc".
        sub = parent.GetFullPath().substr(grandParent.GetFullPath().size());
        while (!sub.empty() && sub.back() == u'/')
            sub.pop_back();
    }
    // Checked for a given and a derived folder name alike, before it becomes part of a path and
    // before any folder is created.
    if (!DB::IsSafeFileName(sub)) return false;
    GP::FilePath folder;
    folder.SetDirectory(componentPresetsFolder_ + (componentPresetsFolder_.ends_with(u'/') ? u"" : u"/") + sub + u"/",
                        true);
    if (!GP::CreateDirectoryTree(folder)) return false;
    GP::FilePath target;
    target.SetDirectory(folder.GetDirectory(true), true);
    target.SetFileName(file.GetFileName(true), true);
    // A file of that name is not overwritten; the import gives up with false.
    if (GP::FileExists(target)) return false;
    return GP::CopyFilePath(file, target, true);
}

// --- Preset files in the database ------------------------------------------------------------------------------

AddPresetFileResult TV4BrowserManager::AddPresetFile(const GP::FilePath& path, bool applyTags, bool commit,
                                                     bool updateExisting, bool signal, bool useFileOrder) {
    // The sound info comes first in the file: a file of another inner name, or one whose item holds everything its
    // info says already, is decided on it without reading (and unpacking) the rack state behind it.
    PRS::PresetFormatVSD info;
    info.infoOnly = true;
    // An empty result tells the caller that the file was refused; no item was created for it.
    if (!Load(info, path) || info.soundInfo.name != FileNameOf(path)) return {};
    if (updateExisting) {
        // Without `updateExisting` this shortcut is not taken: the file is read in full, and
        // AddLoadedSound then returns a known item unchanged.
        const DB::Item known = FindItemByUrlValue(GetUrlValue(MakeTV4RackPresetUrl(info.soundInfo.name)));
        if (known.IsValid() && ItemHoldsSoundInfo(known, info.soundInfo, applyTags)) {
            if (signal) itemsChanged.Emit();
            return {known, false};
        }
    }
    PRS::PresetFormatVSD sound;
    // Checked again, because this is a second, separate read and the file may have changed since
    // the first.
    if (!Load(sound, path) || sound.soundInfo.name != FileNameOf(path)) return {};
    const AddPresetFileResult added = AddLoadedSound(sound, applyTags, updateExisting, useFileOrder);
    if (commit && added.changed) (void)DB::AttributeStore::Instance().Commit();
    if (signal) itemsChanged.Emit();
    return added;
}

// Leaves commit and signal to the caller. A known item is returned untouched with `changed` false
// unless `updateExisting` is set, so a caller that expects a new item can tell from `changed` that
// the name was already there.
AddPresetFileResult TV4BrowserManager::AddLoadedSound(const PRS::PresetFormatVSD& sound, bool applyTags,
                                                      bool updateExisting, bool useFileOrder) {
    const std::u16string address = MakeTV4RackPresetUrl(sound.soundInfo.name);
    DB::Item item = FindItemByUrlValue(GetUrlValue(address));
    bool changed = false;
    if (!item.IsValid()) {
        item = GetOrCreateItem(address);
        // Queries for rack presets select by this attribute; an item without it would not show up
        // in them.
        item.SetValue(Key(ItemKey::ItemType), DB::AttributeValue(std::u16string(kRackPresetItemType)));
        changed = true;
    } else if (!updateExisting) {
        return {item, false};
    }
    changed |= UpdateItemFromSoundInfo(item, sound.soundInfo);
    if (applyTags)
        changed |= ApplySoundInfoTags(item, sound.soundInfo, useFileOrder ? &sound.presetTree.ordering : nullptr);
    return {item, changed};
}

// Adds tags but never takes any off. Returns whether something was assigned; the caller commits.
// `orders` may be null, in which case a tag without a number on the item is appended.
bool TV4BrowserManager::ApplySoundInfoTags(DB::Item item, const PRS::TVSoundInfo& info,
                                           const PresetOrderTable* orders) {
    bool assigned = false;
    const auto assign = [&](const DB::TagPath& path) {
        // The path enters the hierarchy before the item carries it, and only if it is missing
        // there.
        AddTagToHierarchy(path, true, false, true);
        AssignTag(item, path, false, false, false, GetOrderNumber(item, path, orders));
        assigned = true;
    };
    for (const std::u16string& attribute : info.attributes) {
        if (DB::IsItemTypeName(attribute)) continue;
        const auto userSet = info.userSet.find(attribute);
        // An attribute without its own tag text goes under the foreign first level: "Warm" becomes
        // "VARN2<tab>Warm".
        if (userSet == info.userSet.end() || userSet->second.empty()) {
            DB::TagPath path;
            path.SetRoot(DB::kRackPresetRoot);
            path.SetFirstLevel(kForeignAttributeTag);
            path.SetSecondLevel(attribute);
            assign(path);
            continue;
        }
        std::set<std::u16string> pieces;
        SplitTagList(userSet->second, pieces);
        for (const std::u16string& piece : pieces) {
            // Skipping a tag the item has keeps its order number, as AssignTag would set one
            // again.
            if (item.HasTag(piece)) continue;
            const DB::TagPath path = DB::TagPath::Parse(piece);
            if (path.GetDepth() == 0) continue;
            assign(path);
        }
    }
    return assigned;
}

// Creates the item first, since the file's tags and order numbers are taken from it, and writes
// the file last. The tags stored in the source are not taken over: AddLoadedSound is told not to
// apply them, and WriteItemIntoSound rebuilds the attributes from the item.
bool TV4BrowserManager::ImportPresetFile(const GP::FilePath& source, bool commit, bool signal,
                                         const DB::TagPath* tagPath) {
    PRS::PresetFormatVSD sound;
    if (!Load(sound, source)) {
        SetLastError(u"\"" + source.GetFileName(true) + u"\" is not a sound file this version reads.");
        return false;
    }
    // A file of the sounds folder is taken as it is; any other goes there, under a free name when its own is taken.
    GP::FilePath target(source);
    target.SetDirectory(soundsFolder_, true);
    if (DirectoryOf(source) != DirectoryOf(target) && GP::FileExists(target))
        MakeUniqueFilePath(target, FileNameOf(source), target);
    // The name inside must be the file's own, or the library refuses the file.
    sound.soundInfo.name = FileNameOf(target);
    // Tested with the final name, after a free variant may have been chosen, because that name
    // makes up the item's address.
    if (FindItemByUrl(MakeTV4RackPresetUrl(sound.soundInfo.name)).IsValid()) {
        SetLastError(u"\"" + sound.soundInfo.name + u"\" is in the library already.");
        return false;
    }
    const AddPresetFileResult added = AddLoadedSound(sound, false, false, false);
    DB::TagPath path;
    if (tagPath) {
        path = *tagPath;
    } else {
        path.SetRoot(DB::kRackPresetRoot);
        path.SetFirstLevel(kImportTag);
        // Only the default path is entered into the hierarchy here; for a given path that is up to
        // the caller, as ImportSoundFolder does.
        AddTagToHierarchy(path, true, false, true);
    }
    // The file flag is off because the file in the sounds folder may not exist yet.
    AssignTag(added.item, path, false, false, false, -1);
    // The file is written once, with its name and its tags: a copy, a rename and a rewrite would read it thrice.
    WriteItemIntoSound(added.item, sound);
    // On failure the new item is deleted again, so the library does not list a preset that has no
    // file.
    if (!GP::CreateDirectoryTree(target) || !Save(sound, target)) {
        DB::AttributeStore::Instance().DeleteItem(added.item);
        SetLastError(u"\"" + target.GetFileName(true) + u"\" could not be written into the sounds folder.");
        return false;
    }
    if (commit) (void)DB::AttributeStore::Instance().Commit();
    if (signal) itemsChanged.Emit();
    ClearLastError();
    return true;
}

// Imports file by file without commit or signal and does both once at the end, if anything came
// in. Returns the number imported; `rejected` may be null and otherwise receives known and failed
// files together.
int TV4BrowserManager::ImportSoundFolder(const GP::FilePath& folder, const DB::TagPath* tagPath,
                                         const BrowserProgress& progress, int* rejected) {
    DB::TagPath path;
    if (tagPath) {
        path = *tagPath;
    } else {
        path.SetRoot(DB::kRackPresetRoot);
        path.SetFirstLevel(kImportTag);
    }
    if (path.GetDepth() > 0) AddTagToHierarchy(path, true, true, true);
    int imported = 0;
    int refused = 0;
    for (const GP::FilePath& file : ListSoundFiles(folder)) {
        if (progress) progress(file.GetFileName(true));
        // Known by name: a second import of the same folder adds only what is new.
        if (FindItemByUrl(MakeTV4RackPresetUrl(FileNameOf(file))).IsValid()) {
            ++refused;
            continue;
        }
        // A path of depth 0 is passed on as null, so ImportPresetFile falls back to its default
        // tag.
        if (ImportPresetFile(file, false, false, path.GetDepth() > 0 ? &path : nullptr))
            ++imported;
        else
            ++refused;
    }
    if (imported > 0) {
        (void)DB::AttributeStore::Instance().Commit();
        itemsChanged.Emit();
        if (instrument_) instrument_->RefreshSoundDatabase();
    }
    if (rejected) *rejected = refused;
    return imported;
}

// Overwrites the selected preset with the current rack. A TV3 rack preset is converted into a new
// sound file instead, and the returned item is then not the one passed in. On failure the result
// is invalid and the rack is not marked as saved.
DB::Item TV4BrowserManager::SaveRackToPreset(DB::Item item) {
    if (!item.IsValid()) {
        SetLastError(u"No preset is selected.");
        return DB::Item();
    }
    if (!instrument_) {
        SetLastError(u"No instrument gives the rack.");
        return DB::Item();
    }
    GP::XmlDocument state;
    if (!instrument_->WriteStateChunk(state)) {
        SetLastError(u"The rack could not be written.");
        return DB::Item();
    }
    PRS::TVSoundInfo info = instrument_->GetSoundInfo();
    if (IsTV3RackPreset(item)) {
        // Saved before the conversion, which deletes the old item and its numbers with it.
        PresetOrderTable orders;
        CopyItemAttributes(item, orders);
        DB::Item converted;
        if (!ConvertTV3RackPreset(item, converted, state)) return DB::Item();
        (void)info.AddAttribute(DB::GetEffectItemType());
        // The file is known by its name inside, which is the new item's (a free variant of the old name).
        (void)GetItemString(converted, ItemKey::Name, info.name);
        (void)WriteSoundInfoToPreset(converted, info, true);
        (void)SetItemPresetOrders(converted, orders);
        (void)DB::AttributeStore::Instance().Commit();
        instrument_->MarkRackSaved();
        itemsChanged.Emit();
        ClearLastError();
        return converted;
    }
    std::u16string name;
    (void)GetItemString(item, ItemKey::Name, name);
    if (!WritePresetTreeToItemFile(item, state)) {
        SetLastError(u"The preset file of \"" + name + u"\" could not be saved; it is as it was.");
        return DB::Item();
    }
    // The texts and tags come from the item, but its component list still describes the rack
    // stored before, so ReadRackComponents takes that from the new state.
    PRS::TVSoundInfo stored;
    (void)FillSoundInfoFromItem(stored, item);
    stored.ReadRackComponents(state);
    // The database flag is off: the item is brought up to date below, once the file has been
    // written.
    if (!WriteSoundInfoToPreset(item, stored, false)) {
        SetLastError(u"The preset file of \"" + name + u"\" could not be saved.");
        return DB::Item();
    }
    // The item lists the components the file now holds, so that the next tag edit writes the right ones.
    if (UpdateItemFromSoundInfo(item, stored)) (void)DB::AttributeStore::Instance().Commit();
    instrument_->MarkRackSaved();
    itemsChanged.Emit();
    ClearLastError();
    return item;
}

// Writes the file first and then adds it to the library through AddPresetFile, like any file of
// the folder. The tag is optional and put on last.
DB::Item TV4BrowserManager::SaveRackAsNewPreset(std::u16string_view name, const DB::TagPath* tagPath) {
    std::u16string clean;
    if (!MakePresetFileName(name, clean)) {
        SetLastError(u"\"" + std::u16string(name) + u"\" cannot be the name of a preset file.");
        return DB::Item();
    }
    GP::FilePath path;
    MakePresetFilePath(clean, path);
    // Both are checked: a file can lie in the folder without being registered, and an item can
    // exist whose file is gone.
    if (FindItemByUrl(MakeTV4RackPresetUrl(clean)).IsValid() || GP::FileExists(path)) {
        SetLastError(u"A preset named \"" + clean + u"\" exists already.");
        return DB::Item();
    }
    if (!instrument_) {
        SetLastError(u"No instrument gives the rack.");
        return DB::Item();
    }
    GP::XmlDocument state;
    PRS::PresetFormatVSD sound;
    if (!instrument_->WriteStateChunk(state) || !sound.SetFromInstrumentState(state)) {
        SetLastError(u"The rack could not be written.");
        return DB::Item();
    }
    const PRS::TVSoundInfo current = instrument_->GetSoundInfo();
    sound.soundInfo.name = clean;
    // An empty author or comment in the instrument leaves what SetFromInstrumentState supplied.
    if (!current.author.empty()) sound.soundInfo.author = current.author;
    if (!current.comment.empty()) sound.soundInfo.comment = current.comment;
    sound.soundInfo.SetBank(std::u16string(kLibraryBankName));
    // Numbers in the rack's state belong to the preset it was loaded from; the new one gets its
    // own when it is tagged.
    sound.presetTree.ordering.clear();
    if (!GP::CreateDirectoryTree(path) || !Save(sound, path)) {
        SetLastError(u"The preset \"" + clean + u"\" could not be saved in the sounds folder.");
        return DB::Item();
    }
    const AddPresetFileResult added = AddPresetFile(path, false, true, false, false, false);
    // The file is removed again if the library does not take it; otherwise a second try under this
    // name would fail on the existing file.
    if (!added.item.IsValid()) {
        (void)GP::DeleteFilePath(path);
        SetLastError(u"The preset \"" + clean + u"\" could not be added to the library.");
        return DB::Item();
    }
    if (tagPath && tagPath->GetDepth() > 0) {
        AddTagToHierarchy(*tagPath, true, true, true);
        // Here the file flag is on, so the tag also gets into the file just written. The signal is
        // left to the emit below.
        AssignTag(added.item, *tagPath, true, false, true, -1);
    }
    instrument_->MarkRackSaved();
    itemsChanged.Emit();
    ClearLastError();
    return added.item;
}

// The old item is deleted only after the new file is saved and registered, so a failure up to then
// keeps the preset. After success the handle passed in is no longer usable; `newItem` takes its
// place and stays invalid on failure.
bool TV4BrowserManager::ConvertTV3RackPreset(DB::Item item, DB::Item& newItem, const GP::XmlDocument& state) {
    newItem = DB::Item();
    if (!IsTV3RackPreset(item)) return false;
    PRS::PresetFormatVSD sound;
    if (!sound.SetFromInstrumentState(state)) {
        SetLastError(u"The rack could not be written.");
        return false;
    }
    std::u16string name;
    (void)GetItemString(item, ItemKey::Name, name);
    std::u16string clean;
    if (!MakePresetFileName(name, clean)) {
        SetLastError(u"\"" + name + u"\" cannot be the name of a preset file.");
        return false;
    }
    GP::FilePath path;
    MakePresetFilePath(clean, path);
    MakeUniqueFilePath(path, clean, path);
    // The file is known by its name inside: a free variant of the name is written there too.
    sound.soundInfo.name = FileNameOf(path);
    if (!GP::CreateDirectoryTree(path) || !Save(sound, path)) {
        SetLastError(u"The preset \"" + sound.soundInfo.name + u"\" could not be saved in the sounds folder.");
        return false;
    }
    const AddPresetFileResult added = AddPresetFile(path, true, true, false, true, true);
    // An unchanged result means that an item of this name existed although its file did not. Since
    // that item was not made from this file, it counts as a failure and the file is removed.
    if (!added.changed || !added.item.IsValid()) {
        (void)GP::DeleteFilePath(path);
        SetLastError(u"The preset \"" + sound.soundInfo.name + u"\" could not be added to the library.");
        return false;
    }
    DB::AttributeStore::Instance().DeleteItem(item);
    (void)DB::AttributeStore::Instance().Commit();
    itemsChanged.Emit();
    newItem = added.item;
    return true;
}

// Replaces the sound info in the file and leaves the rack state as loaded. For a TV3 rack preset
// there is no file to write, and the result stays true.
bool TV4BrowserManager::WriteSoundInfoToPreset(DB::Item item, const PRS::TVSoundInfo& info, bool updateDatabase) {
    bool saved = true;
    if (!IsTV3RackPreset(item)) {
        GP::FilePath path;
        GetItemFilePath(item, path);
        PRS::PresetFormatVSD sound;
        saved = Load(sound, path);
        if (saved) {
            sound.soundInfo = info;
            saved = Save(sound, path);
        }
    }
    if (updateDatabase) {
        // The single "|" is needed: "||" would skip ApplySoundInfoTags as soon as the first call
        // reported a change.
        const bool changed = UpdateItemFromSoundInfo(item, info) | ApplySoundInfoTags(item, info, nullptr);
        if (changed) (void)DB::AttributeStore::Instance().Commit();
    }
    return saved;
}

// Adds what lies in the folder but is not in the library. Known files are passed over by name
// without being opened, so changes inside them are not picked up here. The commit comes once,
// after the loop.
int TV4BrowserManager::RegisterSoundsFolder() {
    GP::FilePath folder;
    folder.SetDirectory(soundsFolder_, true);
    int added = 0;
    for (const GP::FilePath& file : ListSoundFiles(folder)) {
        if (FindItemByUrl(MakeTV4RackPresetUrl(FileNameOf(file))).IsValid()) continue;
        // A refused file, such as one whose inner name differs from its file name, does not count.
        if (AddPresetFile(file, true, false, false, false, true).changed) ++added;
    }
    if (added > 0) {
        (void)DB::AttributeStore::Instance().Commit();
        itemsChanged.Emit();
    }
    return added;
}

// --- Synchronisation -------------------------------------------------------------------------------------------

bool TV4BrowserManager::RemoveMissingPresets(TV4BrowserLog& log) {
    TV4BrowserLogAction* group = log.NewAction();
    TV4BrowserManagerDatabaseResults results;
    DB::Query(DB::QueryTerm(Key(ItemKey::ItemType), DB::AttributeValue(std::u16string(kRackPresetItemType))), {})
        .Execute(results);
    const auto& hits = results.GetWorker();
    bool removed = false;
    for (std::int32_t i = 0; i < hits.GetCount(); ++i) {
        const DB::Item item(hits.GetAt(i));
        // TV3 rack presets share the item type but have no file in the sounds folder; without this
        // line each would look missing and be removed.
        if (IsTV3RackPreset(item)) continue;
        GP::FilePath path;
        GetItemFilePath(item, path);
        if (GP::FileExists(path)) continue;
        RemovePreset(item, *group, false, false);
        removed = true;
    }
    return removed;
}

// --- Result queries --------------------------------------------------------------------------------------------

void TV4BrowserManager::QueryTagInPresetOrder(TV4BrowserQueryResults& results, const DB::Query& query,
                                              std::u16string_view tagText) {
    // Set before the results are filled, because sorting by preset order needs to know under which
    // tag the numbers count.
    results.SetTagText(std::u16string(tagText));
    (void)FillResults(query, results, ResultSort::PresetOrder);
}

// The item type is part of the condition, so a component preset of the same name does not count. A
// query that gives no result object reads as "not there".
bool TV4BrowserManager::RackPresetNameExists(std::u16string_view name) const {
    const DB::QueryTerm term = DB::QueryTerm::And(
        DB::QueryTerm(Key(ItemKey::Name), DB::AttributeValue(std::u16string(name))),
        DB::QueryTerm(Key(ItemKey::ItemType), DB::AttributeValue(std::u16string(kRackPresetItemType))));
    const auto hits = DB::Query(term, {}).Execute();
    return hits && hits->GetCount() != 0;
}

} // namespace MV::PM::MGR
