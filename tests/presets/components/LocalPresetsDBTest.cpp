#include "presets/components/LocalPresetsDB.h"
#include "gp/files/FileOperations.h"
#include "gp/settings/Registry.h"
#include "gp/storage/ChunkBlock.h"
#include "gp/text/Convert.h"
#include "presets/components/ComponentPresetAdapters.h"
#include "rack/undo/UndoCommand.h"
#include "tests/presets/PresetsTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

using namespace MV;
using namespace MV::TAV::DB;
namespace COMP = MV::TAV::COMP;
using PresetsTest::U;

namespace {

constexpr int kAmpType = 12000;

// The names double as folder names: presets of kAmpType are kept in the folder "Clean Amp".
class Types final : public ComponentTypeNames {
public:
    std::optional<std::u16string> GetTypeName(int typeId) const override {
        switch (typeId) {
        case kAmpType:
            return u"Clean Amp";
        case kPresetAliasTarget:
            return u"Stomp";
        // The alias has a name of its own, but its presets are expected in the folder of
        // kPresetAliasTarget, "Stomp".
        case kPresetAliasType:
            return u"Stomp Twin";
        default:
            return std::nullopt;
        }
    }
    std::optional<int> FindTypeByName(std::u16string_view name) const override {
        // Searching through GetTypeName keeps both directions in step. An id without a name yields
        // an empty optional, which equals no text.
        for (int id : {kAmpType, kPresetAliasTarget, kPresetAliasType})
            if (GetTypeName(id) == name) return id;
        return std::nullopt;
    }
};

// A component whose whole state is one text, kept in the preset document as the root's "gain".
class FakeComponent final : public PresetComponent {
public:
    explicit FakeComponent(int type)
        : type_(type) {}
    int GetTypeId() const override { return type_; }
    std::u16string GetPresetName() const override { return presetName; }
    void WritePresetState(GP::XmlNode& root) const override { (void)root.SetAttributeA("gain", gain); }
    // XML records are parsed and the gain read from the root; for other formats the raw bytes are
    // the gain. A parse failure returns before the gain or the preset name changes, so a refused
    // record leaves the component as it was.
    bool ApplyPreset(const ComponentPresetRecord& record) override {
        if (record.format == COMP::PresetFormat::Xml) {
            GP::MemoryStream memory;
            memory.GetMemoryStorage().OpenReadOnly(record.data.data(), record.data.size());
            GP::XmlDocument document;
            GP::XmlNode root;
            if (!document.Parse(memory, 0) || !document.GetRootElement(root)) return false;
            gain = root.GetAttributeValue(u"gain");
        } else {
            gain = U(std::string(reinterpret_cast<const char*>(record.data.data()), record.data.size()));
        }
        // This is the one place where the component itself changes its preset name, so a new name
        // after a save shows that the store applied the saved preset.
        presetName = record.name;
        ++applied;
        return true;
    }

    std::u16string presetName;
    std::u16string gain = u"0.5";
    int applied = 0;

private:
    int type_;
};

class View final : public ComponentPresetsView {
public:
    // The store asks for the bank while saving, so a test chooses a preset's bank by setting this
    // field first.
    std::u16string GetSelectedBankName() const override { return bank; }
    // Answers at once, or keeps the question for the test to answer later.
    void AskPresetName(const std::u16string&, std::function<void(const std::u16string&)> save) override {
        if (answerLater)
            pending = std::move(save);
        else
            save(u"Asked");
    }
    bool answerLater = false;
    std::function<void(const std::u16string&)> pending;
    void ShowPreset(int, const std::u16string& name) override { shown = name; }
    std::u16string bank;
    std::u16string shown;
};

class LocalPresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into the array, so it has to be writable and cannot be a
        // string literal.
        char pattern[] = "/tmp/presets-local-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // The root folder must exist beforehand, since the store does not create it; the folder
        // for a type is made when its first preset is saved.
        std::filesystem::create_directories(root_ + "/Component Presets");
        store_.SetPresetsFolder(GP::FilePath(U(root_ + "/Component Presets/")));
        store_.SetView(&view_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string Folder(const std::string& type = "Clean Amp") const { return root_ + "/Component Presets/" + type; }
    // The iterator throws when the folder is missing, so tests that expect no folder ask exists
    // instead. Its order is unspecified, hence the sort.
    std::vector<std::string> Files(const std::string& type = "Clean Amp") const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder(type)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Writes around the store, so the file is seen when the store next reads the folder.
    void Put(const std::string& name, const std::vector<unsigned char>& bytes) const {
        std::filesystem::create_directories(Folder());
        std::ofstream(Folder() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::u16string> Names(int type = kAmpType) {
        std::vector<std::u16string> names;
        for (int i = 0; i < store_.GetPresetCount(type); ++i)
            names.push_back(store_.GetPresetAt(type, i)->name);
        return names;
    }
    bool Save(const std::u16string& name, const std::u16string& gain, const std::u16string& bank = u"") {
        FakeComponent amp(kAmpType);
        amp.gain = gain;
        // Set on every call, so a bank from an earlier save does not carry over into one that
        // names none.
        view_.bank = bank;
        return store_.SaveAsNewPreset(name, amp);
    }

    Types types_;
    View view_;
    // Declared after the type names and the view it refers to, and therefore destroyed before
    // them.
    LocalPresetsDB store_{types_};
    std::string root_;
};

// Puts one number back when it is undone.
class SetNumber final : public PM::UndoCommand {
public:
    SetNumber(int& slot, int value)
        : slot_(slot)
        , value_(value) {}
    bool Apply(bool, PM::UndoPhase) override {
        // The swap serves both directions. With the number at 1 and 2 stored, the first call
        // leaves 2 and stores 1, and the next puts 1 back.
        std::swap(slot_, value_);
        return true;
    }

private:
    // A reference, so the number has to exist for as long as the command may be applied or undone.
    int& slot_;
    int value_;
};

// Each preset it takes counts up by one undoable step of its own; the preset "Damaged" is refused half-way, after
// its change was made.
class CountingComponent final : public PresetComponent {
public:
    explicit CountingComponent(PM::UndoSubscriber& owner)
        : owner_(owner) {}
    int GetTypeId() const override { return kAmpType; }
    std::u16string GetPresetName() const override { return {}; }
    void WritePresetState(GP::XmlNode&) const override {}
    bool ApplyPreset(const ComponentPresetRecord& record) override {
        // The change goes through the store's undo handling before the answer is given. For
        // "Damaged" it is thus already made when the load turns out to be refused, and the store
        // has to deal with it.
        owner_.SubmitCommand(std::make_unique<SetNumber>(count, count + 1));
        return record.name != u"Damaged";
    }
    int count = 0;

private:
    PM::UndoSubscriber& owner_;
};

// Runs the work while no file may grow past 10 bytes, so that every save fails.
template <class Work>
void WithTinyFiles(Work&& work) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises this signal, whose default action ends the process. Ignored, it
    // lets the write fail with an error that the store can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Just the soft limit is lowered; with the hard limit untouched it can be raised again
    // afterwards.
    limit.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The limit holds for the whole process, test output to a file included. The callers therefore
    // store results in variables here and check them after the limit is lifted.
    work();
    // The limit goes back before the signal handler, so no write can meet the limit with the
    // default action in force.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previousHandler);
}

// A binary preset file written by hand: tag, then the tag's fields.
std::vector<unsigned char> BinaryPreset(std::int32_t tag, int typeId, const std::string& name, const std::string& state,
                                        bool big = false, int blockVersion = 1) {
    GP::MemoryStream memory;
    EXPECT_TRUE(memory.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
    // Set before the first write, so the tag is swapped as well: a big-endian 2 is stored as 0, 0,
    // 0, 2.
    memory.SetByteOrder(big ? GP::ByteOrder::BigEndian : GP::ByteOrder::LittleEndian);
    memory.WriteInt32(tag);
    // This form has no type id, so the callers pass 0 and the folder alone decides the type.
    if (tag == 1) memory.WriteString(name);
    if (tag == 3) memory.WriteString("MV Tolvar Component Template");
    if (tag == 2 || tag == 3) {
        GP::ChunkBlockWrite block(memory, blockVersion);
        block.WriteInt32(typeId);
        // Block versions above 1 carry the name as wide text, which lets it hold letters outside
        // ASCII.
        if (blockVersion > 1)
            block.WriteWideString(GP::Utf8ToWString(name));
        else
            block.WriteString(name);
        // Closed before the state is written, because the state lies outside the block.
        block.Close();
    }
    memory.WriteUInt32(1);
    memory.WriteUInt32(static_cast<std::uint32_t>(state.size()));
    memory.Write(state.data(), state.size());
    const auto length = static_cast<std::size_t>(memory.GetMemoryStorage().Tell());
    const unsigned char* bytes = memory.GetMemoryStorage().GetBuffer();
    // The bytes are copied out, as the buffer belongs to the stream that ends with this function.
    return std::vector<unsigned char>(bytes, bytes + length);
}

} // namespace

TEST(ComponentPresetNames, OnlySafeCharactersMakeAFileName) {
    // The blank and the hyphen in front are dropped and so is the slash, while the blank inside
    // stays. The last case below shows a hyphen kept inside a name.
    EXPECT_EQ(SanitizeName(u" -Clean/Amp 1"), u"CleanAmp 1");
    // When nothing usable is left the name becomes Default, so a file name is never empty.
    EXPECT_EQ(SanitizeName(u"///"), u"Default");
    EXPECT_EQ(SanitizeName(u""), u"Default");
    EXPECT_EQ(SanitizeName(u"../../etc/passwd"), u"etcpasswd");
    // The length is given because a plain literal would end at the zero character and never test
    // it.
    EXPECT_EQ(SanitizeName(std::u16string(u"a\0b", 3)), u"ab");
    EXPECT_EQ(SanitizeName(u"Cr\u00fcnch-2"), u"Crnch-2");
}

TEST_F(LocalPresetsTest, SavedPresetsGetUniqueFilesAndLoadBack) {
    ASSERT_TRUE(Save(u"Clean", u"0.1"));
    ASSERT_TRUE(Save(u"Clean", u"0.2"));
    ASSERT_TRUE(Save(u"Lead9", u"0.3"));
    ASSERT_TRUE(Save(u"Lead9", u"0.4"));
    ASSERT_TRUE(Save(u"An extremely long preset name indeed", u"0.5"));
    // A taken name counts up, so the second Lead9 becomes Lead10, and the long name is cut to 24
    // characters. The list is in character order, which puts Lead10 before Lead9 and Clean.lpd
    // before Clean1.lpd.
    EXPECT_EQ(Files(), (std::vector<std::string>{"An extremely long preset.lpd", "Clean.lpd", "Clean1.lpd",
                                                 "Lead10.lpd", "Lead9.lpd"}));
    EXPECT_EQ(Names(),
              (std::vector<std::u16string>{u"An extremely long preset", u"Clean", u"Clean1", u"Lead10", u"Lead9"}));
    EXPECT_EQ(view_.shown, u"An extremely long preset");

    store_.Clear(); // read again from the files
    const COMP::ComponentPresetSource& source = store_;
    EXPECT_EQ(source.GetPresetCount(kAmpType), 5);
    ASSERT_NE(source.GetPreset(kAmpType, 1), nullptr);
    EXPECT_EQ(source.GetPreset(kAmpType, 1)->name, u"Clean");
    EXPECT_EQ(source.GetPreset(kAmpType, 1)->format, COMP::PresetFormat::Xml);
    // Both sides are addresses: searching by name and asking by index lead to the same record, not
    // to equal copies.
    EXPECT_EQ(source.FindPreset(kAmpType, u"Lead10"), store_.GetPresetAt(kAmpType, 3));
    FakeComponent amp(kAmpType);
    ASSERT_TRUE(store_.LoadComponentPreset(amp, u"Clean1"));
    EXPECT_EQ(amp.gain, u"0.2");
    EXPECT_EQ(amp.presetName, u"Clean1");
    EXPECT_FALSE(store_.LoadComponentPreset(amp, u"Nothing"));
    EXPECT_EQ(store_.GetPresetAt(kAmpType, 99), nullptr);

    // The alias type is kept with its target's presets.
    FakeComponent twin(kPresetAliasType);
    ASSERT_TRUE(store_.SaveAsNewPreset(u"Twin", twin));
    EXPECT_EQ(Files("Stomp"), std::vector<std::string>{"Twin.lpd"});
    EXPECT_EQ(twin.presetName, u"Twin");
    // The component is passed as a function that finds it, not as a pointer. The view answers at
    // once here, with the name Asked.
    store_.AskNameAndSaveAsNewPreset(amp.GetPresetName(), [&amp] { return &amp; });
    EXPECT_EQ(amp.presetName, u"Asked");
}

// The view may answer after the component or the store went: the component is looked up when the name comes, and
// an answer that outlives the store is dropped.
TEST_F(LocalPresetsTest, ALateNameSavesOnlyForAComponentAndAStoreThatAreStillThere) {
    view_.answerLater = true;
    FakeComponent amp(kAmpType);
    // A null pointer plays the component that has gone; the function given to the store reads this
    // variable when the name arrives.
    FakeComponent* present = nullptr;
    store_.AskNameAndSaveAsNewPreset(u"Suggested", [&present] { return present; });
    ASSERT_TRUE(view_.pending);
    view_.pending(u"Gone");
    // With no component to save, not even the folder for its type is created.
    EXPECT_FALSE(std::filesystem::exists(Folder()));
    EXPECT_EQ(amp.applied, 0);

    present = &amp;
    store_.AskNameAndSaveAsNewPreset(u"Suggested", [&present] { return present; });
    view_.pending(u"Later");
    EXPECT_EQ(Files(), std::vector<std::string>{"Later.lpd"});
    EXPECT_EQ(amp.presetName, u"Later");

    Types types;
    auto other = std::make_unique<LocalPresetsDB>(types);
    other->SetPresetsFolder(GP::FilePath(U(root_ + "/Component Presets/")));
    other->SetView(&view_);
    bool looked = false;
    other->AskNameAndSaveAsNewPreset(u"Suggested", [&] {
        looked = true;
        return &amp;
    });
    // The view still holds the question after the store is gone, so the answer has to notice this
    // by itself.
    other.reset();
    view_.pending(u"After");
    // The answer is dropped before the component is even looked up.
    EXPECT_FALSE(looked);
    EXPECT_EQ(Files(), std::vector<std::string>{"Later.lpd"});
}

TEST_F(LocalPresetsTest, InitBanksComeFirstAndNamesSortIgnoringCase) {
    ASSERT_TRUE(Save(u"b", u"1"));
    // The bank name is compared without regard to case, so INIT here and init below both count.
    ASSERT_TRUE(Save(u"Zero", u"1", u"INIT"));
    ASSERT_TRUE(Save(u"A", u"1"));
    ASSERT_TRUE(Save(u"Basic", u"1", u"init"));
    ASSERT_TRUE(Save(u"C", u"1"));
    // Sorted: A, b, Basic, C, Zero; then the init presets move to the front as met: Basic, then Zero before it.
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Zero", u"Basic", u"A", u"b", u"C"}));
}

TEST_F(LocalPresetsTest, OlderFileFormsAreReadAndDamagedFilesSkipped) {
    // The listed name comes from inside the file, "Named" with a capital, not from the file name.
    Put("named.lpd", BinaryPreset(1, 0, "Named", "n"));
    Put("block.lpd", BinaryPreset(2, kAmpType, "Block", "b"));
    // The same form in the other byte order, which the reader has to recognise from the file
    // itself.
    Put("swapped.lpd", BinaryPreset(2, kAmpType, "Swapped", "s", true));
    Put("template.lpd", BinaryPreset(3, kAmpType, "Template \xc3\xa9", "t", false, 2));
    Put("template1.lpd", BinaryPreset(3, kAmpType, "Narrow", "u", false, 1));
    // The type id in the block differs from the folder's type, so the file is passed over although
    // it is well formed.
    Put("othertype.lpd", BinaryPreset(2, 4000, "Other", "o"));
    Put("unknowntag.lpd", BinaryPreset(7, kAmpType, "Unknown", "x"));
    // The content is a valid preset; the file is left out because of its extension.
    Put("notpreset.txt", BinaryPreset(1, 0, "Text", "x"));
    const auto good = BinaryPreset(2, kAmpType, "Cut", "0123456789");
    // Tries every length from zero up to one byte short. If any of them were accepted, the name
    // Cut would appear in the list below.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        Put("cut" + std::to_string(cut) + ".lpd", std::vector<unsigned char>(good.begin(), good.begin() + cut));
    std::vector<unsigned char> huge = BinaryPreset(1, 0, "Huge", "h");
    // The tag fills bytes 0 to 3, so these four bytes set the length that follows it. The reader
    // must reject it against what the file really holds.
    huge[4] = 0xFF; // a name length of about four gigabytes
    huge[5] = 0xFF;
    huge[6] = 0xFF;
    huge[7] = 0x7F;
    Put("huge.lpd", huge);
    Put("brokenxml.lpd", [] {
        // Little-endian numbers: 4 is the tag and 5 the length of the text that follows. The
        // length is right, so it is the XML, ending inside a tag, that makes the file unusable.
        std::vector<unsigned char> b = {4, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
        for (char c : std::string("<a><b"))
            b.push_back(static_cast<unsigned char>(c));
        return b;
    }());

    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Block", u"Named", u"Narrow", u"Swapped", u"Template \u00e9"}));
    FakeComponent amp(kAmpType);
    ASSERT_TRUE(store_.LoadComponentPreset(amp, u"Swapped"));
    // The state was the single byte "s", handed over unparsed because the format is not XML.
    EXPECT_EQ(amp.gain, u"s");
    EXPECT_EQ(store_.GetPresetAt(kAmpType, 0)->format, COMP::PresetFormat::Chunk);

    // Binary presets cannot be renamed.
    std::u16string out = u"x";
    // The output starts with a text in it, so the check below proves that a refused rename clears
    // it.
    EXPECT_FALSE(store_.RenamePreset(u"Clean Amp", u"Block", u"New", out));
    EXPECT_TRUE(out.empty());
}

TEST_F(LocalPresetsTest, RenamesStayInTheFolderAndNeverLoseThePreset) {
    ASSERT_TRUE(Save(u"Clean", u"0.7"));
    std::u16string out;
    // The new name is cleaned like that of a new preset, and the result reports the name really
    // used. Callers must go on with that one, as the next rename does.
    ASSERT_TRUE(store_.RenamePreset(u"Clean Amp", u"Clean", u"../../../escape", out));
    EXPECT_EQ(out, u"escape");
    ASSERT_TRUE(store_.RenamePreset(u"Clean Amp", u"escape", std::u16string(u"a/b\0c", 5), out));
    EXPECT_EQ(out, u"abc");
    EXPECT_EQ(Files(), std::vector<std::string>{"abc.lpd"});
    EXPECT_FALSE(std::filesystem::exists(root_ + "/escape.lpd"));
    store_.Clear();
    // Read from the files after Clear, so the rename has to change the name inside the file as
    // well as the file name.
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"abc"}) << "the file carries the new name";
    EXPECT_FALSE(store_.RenamePreset(u"Clean Amp", u"Missing", u"X", out));
    EXPECT_FALSE(store_.RenamePreset(u"No Such Type", u"abc", u"X", out));

    // A rename whose new file cannot be written keeps the old one.
    FakeComponent amp(kAmpType);
    amp.presetName = u"abc";
    amp.gain = u"0.9";
    bool renamed = true;
    bool overwritten = true;
    // Both calls fail while writing. The gain is still 0.7 afterwards, so neither may remove or
    // cut short the old file before the new content is completely written.
    WithTinyFiles([&] {
        renamed = store_.RenamePreset(u"Clean Amp", u"abc", u"Lost", out);
        overwritten = store_.OverwriteCurrentPreset(amp);
    });
    EXPECT_FALSE(renamed);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(overwritten);
    EXPECT_EQ(Files(), std::vector<std::string>{"abc.lpd"});
    store_.Clear();
    ASSERT_TRUE(store_.LoadComponentPreset(amp, u"abc"));
    EXPECT_EQ(amp.gain, u"0.7");
}

TEST_F(LocalPresetsTest, OverwriteAndDelete) {
    ASSERT_TRUE(Save(u"Clean", u"0.1"));
    FakeComponent amp(kAmpType);
    amp.presetName = u"Clean";
    amp.gain = u"0.6";
    ASSERT_TRUE(store_.OverwriteCurrentPreset(amp));
    amp.presetName = u"Other";
    // Overwriting goes by the component's current preset name. When no preset has that name the
    // call fails and does not create one.
    EXPECT_FALSE(store_.OverwriteCurrentPreset(amp));
    store_.Clear();
    ASSERT_TRUE(store_.LoadComponentPreset(amp, u"Clean"));
    EXPECT_EQ(amp.gain, u"0.6");

    EXPECT_FALSE(store_.DeletePreset(u"Clean Amp", u"Other"));
    EXPECT_TRUE(store_.DeletePreset(u"Clean Amp", u"Clean"));
    // The folder of the type stays after its last preset is deleted; Files would throw otherwise.
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(store_.GetPresetCount(kAmpType), 0);
}

// A new preset whose file cannot be written is reported, leaves no file and is not listed as if it were there.
TEST_F(LocalPresetsTest, ASaveThatCannotBeWrittenListsNoPreset) {
    ASSERT_TRUE(Save(u"Clean", u"0.1"));
    bool saved = true;
    // The folder already exists from the first save, so it is the writing of the file itself that
    // fails.
    WithTinyFiles([&] { saved = Save(u"Lost", u"0.2"); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"Clean"});
    EXPECT_EQ(store_.FindPreset(kAmpType, u"Lost"), nullptr);
    // The limit lets the first ten bytes through, so a partly written file would show up here if
    // it were left behind.
    EXPECT_EQ(Files(), std::vector<std::string>{"Clean.lpd"});
}

TEST_F(LocalPresetsTest, WithoutTheRootFolderNothingIsSaved) {
    LocalPresetsDB lost(types_);
    lost.SetPresetsFolder(GP::FilePath(U(root_ + "/missing/")));
    FakeComponent amp(kAmpType);
    EXPECT_FALSE(lost.SaveAsNewPreset(u"Clean", amp));
    EXPECT_EQ(lost.GetPresetCount(kAmpType), 0);
    // A missing root is not created on the way, neither by the save nor by the count, which simply
    // finds no presets.
    EXPECT_FALSE(std::filesystem::exists(root_ + "/missing"));
}

TEST_F(LocalPresetsTest, ASettingMayNameTheRootFolder) {
    GP::SettingsLocations locations;
    locations.userFolder = root_ + "/user";
    locations.systemFolders = {root_ + "/system"};
    // The registry is shared by the whole process; it is closed at the end so that the setting
    // does not reach other tests.
    ASSERT_TRUE(GP::InitRegistry("Tolvar 4", locations));
    std::filesystem::create_directories(root_ + "/elsewhere");
    ASSERT_TRUE(
        GP::WriteRegistryString("ComponentsPresetDatabase", U(root_ + "/elsewhere"), GP::SettingsScope::Machine));

    LocalPresetsDB moved(types_);
    // This folder does not exist, so the save can succeed only through the folder named in the
    // setting.
    moved.SetPresetsFolder(GP::FilePath(U(root_ + "/missing/")));
    FakeComponent amp(kAmpType);
    EXPECT_TRUE(moved.SaveAsNewPreset(u"Clean", amp));
    EXPECT_TRUE(std::filesystem::exists(root_ + "/elsewhere/Clean Amp/Clean.lpd"));
    std::u16string user;
    // The test wrote the value in the machine scope alone; once the store has used it, reading in
    // the user scope gives the same folder.
    EXPECT_TRUE(GP::ReadRegistryString("ComponentsPresetDatabase", u"", user, GP::SettingsScope::User));
    EXPECT_EQ(user, U(root_ + "/elsewhere"));
    EXPECT_TRUE(GP::ExitRegistry());
}

TEST_F(LocalPresetsTest, ABankNameIsWrittenIntoTheFileSafelyAndOnlyForXmlPresets) {
    ASSERT_TRUE(Save(u"Clean", u"0.4", u"TV3"));
    // A copy, so it stays valid when Clear empties the store's list, and changing it does not
    // touch the list.
    ComponentPresetRecord record = *store_.GetPresetAt(kAmpType, 0);
    EXPECT_TRUE(record.SetBankName(u"Gig", false)); // in memory only
    store_.Clear();
    EXPECT_EQ(store_.GetPresetAt(kAmpType, 0)->bankName, u"TV3");
    ASSERT_TRUE(record.SetBankName(u"Gig", true));
    store_.Clear();
    const ComponentPresetRecord* reread = store_.GetPresetAt(kAmpType, 0);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->bankName, u"Gig");
    EXPECT_EQ(reread->name, u"Clean");
    FakeComponent amp(kAmpType);
    ASSERT_TRUE(store_.LoadComponentPreset(amp, u"Clean"));
    // Writing the bank name must leave the preset's state alone: the gain is still the one saved
    // at the start.
    EXPECT_EQ(amp.gain, u"0.4");

    // A save that cannot be written is reported, and the file keeps its bank.
    bool written = true;
    WithTinyFiles([&] { written = record.SetBankName(u"Lost", true); });
    EXPECT_FALSE(written);
    store_.Clear();
    EXPECT_EQ(store_.GetPresetAt(kAmpType, 0)->bankName, u"Gig");

    // A binary preset keeps its new bank name in memory only.
    ComponentPresetRecord binary = record;
    binary.format = MV::TAV::COMP::PresetFormat::Chunk;
    // The result tells whether the file was written. It is false here although the record in
    // memory takes the name.
    EXPECT_FALSE(binary.SetBankName(u"Other", true));
    EXPECT_EQ(binary.bankName, u"Other");
}

// A preset taken alone is one undo step, and one refused half-way is taken back; inside an enclosing step (a
// component being inserted with it) it joins that step, and a refusal leaves the enclosing step's work alone.
TEST_F(LocalPresetsTest, ALoadIsOneUndoStepOrPartOfTheStepAlreadyOpen) {
    ASSERT_TRUE(Save(u"Clean", u"0.1"));
    ASSERT_TRUE(Save(u"Damaged", u"0.2"));
    PM::UndoBuffer undo;
    store_.SetUndoBuffer(&undo);
    // The component submits its changes through the store, so they land in the buffer set above.
    CountingComponent amp(store_);

    ASSERT_TRUE(store_.LoadComponentPreset(amp, u"Clean"));
    EXPECT_EQ(amp.count, 1);
    EXPECT_EQ(undo.UndoStepCount(), 1);
    EXPECT_EQ(undo.UndoName(), u"Load Component Preset");
    EXPECT_FALSE(store_.LoadComponentPreset(amp, u"Damaged"));
    // The refused load raised the count to 2 and was then taken back to 1, and it left no step to
    // undo.
    EXPECT_EQ(amp.count, 1);
    EXPECT_EQ(undo.UndoStepCount(), 1);
    EXPECT_FALSE(store_.LoadComponentPreset(amp, u"Missing"));
    EXPECT_EQ(undo.UndoStepCount(), 1);

    int inserted = 0;
    {
        // While this scope is open, loads open no step of their own but add to this one.
        PM::UndoScope insert(store_, u"Insert Component");
        store_.SubmitCommand(std::make_unique<SetNumber>(inserted, 1));
        EXPECT_TRUE(store_.LoadComponentPreset(amp, u"Clean"));
        EXPECT_FALSE(store_.LoadComponentPreset(amp, u"Damaged"));
    }
    EXPECT_EQ(inserted, 1);
    // The count was 1, Clean made it 2 and the refused Damaged made it 3. Taking that back alone
    // would interfere with the enclosing step, so its change stays.
    EXPECT_EQ(amp.count, 3);
    EXPECT_EQ(undo.UndoStepCount(), 2);
    EXPECT_EQ(undo.UndoName(), u"Insert Component");
    // One undo reverts the insertion and both loads together, bringing the count from 3 back to 1.
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(amp.count, 1);
    // The buffer is local and ends with this test, while the store lives on until the fixture is
    // destroyed, so the store must let go of it first.
    store_.SetUndoBuffer(nullptr);
}
