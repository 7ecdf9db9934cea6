#pragma once
// The browser manager over a library of its own: the sound database, the sounds folder and the component presets
// in a temporary folder, the store started and stopped around each test, and an instrument that keeps the state
// document it was given instead of a rack.

#include "gp/files/FileStorage.h"
#include "presets/banks/BankRecord.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/library/Synth.h"
#include "presets/sound/PresetFormatVSD.h"
#include "presets/store/SoundDatabase.h"
#include "presets/store/TagHierarchy.h"
#include "tests/presets/PresetsTestSupport.h"
#include "tests/presets/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace BrowserTest {

using namespace MV;
using StoreTest::U16;

// The rack state an instrument writes: its user components and the current preset's metadata.
inline std::string StateText(const std::string& name, const std::vector<std::string>& components = {}) {
    std::string list;
    for (const std::string& c : components)
        list += "<component id=\"" + c + "\"/>";
    return "<tv-instrument-chunk version-major=\"4\"><rack><non-fix-components>" + list +
           "</non-fix-components></rack><metadata preset-name=\"" + name + "\"/></tv-instrument-chunk>";
}

// Keeps the last state document it was handed as text, and writes the one it is set to.
class RecordingSynth final : public PM::MGR::Synth {
public:
    bool ReadState(GP::Stream&) override { return false; }
    bool WriteState(GP::Stream&, PM::MGR::Preset&) override { return false; }
    PM::MGR::Preset* LoadPreset(PM::MGR::Preset& preset) override {
        loadedPresets.push_back(preset.GetName());
        return &preset;
    }
    bool AcceptsBankProduct(const std::u16string&, int) const override { return true; }
    std::u16string GetProductText() const override { return u"Morvane Tolvar"; }
    int GetProductVersion() const override { return 2; }

    bool WriteStateChunk(GP::XmlDocument& document) const override {
        return writes && PresetsTest::ParseText(document, state);
    }
    bool ReadStateChunk(const GP::XmlDocument& document, std::u16string& error, bool asUndoStep) override {
        if (refuse) {
            error = u"refused";
            return false;
        }
        loadedState = PresetsTest::Text(document);
        loadedAsUndoStep = asUndoStep;
        return true;
    }
    PM::PRS::TVSoundInfo GetSoundInfo() const override { return info; }
    void SetSoundInfo(const PM::PRS::TVSoundInfo& i) override { info = i; }

    std::string state = StateText("Rack");
    bool writes = true;
    bool refuse = false;
    std::string loadedState;
    bool loadedAsUndoStep = false;
    std::vector<std::u16string> loadedPresets;
    PM::PRS::TVSoundInfo info;
};

class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(SoundsFolder());
        Start();
    }
    void TearDown() override {
        manager.reset();
        DB::ExitSoundDatabase();
    }

    void Start() {
        GP::FilePath folder;
        folder.SetDirectory(U16(DbFolder()), true);
        std::filesystem::create_directories(DbFolder());
        (void)DB::InitSoundDatabase(DB::kSoundDatabaseOwner, GP::FilePath(U16(DbFolder() + "tv4db")), folder, folder,
                                    false);
        DB::InitItemTypes();
        DB::EnsureTagLevelSets();
        manager = std::make_unique<PM::MGR::TV4BrowserManager>(U16(DbFolder() + "tv4db"), U16(DbFolder()),
                                                               U16(DbFolder()), U16(SoundsFolder()),
                                                               U16(temp_.Path() + "/Component Presets/"));
        manager->CreateController(synth);
    }
    // The store closed and opened again, with a new manager: what was committed is all that is left.
    void Restart() {
        manager.reset();
        DB::ExitSoundDatabase();
        Start();
    }

    [[nodiscard]] std::string DbFolder() const { return temp_.Path() + "/Db/"; }
    [[nodiscard]] std::string SoundsFolder() const { return temp_.Path() + "/Sounds/"; }
    [[nodiscard]] std::string Root() const { return temp_.Path() + "/"; }
    [[nodiscard]] std::string SoundPath(const std::string& name) const { return SoundsFolder() + name + ".vsd"; }

    // A sound file whose inner name is `inner`, with attributes (user-set text empty for none).
    static void WriteSound(const std::string& path, const std::string& inner,
                           const std::vector<std::pair<std::u16string, std::u16string>>& attributes = {},
                           const std::vector<std::string>& components = {}) {
        PM::PRS::PresetFormatVSD sound;
        GP::XmlDocument state;
        ASSERT_TRUE(PresetsTest::ParseText(state, StateText(inner, components)));
        ASSERT_TRUE(sound.SetFromInstrumentState(state));
        sound.soundInfo.name = U16(inner);
        sound.soundInfo.author = u"Mara";
        for (const auto& [attribute, userSet] : attributes) {
            if (userSet.empty())
                (void)sound.soundInfo.AddAttribute(attribute);
            else
                (void)sound.soundInfo.AddAttribute(attribute, userSet);
        }
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_EQ(sound.SaveToFile(GP::FilePath(U16(path))), SND::SoundResult::Ok);
    }
    static std::unique_ptr<PM::PRS::PresetFormatVSD> ReadSound(const std::string& path) {
        auto sound = std::make_unique<PM::PRS::PresetFormatVSD>();
        EXPECT_EQ(sound->ReadFromFile(GP::FilePath(U16(path))), SND::SoundResult::Ok) << path;
        return sound;
    }

    // The preset of a sound file in the sounds folder, added to the library.
    DB::Item AddSound(const std::string& name,
                      const std::vector<std::pair<std::u16string, std::u16string>>& attributes = {}) {
        WriteSound(SoundPath(name), name, attributes);
        const auto added = manager->AddPresetFile(GP::FilePath(U16(SoundPath(name))), true, true, false, false, true);
        EXPECT_TRUE(added.item.IsValid()) << name;
        return added.item;
    }

    [[nodiscard]] std::u16string Name(DB::Item item) const {
        std::u16string name;
        (void)manager->GetItemString(item, PM::MGR::ItemKey::Name, name);
        return name;
    }

    static DB::TagPath Path(const std::u16string& first, const std::u16string& second = {},
                            const std::u16string& third = {}, std::u16string_view root = DB::kRackPresetRoot) {
        DB::TagPath path;
        path.SetRoot(root);
        if (!first.empty()) path.SetFirstLevel(first);
        if (!second.empty()) path.SetSecondLevel(second);
        if (!third.empty()) path.SetThirdLevel(third);
        return path;
    }

    StoreTest::TempFolder temp_;
    RecordingSynth synth;
    std::unique_ptr<PM::MGR::TV4BrowserManager> manager;
};

} // namespace BrowserTest
