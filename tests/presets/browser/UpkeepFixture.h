#pragma once
// A sound library of its own per test: the store, the tag levels and the user's folders in a temporary folder, a
// browser manager over its sounds folder, and fixtures written in code: previous-version bank files and sound files.

#include "gp/files/FileOperations.h"
#include "gp/files/FileStorage.h"
#include "presets/banks/BankRecord.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/library/Preset.h"
#include "presets/sound/PresetFormatVSD.h"
#include "presets/store/SoundDatabase.h"
#include "presets/store/TagHierarchy.h"
#include "tests/presets/PresetsTestSupport.h"
#include "tests/presets/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace UpkeepTest {

using MV::GP::FilePath;
using MV::PM::MGR::ItemKey::Name;
using MV::PM::MGR::ItemKey::Url;
using StoreTest::U16;

// A slot of a bank fixture: no name means an empty slot.
struct Slot {
    std::u16string name;
    std::u16string author;
    std::u16string comment;
};

class UpkeepFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_DOCUMENTS_DIR", (Root() + "/docs").c_str(), 1);
        std::filesystem::create_directories(Root() + "/sounds");
        std::filesystem::create_directories(Root() + "/old");
        FilePath folder;
        folder.SetDirectory(U16(Root() + "/"), true);
        (void)MV::DB::InitSoundDatabase(MV::DB::kSoundDatabaseOwner, FilePath(U16(Root() + "/tv4db")), folder, folder,
                                        false);
        MV::DB::InitItemTypes();
        MV::DB::EnsureTagLevelSets();
        manager = std::make_unique<MV::PM::MGR::TV4BrowserManager>(U16(Root() + "/tv4db"), U16(Root()), U16(Root()),
                                                                   U16(Root() + "/sounds/"), U16(Root() + "/cp/"));
    }
    void TearDown() override {
        manager.reset();
        MV::DB::ExitSoundDatabase();
    }

    [[nodiscard]] const std::string& Root() const { return folder_.Path(); }
    [[nodiscard]] std::string ContentFolder(const std::string& name) const {
        return Root() + "/docs/Morvane/Tolvar/" + name;
    }

    // A bank file as the previous version saved it, one preset per named slot with its own state bytes.
    static void WriteBank(const std::string& path, std::int32_t category, const std::vector<Slot>& slots) {
        MV::PM::PRS::PresetCollection bank;
        bank.category = category;
        for (const Slot& slot : slots) {
            if (slot.name.empty()) {
                bank.slots.emplace_back();
                continue;
            }
            auto preset = std::make_unique<MV::PM::MGR::Preset>();
            preset->SetName(slot.name);
            preset->SetAttribute(MV::PM::MGR::Preset::kAuthorAttribute, slot.author);
            preset->SetComment(slot.comment);
            preset->SetState("state of " + std::string(slot.name.begin(), slot.name.end()));
            bank.slots.push_back(std::move(preset));
        }
        MV::GP::MemoryStream memory;
        ASSERT_TRUE(memory.GetMemoryStorage().OpenGrowable(MV::GP::StorageMode::ReadWrite, 1024, 1024));
        ASSERT_TRUE(bank.WriteBank(memory));
        const auto length = static_cast<std::size_t>(memory.GetMemoryStorage().Tell());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(memory.GetMemoryStorage().GetBuffer()),
                   static_cast<std::streamsize>(length));
    }

    // A sound file whose name inside is innerName, carrying the tag texts as its attributes' user-set lists.
    static void WriteSound(const std::string& path, const std::u16string& innerName,
                           const std::vector<std::u16string>& tags = {}) {
        MV::GP::XmlDocument state;
        ASSERT_TRUE(PresetsTest::ParseText(
            state, "<tv-instrument-chunk version=\"4\"><rack><non-fix-components/></rack><metadata "
                   "preset-name=\"x\"/></tv-instrument-chunk>"));
        MV::PM::PRS::PresetFormatVSD sound;
        ASSERT_TRUE(sound.SetFromInstrumentState(state));
        sound.soundInfo.name = innerName;
        for (std::size_t i = 0; i < tags.size(); ++i)
            (void)sound.soundInfo.AddAttribute(u"Style" + std::u16string(1, static_cast<char16_t>(u'A' + i)), tags[i]);
        ASSERT_EQ(sound.SaveToFile(FilePath(U16(path))), MV::SND::SoundResult::Ok);
    }

    [[nodiscard]] std::u16string NameOf(MV::DB::Item item) const {
        std::u16string name;
        (void)manager->GetItemString(item, Name, name);
        return name;
    }
    [[nodiscard]] std::vector<std::u16string> TagsOf(MV::DB::Item item) const {
        std::vector<std::u16string> tags;
        manager->GetItemTags(item, tags);
        std::sort(tags.begin(), tags.end());
        return tags;
    }
    // The items of the tag text, by name in item order.
    [[nodiscard]] static std::vector<std::u16string> NamesTagged(const std::u16string& tagText) {
        std::vector<std::u16string> names;
        const auto hits = MV::DB::Query(MV::DB::QueryTerm(tagText), {}).Execute();
        for (std::int32_t i = 0; hits && i < hits->GetCount(); ++i) {
            const MV::DB::ValueRef value = MV::DB::Item(hits->GetAt(i)).GetValue(MV::DB::AttributeRef(Name));
            names.push_back(value.IsValid() ? value.Read().GetText() : u"?");
        }
        return names;
    }

    std::unique_ptr<MV::PM::MGR::TV4BrowserManager> manager;

private:
    StoreTest::TempFolder folder_;
};

} // namespace UpkeepTest
