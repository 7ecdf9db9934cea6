/*
 * Keeps the registry of file types and groups and finds types by extension for paths and filters.
 * Registration runs in batches that behave as a stack: one is opened, types and groups are
 * appended, it is closed, and the last one can then be cut off by the list sizes recorded at its
 * opening. Start-up registers the built-in types as the first batch and then hands paths the
 * lookup functions; exit withdraws those before it deletes the types. The pointers handed out stay
 * owned by the registry and end with their batch.
 */
#include "gp/filetypes/FileTypes.h"

#include "gp/files/FileServices.h"
#include "gp/locale/TranslationTable.h"
#include "gp/text/Convert.h"

#include <algorithm>
#include <memory>

namespace MV::GP {

namespace {

struct FileTypeRegistry {
    // Held through unique_ptr so that the addresses handed out stay the same while the vectors
    // grow.
    std::vector<std::unique_ptr<FileType>> types;
    std::vector<std::unique_ptr<FileTypeGroup>> groups;
    FileType* standardTypes[kStandardFileTypeCount] = {};
    FileTypeGroup* standardGroups[kStandardFileTypeGroupCount] = {};
    // List sizes at the opening of the batch now open, or -1 when none is. Zero is a real value:
    // the first batch starts at 0.
    int openFirstType = -1;
    int openFirstGroup = -1;
    // Batches begun and not yet removed, closed ones included; it is also the number of the next
    // batch.
    int batchCount = 0;
    FileTypeBatch standardBatch;
    bool initialised = false;
};

FileTypeRegistry& Registry() {
    static FileTypeRegistry registry;
    return registry;
}

bool BatchOpen(const FileTypeRegistry& r) {
    return r.openFirstType >= 0;
}

std::u16string Translated(const char* key) {
    return GetLibTranslationTable().TranslateW(key);
}

// Case-insensitive comparison of extensions; extensions are ASCII in practice.
bool SameExtension(std::u16string_view a, std::u16string_view b) {
    // Folds A to Z only: 'W' (87) becomes 'w' (119), so "WAV" equals "wav", while letters outside
    // ASCII must match exactly.
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

// The names are keys for the translation table; the second extension is null when a type has just
// one.
struct StandardTypeRow {
    const char* singular;
    const char* plural;
    const char16_t* extensions[2];
};

// Rows stand in the order of StandardFileType, whose values index the result: row 4 is AIFF and
// Aiff is 4. Moving a row without its enumerator would mix up the types.
constexpr StandardTypeRow kStandardTypes[kStandardFileTypeCount] = {
    {"Unknown", "All Files", {u"*", nullptr}},
    {"Directory", "Directories", {u"*", nullptr}},
    {"Volume", "Volumes", {u"*", nullptr}},
    {"WAV File", "WAV Files", {u"wav", nullptr}},
    {"AIFF File", "AIFF Files", {u"aif", u"aiff"}},
    {"SD2 File", "SD2 Files", {u"sd2", nullptr}},
    {"MIDI File", "MIDI Files", {u"mid", nullptr}},
    {"Executable File", "Executable Files", {u"exe", u"com"}},
    {"Dynamic Link Library", "Dynamic Link Libraries", {u"dll", nullptr}},
    {"GIF File", "GIF Files", {u"gif", nullptr}},
    {"Bitmap File", "Bitmap Files", {u"bmp", nullptr}},
    {"Picture File", "Picture Files", {u"pic", nullptr}},
    {"True Type Font", "True Type Font", {u"ttf", nullptr}},
};

struct StandardGroupRow {
    const char* singular;
    const char* plural;
    std::initializer_list<StandardFileType> members;
};

// Row i becomes standard group i + 1, because group 0 is the own group of the "All Files" type. A
// group without members here lets no path through until types are added to it.
const StandardGroupRow kStandardGroups[] = {
    {"Audio File", "Audio Files", {StandardFileType::Wav, StandardFileType::Aiff}},
    {"Sample File", "Sample Files", {}},
    {"Bitmap File", "Bitmap Files", {}},
    {"Midi Sequence", "Midi Sequences", {StandardFileType::Midi}},
};

} // namespace

// Stores the group pointer without owning it and does not join the group; RegisterFileType adds
// the type as a member and gives it its first extension.
FileType::FileType(std::u16string singular, std::u16string plural, FileTypeGroup* group, std::uint32_t typeCode)
    : singular_(std::move(singular))
    , plural_(std::move(plural))
    , group_(group)
    , typeCode_(typeCode) {}

namespace {

// Paths find their types through these.
void InstallServices(const FileTypeRegistry& r) {
    FileTypeServices services;
    services.directories = r.standardTypes[static_cast<int>(StandardFileType::Directory)];
    services.volumes = r.standardTypes[static_cast<int>(StandardFileType::Volume)];
    services.allFiles = r.standardTypes[static_cast<int>(StandardFileType::AllFiles)];
    services.findByExtension = &FindFileTypeByExtension;
    // Gives an empty string for a null type, unlike FileTypeDefaultExtension, which falls back to
    // "All Files".
    services.firstExtension = [](const FileType* type) {
        return type != nullptr && !type->GetExtensions().empty() ? type->GetExtensions().front() : std::u16string();
    };
    InstallFileTypeServices(services);
}

} // namespace

bool InitStandardFileTypes() {
    FileTypeRegistry& r = Registry();
    if (r.initialised) {
        // A repeated call registers nothing but installs the services again.
        InstallServices(r);
        return true;
    }
    // Set before the loop, since RegisterFileType returns null until then and the loop uses its
    // result unchecked.
    r.initialised = true;
    r.standardBatch = BeginFileTypeBatch();
    for (int i = 0; i < kStandardFileTypeCount; ++i) {
        const StandardTypeRow& row = kStandardTypes[i];
        // The translated text is copied into the type, so the names stay those of the table at
        // start-up.
        FileType* type = RegisterFileType(Translated(row.singular), Translated(row.plural), row.extensions[0]);
        if (row.extensions[1] != nullptr) type->AddExtension(row.extensions[1]);
        r.standardTypes[i] = type;
    }
    // The filter that accepts everything is recognised by this pointer, so slot 0 must hold this
    // very group.
    r.standardGroups[0] = r.standardTypes[0]->GetGroup();
    for (std::size_t i = 0; i < std::size(kStandardGroups); ++i) {
        FileTypeGroup* group =
            CreateFileTypeGroup(Translated(kStandardGroups[i].singular), Translated(kStandardGroups[i].plural));
        for (StandardFileType member : kStandardGroups[i].members)
            AddFileTypeToGroup(r.standardTypes[static_cast<int>(member)], group);
        r.standardGroups[i + 1] = group;
    }
    (void)EndFileTypeBatch(r.standardBatch);
    InstallServices(r);
    return true;
}

void ExitFileTypes() {
    FileTypeRegistry& r = Registry();
    if (!r.initialised) return;
    // Withdrawn first, so that paths are no longer led to types about to be deleted.
    InstallFileTypeServices({});
    // Does nothing when a later batch is still registered; the assignment below then deletes
    // everything and resets the count.
    RemoveFileTypeBatch(r.standardBatch);
    r = {};
}

// Batches do not nest: while one is open the result is the refused batch, all -1. After start-up
// there are 13 types and 17 groups (13 own groups and 4 named ones), so the next batch is number 1
// with first type 13 and first group 17.
FileTypeBatch BeginFileTypeBatch() {
    FileTypeRegistry& r = Registry();
    if (BatchOpen(r)) return {};
    FileTypeBatch batch{r.batchCount++, static_cast<int>(r.types.size()), static_cast<int>(r.groups.size())};
    r.openFirstType = batch.firstType;
    r.openFirstGroup = batch.firstGroup;
    return batch;
}

FileType* RegisterFileType(std::u16string_view singular, std::u16string_view plural, std::u16string_view extension,
                           std::uint32_t typeCode) {
    FileTypeRegistry& r = Registry();
    if (!r.initialised || !BatchOpen(r)) return nullptr;
    // Every type gets a group of its own, so a single type can serve as a filter too. The group is
    // made first because the type takes its address.
    auto group = std::make_unique<FileTypeGroup>(std::u16string(singular), std::u16string(plural));
    auto type = std::make_unique<FileType>(std::u16string(singular), std::u16string(plural), group.get(), typeCode);
    type->AddExtension(std::u16string(extension));
    group->AddMember(type.get());
    r.groups.push_back(std::move(group));
    r.types.push_back(std::move(type));
    return r.types.back().get();
}

// The group belongs to the open batch and is deleted with it.
FileTypeGroup* CreateFileTypeGroup(std::u16string_view singular, std::u16string_view plural) {
    FileTypeRegistry& r = Registry();
    if (!r.initialised || !BatchOpen(r)) return nullptr;
    r.groups.push_back(std::make_unique<FileTypeGroup>(std::u16string(singular), std::u16string(plural)));
    return r.groups.back().get();
}

void AddFileTypeToGroup(FileType* type, FileTypeGroup* group) {
    // Null is ignored, so the result of a refused registration may be passed on. Duplicates are
    // not checked: a type added twice is listed twice.
    if (type != nullptr && group != nullptr) group->AddMember(type);
}

int EndFileTypeBatch(const FileTypeBatch& batch) {
    FileTypeRegistry& r = Registry();
    // The number is compared as well as the indices, because an empty batch leaves the sizes
    // unchanged and the next one starts at the same indices. For batch 1 the count must be 2.
    if (batch.number < 0 || batch.firstType != r.openFirstType || batch.firstGroup != r.openFirstGroup ||
        r.batchCount != batch.number + 1)
        return batch.number;
    r.openFirstType = -1;
    r.openFirstGroup = -1;
    return -1;
}

void RemoveFileTypeBatch(const FileTypeBatch& batch) {
    FileTypeRegistry& r = Registry();
    // Only the newest batch can go, and only when closed: with two batches registered the count is
    // 2, so number 1 passes and number 0 is refused until 1 is gone. The size checks keep the
    // resize below from growing a list.
    if (BatchOpen(r) || batch.number < 0 || batch.number != r.batchCount - 1 || batch.firstType < 0 ||
        batch.firstGroup < 0 || static_cast<std::size_t>(batch.firstType) > r.types.size() ||
        static_cast<std::size_t>(batch.firstGroup) > r.groups.size())
        return;
    // Shrinking the vectors deletes the groups and types from the recorded index on; pointers to
    // them must no longer be in use.
    r.groups.resize(static_cast<std::size_t>(batch.firstGroup));
    r.types.resize(static_cast<std::size_t>(batch.firstType));
    --r.batchCount;
}

FileType* GetStandardFileType(int index) {
    return index >= 0 && index < kStandardFileTypeCount ? Registry().standardTypes[index] : nullptr;
}

FileTypeGroup* GetStandardFileTypeGroup(int index) {
    return index >= 0 && index < kStandardFileTypeGroupCount ? Registry().standardGroups[index] : nullptr;
}

const FileType* FileTypeOrAllFiles(const FileType* type) {
    return type != nullptr ? type : GetStandardFileType(StandardFileType::AllFiles);
}

// Still null before start-up and after exit, when there is no default group to fall back on.
const FileTypeGroup* FileTypeGroupOrDefault(const FileTypeGroup* group) {
    return group != nullptr ? group : GetStandardFileTypeGroup(StandardFileTypeGroup::AllFiles);
}

// For null this gives "*" once the library has started, and an empty string before that.
std::u16string FileTypeDefaultExtension(const FileType* type) {
    const FileType* resolved = FileTypeOrAllFiles(type);
    if (resolved == nullptr || resolved->GetExtensions().empty()) return {};
    return resolved->GetExtensions().front();
}

const FileType* FindFileTypeByExtension(std::u16string_view extension) {
    const FileType* found = nullptr;
    for (const auto& type : Registry().types)
        for (const std::u16string& listed : type->GetExtensions())
            if (SameExtension(listed, extension)) {
                // A second match ends the search with null. "*" is such a case, being listed by
                // the first three built-in types, and so is an extension that one type lists
                // twice. "WAV" matches once and gives the WAV type; an extension nobody lists
                // gives "All Files".
                if (found != nullptr) return nullptr;
                found = type.get();
            }
    return found != nullptr ? found : GetStandardFileType(StandardFileType::AllFiles);
}

bool FileTypeGroupContains(const FileTypeGroup* group, const FileType* type) {
    if (group == nullptr) return false;
    const auto& members = group->GetMembers();
    // Compares addresses, not names or extensions.
    return std::find(members.begin(), members.end(), type) != members.end();
}

bool FileTypeGroupAcceptsPath(const FileTypeGroup* group, const FileType* type, std::u16string_view extension) {
    const FileTypeGroup* filter = FileTypeGroupOrDefault(group);
    // The "All Files" group is the filter that lets everything through.
    if (filter == GetStandardFileTypeGroup(StandardFileTypeGroup::AllFiles)) return true;
    const FileType* allFiles = GetStandardFileType(StandardFileType::AllFiles);
    if (type == nullptr || type == allFiles) {
        const FileType* byExtension = FindFileTypeByExtension(extension);
        // An ambiguous extension falls back to "All Files", which passes only if the filter lists
        // that type. With the audio filter, "aiff" leads to the AIFF type and passes, while "mid"
        // leads to MIDI and does not.
        type = byExtension != nullptr ? byExtension : allFiles;
    }
    return FileTypeGroupContains(filter, type);
}

// Counts the built-in types along with those of later batches: 13 after start-up alone.
std::size_t RegisteredFileTypeCount() {
    return Registry().types.size();
}
std::size_t RegisteredFileTypeGroupCount() {
    return Registry().groups.size();
}

// A path that already has a specific type is judged by that type; its extension matters only when
// the type is null or "All Files".
bool FileTypeGroupAcceptsFilePath(const FileTypeGroup* group, const FilePath& path) {
    return FileTypeGroupAcceptsPath(group, path.GetFileType(), path.GetExtension(false));
}

} // namespace MV::GP
