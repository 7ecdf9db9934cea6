// Reads the sound library's files as start-up does: the first byte picks the reader (even: the store's database,
// odd: an attribute definition file), the rest is the file. What the store opens is then queried, read item by item,
// changed and committed, so that a file that opens must also hold together.
#include "fuzz/FuzzEnvironment.h"
#include "gp/files/FilePath.h"
#include "gp/text/Convert.h"
#include "presets/store/AttributeDefinitions.h"
#include "presets/store/AttributeStore.h"
#include "presets/store/Query.h"
#include "presets/store/TagHierarchy.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Set once at initialization and then only read. Both input files are rewritten under this folder,
// one fixed name for each reader.
std::string gFolder;

// Truncation matters because the same path is reused: a short input must not keep the tail of a
// longer one before it. The stream closes on return, so the bytes are written out before the
// caller opens the file.
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Expects the shared store to be open already, and leaves closing it to the caller.
void ExerciseStore() {
    using namespace MV::DB;
    AttributeStore& store = AttributeStore::Instance();
    QueryTerm text;
    text.kind = static_cast<std::int32_t>(TermKind::AnyText);
    text.secondText = u"a";
    QueryTerm list;
    list.kind = static_cast<std::int32_t>(TermKind::TextList);
    list.attribute = AttributeRef(u"Styles");
    list.listMode = static_cast<std::int32_t>(ListMode::Only);
    list.textList = TextList({u"Rock", u"Blues"});
    const SharedList<Query::SortKey> byName({Query::SortKey(AttributeRef(u"Name"), AttributeValue(), 0)});
    (void)Query(QueryTerm::Or(text, list), byName).Execute();
    (void)Query(QueryTerm(std::u16string(u"RP://Amps")), byName).Execute();
    // Taken before the addition below and capped at 200, which bounds the walk however many items
    // the file yields. A count of 0 also skips the deletion, so the item just added stays for the
    // commit.
    const std::int32_t count = std::min(store.ItemCount(), 200);
    for (std::int32_t i = 0; i < count; ++i) {
        const Item item(i);
        for (const ValueRef value : item.GetValues())
            (void)value.Read();
        (void)item.GetTags();
    }
    std::vector<MV::DB::TagPath> below;
    TagPath amps;
    amps.SetRoot(u"RP://");
    amps.SetFirstLevel(u"Amps");
    CollectTagPathsBelow(amps, below);
    const Item added(ValueRef(AttributeRef(u"URL"), u"file:///fuzz", false));
    added.AddTag(u"RP://Amps");
    if (count > 0) store.DeleteItem(Item(0));
    (void)store.Commit();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MV::FUZZ::StartProgramLibraries();
    // Has to follow the start-up call, which points XDG_DATA_HOME at a fresh private folder; read
    // earlier, it would give the user's own folder or a null pointer.
    gFolder = std::string(getenv("XDG_DATA_HOME"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    MV::DB::AttributeStore& store = MV::DB::AttributeStore::Instance();
    const std::string database = gFolder + "/tv4db";
    std::error_code ignored;
    std::filesystem::remove(database + "-journal", ignored);
    // Bit 0 picks the reader and bit 1 matters only to the definitions: 0x02 opens a database,
    // 0x01 loads definitions with false as the last argument, 0x03 with true.
    if ((data[0] & 1) == 0) {
        WriteFile(database, data + 1, size - 1);
        store.Open(u"Tolvar 4", MV::GP::Utf8ToWString(database), false);
        ExerciseStore();
        store.Close();
        return 0;
    }
    const std::string definitions = gFolder + "/Case.vad";
    WriteFile(definitions, data + 1, size - 1);
    store.Open(u"Tolvar 4", u"", false); // in memory: the definitions fill its sets
    (void)MV::DB::LoadAttributeDefinitionFile(MV::GP::FilePath(MV::GP::Utf8ToWString(definitions)), (data[0] & 2) != 0);
    MV::DB::EnsureTagLevelSets();
    (void)MV::DB::AddRootLevelTag(u"Amps", 0, false);
    // Runs while the store is still open, before the next input reuses the same process.
    MV::DB::ResetAttributeDefinitions();
    store.Close();
    return 0;
}
