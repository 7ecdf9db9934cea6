/*
 * Starts and stops the sound database and keeps what was set up in one process-wide state.
 * InitSoundDatabase records the paths, registers the file types and prepares names and
 * vocabularies before it opens the store; ExitSoundDatabase closes the store first and then undoes
 * the rest. The ForApp pair wraps these two with the application's folder, user messages and the
 * saving of user definitions.
 */
#include "presets/store/SoundDatabase.h"

#include "gp/files/FileOperations.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/system/UserMessages.h"
#include "presets/store/AttributeDefinitions.h"
#include "presets/store/AttributeStore.h"
#include "presets/store/MusicalVocabularies.h"
#include "presets/store/StoreFolders.h"
#include "presets/store/TagHierarchy.h"

#include <string>

namespace MV::DB {

namespace {

// Packs four characters with the first in the highest byte, so "MvSP" gives 0x4D765350. The array
// size of 5 counts the terminator, so a literal of another length does not compile.
constexpr std::uint32_t FourCharacterCode(const char (&code)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

struct DatabaseFileTypeRow {
    const char16_t* singular;
    const char16_t* plural;
    const char16_t* extension;
    std::uint32_t code;
};

// The definitions row must stay first, because registration keeps the first type it gets as the
// definition type.
constexpr DatabaseFileTypeRow kDatabaseFileTypes[] = {
    {u"MV Attribute Definitions File", u"MV Attribute Definitions Files", u"vad", FourCharacterCode("XML ")},
    {u"MV Database Dump File", u"MV Database Dump Files", u"vdb", FourCharacterCode("XML ")},
    {u"MV Database Cache File", u"MV Database Cache Files", u"cache", FourCharacterCode("XML ")},
    {u"VarnSound Pack", u"VarnSound Packs", u"vsp", FourCharacterCode("MvSP")},
};

// A default-constructed state means not started; exit returns to it by assignment.
struct StartState {
    std::u16string ownerName;
    GP::FilePath databasePath;
    GP::FilePath defaultDefinitionsFolder;
    GP::FilePath userDefinitionsFolder;
    GP::FileTypeBatch batch;
    bool batchRegistered = false;
    const GP::FileType* definitionType = nullptr;
};

StartState& State() {
    static StartState state;
    return state;
}

} // namespace

void RegisterDatabaseFileTypes() {
    StartState& state = State();
    state.batch = GP::BeginFileTypeBatch();
    state.definitionType = nullptr;
    for (const DatabaseFileTypeRow& row : kDatabaseFileTypes) {
        const GP::FileType* type = GP::RegisterFileType(row.singular, row.plural, row.extension, row.code);
        if (!state.definitionType) state.definitionType = type;
    }
    (void)GP::EndFileTypeBatch(state.batch);
    // A negative number means there is no batch, and exit then has nothing to remove.
    state.batchRegistered = state.batch.number >= 0;
}

const GP::FileType* GetAttributeDefinitionFileType() {
    return State().definitionType;
}

SoundDatabaseStart InitSoundDatabase(std::u16string_view ownerName, const GP::FilePath& databasePath,
                                     const GP::FilePath& defaultDefinitionsFolder,
                                     const GP::FilePath& userDefinitionsFolder, bool checkOwnerName) {
    StartState& state = State();
    state.ownerName = ownerName;
    state.databasePath = databasePath;
    state.defaultDefinitionsFolder = defaultDefinitionsFolder;
    state.userDefinitionsFolder = userDefinitionsFolder;
    SetAttributeDefinitionFolders(defaultDefinitionsFolder, userDefinitionsFolder);
    RegisterDatabaseFileTypes();
    (void)BuiltInPropertyNames();
    PM::PRS::InitMusicalVocabularies();
    SoundDatabaseStart start;
    // Asked before Open, so it describes the disk as start-up found it. An empty path counts as
    // missing.
    start.databaseWasMissing = databasePath.IsEmpty() || !GP::FileExists(databasePath);
    AttributeStore::Instance().Open(ownerName, databasePath.GetFullPath(), checkOwnerName);
    start.hasMessage = !AttributeStore::Instance().GetMessage().empty();
    return start;
}

// The batch is removed before the state is reset, because the state holds the handle. The reset
// also makes GetAttributeDefinitionFileType return null again.
void ExitSoundDatabase() {
    AttributeStore::Instance().Close();
    StartState& state = State();
    if (state.batchRegistered) GP::RemoveFileTypeBatch(state.batch);
    state = StartState{};
    ResetAttributeDefinitions();
}

// Without a database folder both paths stay empty, and start-up still runs to the end with them.
void InitSoundDatabaseForApp() {
    GP::FilePath folder;
    GP::FilePath databasePath;
    if (GetSoundDatabaseFolder(folder)) {
        // A folder that cannot be made leaves the store without a file, which its message tells the user.
        (void)GP::CreateDirectoryTree(folder);
        databasePath = MakeDatabaseFilePath();
    }
    GP::FilePath definitionsFolder;
    // Default and user definitions share the database's own folder, so this one path is passed for
    // both.
    if (!databasePath.IsEmpty()) definitionsFolder.SetDirectory(databasePath.GetDirectory(true), true);
    const SoundDatabaseStart start =
        InitSoundDatabase(kSoundDatabaseOwner, databasePath, definitionsFolder, definitionsFolder, false);
    if (start.hasMessage) (void)GP::QueueUserMessage(AttributeStore::Instance().GetMessage());
    // These two follow the opening of the store.
    InitItemTypes();
    EnsureTagLevelSets();
}

// The user's definitions are saved first, because ExitSoundDatabase resets the definitions.
void ExitSoundDatabaseForApp() {
    (void)SaveUserAttributeDefinitions();
    ExitSoundDatabase();
}

// Both results are dropped, so a failed commit does not keep the definitions from being written.
void CommitSoundDatabase() {
    (void)AttributeStore::Instance().Commit();
    (void)SaveUserAttributeDefinitionsIfChanged();
}

} // namespace MV::DB
