/*
 * Keeps a per-type cache of preset records that mirrors preset files on disk. A query loads its
 * type's folder into the cache if the type has no entry yet, then searches or indexes the cached
 * list. Saving turns a component's state into an XML document inside a record, writes the record
 * as a file and then applies the preset back to the component. The cached vectors are shared by
 * nearly all operations, and a reload empties them, so code that applies a preset works on a copy
 * of the record and not on an element of the list.
 */
#include "presets/components/LocalPresetsDB.h"

#include "gp/files/FileOperations.h"
#include "gp/files/FileStorage.h"
#include "gp/locale/TranslationTable.h"
#include "gp/settings/Registry.h"
#include "gp/storage/ChunkBlock.h"
#include "gp/text/Case.h"
#include "gp/text/Convert.h"
#include "gp/text/Numbers.h"
#include "presets/components/ComponentPresetAdapters.h"
#include "rack/database/Database.h"
#include "rack/model/Rack.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>

namespace MV::TAV::DB {

namespace {

// Held without the dot, as PresetPath adds one; the folder scan compares with ".lpd" spelled out,
// so the two must change together.
constexpr std::u16string_view kExtension = u"lpd";
constexpr std::string_view kRootSetting = "ComponentsPresetDatabase";
constexpr std::string_view kUndoName = "Load Component Preset";
// Written into new files only; reading skips over the version without comparing it.
constexpr std::int32_t kChunkVersion = 1;
constexpr std::size_t kReadPiece = 4096;
// The trailing-number rule gives up after this many names that are all taken.
constexpr int kMaxUniqueNameTries = 100000;

// Spelled out as ASCII ranges so that the result does not depend on the locale and accented
// letters are left out of file names.
bool IsAsciiAlphanumeric(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

std::u16string Lower(std::u16string text) {
    GP::ToLowerWString(text);
    return text;
}

// UInt32 version (not checked), UInt32 byte count, the bytes, taken as they arrive.
bool ReadVersionedChunk(GP::Stream& stream, std::vector<std::byte>& data) {
    (void)stream.ReadUInt32();
    // The count comes from the file and may be larger than what really follows it, so nothing is
    // allocated from it in advance.
    const std::uint32_t size = stream.ReadUInt32();
    if (stream.HasFailed()) return false;
    data.clear();
    std::byte piece[kReadPiece];
    // The vector grows only by bytes that have arrived. A count of 10000 is read as 4096, 4096 and
    // 1808; if the stream ends early, the bytes so far stay in data and the result is false.
    for (std::uint32_t left = size; left > 0;) {
        const std::size_t want = std::min<std::size_t>(left, kReadPiece);
        const std::size_t got = stream.Read(piece, want);
        data.insert(data.end(), piece, piece + got);
        if (got < want) return false;
        left -= static_cast<std::uint32_t>(got);
    }
    return true;
}

bool ParsePresetXml(const std::vector<std::byte>& data, GP::XmlDocument& document) {
    GP::MemoryStream memory;
    // The storage is opened directly over the vector's bytes, so data must stay unchanged while
    // the document is parsed.
    memory.GetMemoryStorage().OpenReadOnly(data.data(), data.size());
    return document.Parse(memory, 0);
}

bool SerialisePresetXml(const GP::XmlDocument& document, std::vector<std::byte>& data) {
    GP::MemoryStream memory;
    if (!memory.GetMemoryStorage().OpenGrowingByFactor(GP::StorageMode::ReadWrite, 1024, 0.5f) ||
        !document.Write(memory, true))
        return false;
    // The buffer grows in steps and can be larger than the document, so the length is taken from
    // the position after the write. The output vector is touched only once writing has succeeded,
    // which lets callers pass the data they parsed the document from.
    const auto length = static_cast<std::size_t>(memory.GetMemoryStorage().Tell());
    const auto* bytes = reinterpret_cast<const std::byte*>(memory.GetMemoryStorage().GetBuffer());
    data.assign(bytes, bytes + length);
    return true;
}

// The chunk block of the binary forms: type id and name.
bool ReadBlockHeader(GP::Stream& stream, bool wideName, int& typeId, std::u16string& name) {
    // Reading a block can throw ChunkBlockError, which ReadPresetFile turns into a plain failure.
    GP::ChunkBlockRead block(stream);
    std::int32_t id = 0;
    if (!block.ReadInt32(id)) return false;
    typeId = id;
    // Only blocks above version 1 hold a wide name, and only in the form whose caller asks for it;
    // the others hold a narrow one that is converted from UTF-8. A name that cannot be read does
    // not fail the header, unlike a missing type id.
    if (wideName && block.GetVersion() > 1) {
        (void)block.ReadWideString(name);
    } else {
        std::string narrow;
        if (block.ReadString(narrow)) name = GP::Utf8ToWString(narrow);
    }
    // The block is finished here because the caller goes on to read the versioned chunk from the
    // same stream.
    block.Close();
    return true;
}

GP::FilePath DirectoryPath(std::u16string text) {
    // Empty text becomes "/", so the root lookup tests the setting for emptiness before it comes
    // here.
    if (text.empty() || text.back() != u'/') text += u'/';
    return GP::FilePath(text);
}

GP::FilePath PresetPath(const GP::FilePath& folder, std::u16string_view name, std::u16string_view extension) {
    GP::FilePath path(folder.GetDirectory(true) + std::u16string(name) + u"." + std::u16string(extension));
    path.SetFileType(GetLocalPresetsFileType() ? GetLocalPresetsFileType() : GP::FileTypeOrAllFiles(nullptr));
    return path;
}

// The file name's base: safe characters only, and short enough for every file system.
std::u16string PresetFileBase(std::u16string_view name) {
    std::u16string base = SanitizeName(name);
    std::replace(base.begin(), base.end(), u'\\', u'_');
    std::replace(base.begin(), base.end(), u'/', u'_');
    // The cut is made before the unique-number rule runs, so a name that gets a number can end up
    // longer than this limit.
    if (base.size() > kPresetFileBaseLength) base.resize(kPresetFileBaseLength);
    return base;
}

} // namespace

const GP::FileType* RegisterLocalPresetsFileType() {
    // An earlier registration is reused, so a repeated call does not register the type twice.
    if (const GP::FileType* type = GetLocalPresetsFileType()) return type;
    return GP::RegisterFileType(u"Local presets database", u"Local presets database", kExtension);
}

const GP::FileType* GetLocalPresetsFileType() {
    // Looked up rather than kept: the registered types go when the libraries stop, and a later start registers
    // them again.
    const GP::FileType* type = GP::FindFileTypeByExtension(kExtension);
    // The lookup can answer with the "All Files" type, which is turned into null so that callers
    // can tell it from a real registration.
    return type == GP::GetStandardFileType(GP::StandardFileType::AllFiles) ? nullptr : type;
}

// Characters that do not qualify are dropped, not replaced: "Lead #1/Clean" becomes "Lead 1Clean",
// "-Lead" becomes "Lead" and "!!" becomes "Default". Path separators and dots go the same way.
std::u16string SanitizeName(std::u16string_view name) {
    std::u16string safe;
    for (const char16_t c : name)
        if (IsAsciiAlphanumeric(c) || (!safe.empty() && (c == u'-' || c == u' '))) safe += c;
    return safe.empty() ? std::u16string(u"Default") : safe;
}

GP::FilePath MakeUniqueFilePath(const GP::FilePath& folder, std::u16string name, const std::u16string& extension) {
    GP::FilePath path = PresetPath(folder, name, extension);
    for (int tries = 0; GP::FileExists(path); ++tries) {
        // The limit is tested only when the current name is taken, so a free name found on the
        // last try is still returned.
        if (tries == kMaxUniqueNameTries) return {};
        // The trailing digits count up; a name without them, or whose number is too long to count, gets "1".
        std::size_t digits = name.size();
        // Walks back from the end to the first of the trailing digits; a name made of digits alone
        // ends at 0.
        while (digits > 0 && name[digits - 1] >= u'0' && name[digits - 1] <= u'9')
            --digits;
        const std::size_t count = name.size() - digits;
        // At most nine digits are counted, so the largest step is 999999999 to 1000000000, which
        // still fits an Int32. That ten-digit result, if taken too, gets a "1" appended instead.
        if (count > 0 && count < 10) {
            // "Lead 9" becomes "Lead 10". Leading zeros are lost in the conversion: "Lead 007"
            // becomes "Lead 8".
            const std::int64_t next = GP::ParseInt32FromWString(name.substr(digits)) + std::int64_t{1};
            name.resize(digits);
            name += GP::IntToWString(static_cast<std::int32_t>(next));
        } else {
            name += u"1";
        }
        path = PresetPath(folder, name, extension);
    }
    return path;
}

// The tag at the start selects one of the layouts. For XML the type is taken from the caller,
// since the document's own id is not compared; the block forms carry a type id that must match.
bool ReadPresetFile(const GP::FilePath& path, int typeId, ComponentPresetRecord& record) {
    GP::FileStream file;
    if (!file.Open(path, GP::StorageMode::Read)) return false;
    file.SetByteOrder(GP::ByteOrder::LittleEndian);
    // Everything is read into a local record and moved out at the end, so the caller's record is
    // unchanged after a failure.
    ComponentPresetRecord read;
    read.componentTypeId = typeId;
    read.filePath = path.GetFullPath();
    const std::int32_t tag = file.ReadInt32();
    if (file.HasFailed()) return false;
    try {
        int fileType = typeId;
        switch (static_cast<PresetFileTag>(tag)) {
        case PresetFileTag::Xml: {
            // The raw document stays in the record's data, where applying, renaming and rewriting
            // find it again; the parse here only checks it and fetches the two attributes.
            if (!ReadVersionedChunk(file, read.data)) return false;
            GP::XmlDocument document;
            GP::XmlNode root;
            // A preset whose document is broken could never be applied: it is not listed.
            if (!ParsePresetXml(read.data, document) || !document.GetRootElement(root)) return false;
            (void)root.GetAttributeA("preset-name", read.name);
            (void)root.GetAttributeA("bank-name", read.bankName);
            read.format = COMP::PresetFormat::Xml;
            break;
        }
        case PresetFileTag::NamedState:
            if (!file.ReadUtf8String(read.name) || !ReadVersionedChunk(file, read.data)) return false;
            break;
        case PresetFileTag::BlockStateSwapped:
        case PresetFileTag::BlockState:
            // The tag itself was read as little-endian: the bytes 00 00 00 02 give 0x02000000. The
            // order has to be switched before the block header, because everything after the tag
            // is big-endian as well.
            if (tag == static_cast<std::int32_t>(PresetFileTag::BlockStateSwapped))
                file.SetByteOrder(GP::ByteOrder::BigEndian);
            if (!ReadBlockHeader(file, false, fileType, read.name) || fileType != typeId ||
                !ReadVersionedChunk(file, read.data))
                return false;
            break;
        case PresetFileTag::TemplateState: {
            std::string marker;
            // The string in front of the block is read only to get past it; its content is not
            // used.
            if (!file.ReadString(marker) || !ReadBlockHeader(file, true, fileType, read.name) || fileType != typeId ||
                !ReadVersionedChunk(file, read.data))
                return false;
            break;
        }
        default:
            return false;
        }
    } catch (const GP::ChunkBlockError&) {
        // A damaged block counts as an unreadable file, so one bad preset does not stop the
        // loading of a whole folder.
        return false;
    }
    record = std::move(read);
    return true;
}

// Writes the Xml tag whatever the record's format says, so data must hold an XML document. The
// header takes 12 bytes: a document of 300 bytes gives a file of 312.
bool SavePresetFile(const ComponentPresetRecord& record, const GP::FilePath& path) {
    // The byte count in the file is a UInt32, and a larger document would be written with a
    // truncated count.
    if (record.data.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    GP::FilePath target = path;
    if (!target.GetFileType())
        target.SetFileType(GetLocalPresetsFileType() ? GetLocalPresetsFileType() : GP::FileTypeOrAllFiles(nullptr));
    GP::FileStream file;
    if (!file.Open(target, GP::StorageMode::Write)) return false;
    file.SetByteOrder(GP::ByteOrder::LittleEndian);
    file.WriteInt32(static_cast<std::int32_t>(PresetFileTag::Xml));
    file.WriteUInt32(kChunkVersion);
    file.WriteUInt32(static_cast<std::uint32_t>(record.data.size()));
    const bool written = file.Write(record.data.data(), record.data.size()) == record.data.size() && file.IsGood();
    if (!written) {
        // After a short write the storage is told to discard the file instead of being closed
        // normally.
        file.GetFileStorage().Discard();
        return false;
    }
    // Closing can still fail, so its result decides whether the save succeeded.
    return file.Close();
}

// With save false only the field changes; the bank-name attribute inside data keeps its old value
// until the record is rewritten.
bool ComponentPresetRecord::SetBankName(std::u16string name, bool save) {
    bankName = std::move(name);
    return save ? Save() : true;
}

bool ComponentPresetRecord::Save() {
    return format == COMP::PresetFormat::Xml && RewriteFile(filePath);
}

// Copies the record's type id, name and bank into the root's attributes before writing, because
// ReadPresetFile takes name and bank from there. The filePath field is not changed, even when
// another path is given.
bool ComponentPresetRecord::RewriteFile(const std::u16string& path) {
    if (format != COMP::PresetFormat::Xml) return false;
    GP::XmlDocument document;
    GP::XmlNode root;
    if (!ParsePresetXml(data, document) || !document.GetRootElement(root)) return true;
    if (!root.SetAttributeA("component-id", GP::IntToWString(componentTypeId)) ||
        !root.SetAttributeA("preset-name", name) || !root.SetAttributeA("bank-name", bankName) ||
        !SerialisePresetXml(document, data))
        return false;
    return SavePresetFile(*this, GP::FilePath(path));
}

// The type names are held by reference, so they must outlive the store.
LocalPresetsDB::LocalPresetsDB(const ComponentTypeNames& types)
    : types_(types) {}

int LocalPresetsDB::GetPresetCount(int typeId) const {
    EnsureTypeLoaded(typeId);
    const auto* list = GetTypePresets(typeId);
    return list ? static_cast<int>(list->size()) : 0;
}

// The pointer leads into the cached list and is good only until that list is reloaded, changed or
// cleared. An index out of range gives null.
const ComponentPresetRecord* LocalPresetsDB::GetPresetAt(int typeId, int index) const {
    EnsureTypeLoaded(typeId);
    const auto* list = GetTypePresets(typeId);
    if (!list || index < 0 || index >= static_cast<int>(list->size())) return nullptr;
    return &(*list)[static_cast<std::size_t>(index)];
}

// The comparison is exact, including case. Among presets of the same name the first in list order
// wins, so one from an "init" bank is found before the others.
const ComponentPresetRecord* LocalPresetsDB::FindPreset(int typeId, std::u16string_view name) const {
    EnsureTypeLoaded(typeId);
    const auto* list = GetTypePresets(typeId);
    if (!list) return nullptr;
    const auto found =
        std::find_if(list->begin(), list->end(), [&](const ComponentPresetRecord& r) { return r.name == name; });
    return found == list->end() ? nullptr : &*found;
}

bool LocalPresetsDB::LoadComponentPreset(PresetComponent& component, std::u16string_view name) {
    EnsureTypeLoaded(component.GetTypeId());
    const ComponentPresetRecord* record = FindPreset(component.GetTypeId(), name);
    if (!record) return false;
    const ComponentPresetRecord copy = *record; // applying may reload the list
    return ApplyInUndoGroup(component, copy);
}

bool LocalPresetsDB::LoadComponentPreset(COMP::Component& component, std::u16string_view name) {
    // The adapter lives only for this call, which is enough because the preset is applied before
    // it returns.
    ComponentPresetTarget target(component);
    return LoadComponentPreset(target, name);
}

bool LocalPresetsDB::OverwriteCurrentPreset(PresetComponent& component) {
    const int typeId = component.GetTypeId();
    EnsureTypeLoaded(typeId);
    auto* list = GetTypePresets(typeId);
    if (!list) return false;
    const std::u16string current = component.GetPresetName();
    const auto found =
        std::find_if(list->begin(), list->end(), [&](const ComponentPresetRecord& r) { return r.name == current; });
    if (found == list->end()) return false;
    // The work is done on a copy: if the state cannot be captured or the file cannot be written,
    // the listed preset stays as it was.
    ComponentPresetRecord updated = *found;
    // The bank comes from the old record, so overwriting a preset does not move it to the bank
    // selected in the view.
    if (!CreatePresetFromComponent(component, updated, updated.bankName)) return false;
    GP::FilePath path(updated.filePath);
    if (!SavePresetFile(updated, path)) return false;
    *found = updated;
    (void)ApplyInUndoGroup(component, updated);
    return true;
}

// Without a view the callback runs before this returns; with one it may run much later, so it must
// not hold references to the caller's locals.
void LocalPresetsDB::AskName(const std::u16string& fallback, std::function<void(const std::u16string&)> save) {
    if (view_)
        view_->AskPresetName(fallback, std::move(save));
    else
        save(fallback);
}

void LocalPresetsDB::AskNameAndSaveAsNewPreset(const std::u16string& suggested,
                                               std::function<PresetComponent*()> findComponent) {
    AskName(suggested, [alive = std::weak_ptr<LocalPresetsDB*>(self_),
                        find = std::move(findComponent)](const std::u16string& name) {
        // The shared pointer owns only a pointer to the store, so locking it tells that the store
        // still exists but does not keep it alive. That is enough as long as both live on the GUI
        // thread.
        const std::shared_ptr<LocalPresetsDB*> store = alive.lock();
        if (!store) return;
        if (PresetComponent* component = find()) (void)(*store)->SaveAsNewPreset(name, *component);
    });
}

bool LocalPresetsDB::SavePreset(COMP::Component& component) {
    ComponentPresetTarget target(component);
    return OverwriteCurrentPreset(target);
}

void LocalPresetsDB::SavePresetAs(COMP::Component& component) {
    GP::FilePath root;
    if (!GetComponentPresetsRoot(root) && !presetsFolder_.IsEmpty()) (void)GP::CreateDirectoryTree(presetsFolder_);
    std::u16string suggested = component.GetName();
    if (suggested.empty()) suggested = types_.GetTypeName(component.GetTypeId()).value_or(u"");
    // The database goes after the store, and the uuid stays with the component wherever it moves in the rack.
    const Database* database = component.GetDatabase();
    const Uuid uuid = component.GetUuid();
    // The finder returns a plain pointer to the adapter, which therefore has to outlive the
    // finder's call. The closure owns it through this shared optional, and it is filled only when
    // the component has been found.
    auto target = std::make_shared<std::optional<ComponentPresetTarget>>();
    AskNameAndSaveAsNewPreset(suggested, [database, uuid, target]() -> PresetComponent* {
        const Rack* rack = database != nullptr ? database->GetRack() : nullptr;
        COMP::Component* found = rack != nullptr ? rack->FindComponent(uuid) : nullptr;
        if (found == nullptr) return nullptr;
        target->emplace(*found);
        return &**target;
    });
}

bool LocalPresetsDB::SaveAsNewPreset(const std::u16string& name, PresetComponent& component) {
    // The aliased type 99000 has no list or folder of its own here: its new presets go to those of
    // type 90000.
    const int typeId = component.GetTypeId() == kPresetAliasType ? kPresetAliasTarget : component.GetTypeId();
    const GP::FilePath path = MakeNewPresetFilePath(typeId, name);
    if (path.IsEmpty()) return false;
    // The preset takes its name from the chosen file, not from the text asked for. With "Lead 1"
    // already there, a request for "Lead #1" is stored and listed as "Lead 2".
    const std::u16string presetName = path.GetNameField();
    // This reference points into the cached list and dies when LoadTypePresets empties it below,
    // so later steps look the preset up by name again.
    ComponentPresetRecord& record = AddPreset(typeId, presetName);
    record.filePath = path.GetFullPath();
    const std::u16string bank = view_ ? view_->GetSelectedBankName() : std::u16string();
    const bool saved = CreatePresetFromComponent(component, record, bank) && SavePresetFile(record, path);
    // The list is read again from the files either way: a preset whose file could not be written is not listed.
    LoadTypePresets(typeId);
    if (!saved) return false;
    const ComponentPresetRecord* found = FindPreset(typeId, presetName);
    if (!found) return false;
    // Copied for the same reason as in LoadComponentPreset: applying may reload the list the
    // pointer leads into.
    const ComponentPresetRecord copy = *found;
    (void)ApplyInUndoGroup(component, copy);
    if (view_) view_->ShowPreset(typeId, presetName);
    return true;
}

// Name, path and document are changed in a copy, and the listed record is replaced only after the
// new file has been written, so a failure on the way leaves both the list and the old file alone.
bool LocalPresetsDB::RenamePreset(std::u16string_view typeName, std::u16string_view presetName,
                                  std::u16string_view newName, std::u16string& out) {
    out.clear();
    const std::optional<int> typeId = TypeByName(typeName);
    if (!typeId) return false;
    EnsureTypeLoaded(*typeId);
    auto* list = GetTypePresets(*typeId);
    if (!list) return false;
    const auto found =
        std::find_if(list->begin(), list->end(), [&](const ComponentPresetRecord& r) { return r.name == presetName; });
    if (found == list->end() || found->format != COMP::PresetFormat::Xml) return false;

    // The folder comes from the old file and not from the current root, so the preset stays in its
    // folder even if the root has been changed since.
    const GP::FilePath oldPath(found->filePath);
    const GP::FilePath folder = DirectoryPath(oldPath.GetDirectory(true));
    // The old file is still in place and counts as taken, and the name is also sanitised and cut,
    // so the result can differ from newName. That is why the final name is handed back through
    // out.
    const GP::FilePath newPath = MakeUniqueFilePath(folder, PresetFileBase(newName), std::u16string(kExtension));
    if (newPath.IsEmpty()) return false;
    const std::u16string resultName = newPath.GetNameField();

    GP::XmlDocument document;
    GP::XmlNode root;
    ComponentPresetRecord renamed = *found;
    if (!ParsePresetXml(renamed.data, document) || !document.GetRootElement(root) ||
        !root.SetAttributeA("preset-name", resultName) || !SerialisePresetXml(document, renamed.data))
        return false;
    renamed.name = resultName;
    renamed.filePath = newPath.GetFullPath();
    // The old file goes only once the new one is safely there.
    if (!SavePresetFile(renamed, newPath)) return false;
    if (oldPath.GetFullPath() != newPath.GetFullPath()) (void)GP::DeleteFilePath(oldPath);
    *found = std::move(renamed);
    out = resultName;
    return true;
}

bool LocalPresetsDB::DeletePreset(std::u16string_view typeName, std::u16string_view presetName) {
    const std::optional<int> typeId = TypeByName(typeName);
    if (!typeId) return false;
    EnsureTypeLoaded(*typeId);
    auto* list = GetTypePresets(*typeId);
    if (!list) return false;
    const auto found =
        std::find_if(list->begin(), list->end(), [&](const ComponentPresetRecord& r) { return r.name == presetName; });
    if (found == list->end()) return false;
    // The result speaks for the file only. The entry leaves the list in either case, and a later
    // reload lists the preset again if its file is still there.
    const bool deleted = GP::DeleteFilePath(GP::FilePath(found->filePath));
    // Erasing the last record leaves an empty list behind, so the type still counts as loaded.
    list->erase(found);
    return deleted;
}

// Changes only the cache; no file is written. It also creates the type's entry, after which the
// type counts as loaded, so adding to a type that was not read yet hides its files until
// LoadTypePresets runs. The returned reference ends with the next change to the list.
ComponentPresetRecord& LocalPresetsDB::AddPreset(int typeId, std::u16string name) {
    auto& list = EnsureTypeEntry(typeId);
    ComponentPresetRecord record;
    record.componentTypeId = typeId;
    record.name = std::move(name);
    list.push_back(std::move(record));
    return list.back();
}

// The record's name must be set beforehand, as it goes into the document. Only data, format and
// bank are filled in; type id and path are left to the caller, and on failure the record is
// unchanged.
bool LocalPresetsDB::CreatePresetFromComponent(const PresetComponent& component, ComponentPresetRecord& record,
                                               const std::u16string& bankName) const {
    GP::XmlDocument document;
    GP::XmlNode root;
    if (!document.Create("component-preset") || !document.GetRootElement(root)) return false;
    if (!root.SetAttributeA("component-id", GP::IntToWString(component.GetTypeId())) ||
        !root.SetAttributeA("preset-name", record.name) || !root.SetAttributeA("bank-name", bankName))
        return false;
    component.WritePresetState(root);
    if (!SerialisePresetXml(document, record.data)) return false;
    record.format = COMP::PresetFormat::Xml;
    record.bankName = bankName;
    return true;
}

// Without a presets folder set, the result is false even when the setting names one. An existing
// presets folder wins over the setting.
bool LocalPresetsDB::GetComponentPresetsRoot(GP::FilePath& out) const {
    if (presetsFolder_.IsEmpty()) return false;
    if (GP::DirectoryExists(presetsFolder_)) {
        out = DirectoryPath(presetsFolder_.GetDirectory(true));
        return true;
    }
    std::u16string text;
    (void)GP::ReadRegistryString(kRootSetting, u"", text);
    if (text.empty()) return false;
    const GP::FilePath configured = DirectoryPath(text);
    // A configured folder is not created here; it is used only if it exists already.
    if (!GP::DirectoryExists(configured)) return false;
    (void)GP::WriteRegistryString(kRootSetting, text, GP::SettingsScope::User);
    out = configured;
    return true;
}

// Even a mere query gets here through the lazy loading, so counting a type's presets can create
// its folder.
bool LocalPresetsDB::MakeTypeFolder(int typeId, GP::FilePath& out) const {
    GP::FilePath root;
    if (!GetComponentPresetsRoot(root)) return false;
    const std::optional<std::u16string> name = types_.GetTypeName(typeId);
    // A type without a name passes an empty string to SanitizeName and so gets the folder
    // "Default".
    const GP::FilePath folder = DirectoryPath(root.GetDirectory(true) + SanitizeName(name ? *name : u""));
    if (!GP::DirectoryExists(folder) && !GP::CreateDirectoryTree(folder)) return false;
    out = folder;
    return true;
}

// Only picks a name that is free at this moment and creates no file, so the save should follow
// directly.
GP::FilePath LocalPresetsDB::MakeNewPresetFilePath(int typeId, std::u16string_view name) const {
    GP::FilePath folder;
    if (!MakeTypeFolder(typeId, folder)) return {};
    return MakeUniqueFilePath(folder, PresetFileBase(name), std::u16string(kExtension));
}

void LocalPresetsDB::LoadTypePresets(int typeId) const {
    GP::FilePath folder;
    // Without a folder the cached list is left as it is instead of being emptied.
    if (!MakeTypeFolder(typeId, folder)) return;
    // Looked up with find because operator[] would create an entry. It is called again after
    // reading, when EnsureTypeEntry may have added one.
    const auto entry = [&]() -> std::vector<ComponentPresetRecord>* {
        const auto found = presets_.find(typeId);
        return found == presets_.end() ? nullptr : &found->second;
    };
    // Emptied but not removed, so a type that was loaded stays loaded even if its files are gone.
    // Pointers and references to its records end here.
    if (auto* list = entry()) list->clear();

    std::vector<std::filesystem::path> files;
    std::error_code error;
    const std::filesystem::path directory(folder.GetSystemPath());
    // The error code overloads keep a file system failure from throwing; it ends the scan, and the
    // files gathered until then are still read.
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::u16string extension = GP::Utf8ToWString(it->path().extension().string());
        if (it->is_regular_file(error) && Lower(extension) == u".lpd") files.push_back(it->path());
    }
    // A directory is listed in no specified order. Sorting the paths first, together with the
    // stable sort below, gives presets of equal names the same order on each load.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        GP::FilePath path(GP::Utf8ToWString(file.string()));
        ComponentPresetRecord record;
        if (ReadPresetFile(path, typeId, record)) EnsureTypeEntry(typeId).push_back(std::move(record));
    }

    auto* list = entry();
    if (!list) return;
    std::stable_sort(list->begin(), list->end(), [](const ComponentPresetRecord& a, const ComponentPresetRecord& b) {
        return Lower(a.name) < Lower(b.name);
    });
    // Presets of an "init" bank come first, the one met last at the very front.
    std::vector<ComponentPresetRecord> ordered;
    ordered.reserve(list->size());
    std::vector<ComponentPresetRecord> rest;
    for (ComponentPresetRecord& record : *list) {
        // Sorted presets A (init), B (user) and C (init) end up as C, A, B. The bank is compared
        // without regard to case, so "INIT" counts too.
        if (Lower(record.bankName) == u"init")
            ordered.insert(ordered.begin(), std::move(record));
        else
            rest.push_back(std::move(record));
    }
    for (ComponentPresetRecord& record : rest)
        ordered.push_back(std::move(record));
    *list = std::move(ordered);
}

void LocalPresetsDB::EnsureTypeLoaded(int typeId) const {
    // The presence of an entry decides, not its content. A type with no readable files gets no
    // entry on its first load and is scanned again at the next query.
    if (!GetTypePresets(typeId)) LoadTypePresets(typeId);
}

const std::vector<ComponentPresetRecord>* LocalPresetsDB::GetTypePresets(int typeId) const {
    const auto found = presets_.find(typeId);
    return found == presets_.end() ? nullptr : &found->second;
}

std::vector<ComponentPresetRecord>* LocalPresetsDB::GetTypePresets(int typeId) {
    const auto found = presets_.find(typeId);
    return found == presets_.end() ? nullptr : &found->second;
}

// The record must not be an element of the cached list, as applying may reload it while it is
// still in use.
bool LocalPresetsDB::ApplyInUndoGroup(PresetComponent& component, const ComponentPresetRecord& record) {
    // The scope has to enclose the whole application of the preset, so that its changes land in
    // one undo step.
    PM::UndoScope scope(*this, GP::GetApplicationTranslationTable().TranslateW(kUndoName));
    const bool applied = component.ApplyPreset(record);
    // Inside an enclosing step (a component being inserted) a cancel would undo that step's work as well.
    if (!applied && scope.IsOutermost()) scope.Cancel();
    return applied;
}

std::optional<int> LocalPresetsDB::TypeByName(std::u16string_view typeName) const {
    return types_.FindTypeByName(typeName);
}

} // namespace MV::TAV::DB
