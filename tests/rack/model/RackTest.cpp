// The rack document: edits as undo steps that give back the document they started from, companions and
// dependents, cut, copy and paste, and stored forms that are refused whole when damaged.

#include "rack/model/Rack.h"

#include "gp/settings/Registry.h"
#include "gp/system/Version.h"
#include "rack/model/ComponentClipboard.h"
#include "support/RackRig.h"
#include "tests/support/XmlLibrarySuite.h"
#include "uia/clipboard/Clipboard.h"
#include "uia/headless/HeadlessWindowSystem.h"
#include "uia/platform/WindowSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace MV::TAV::DB::Test {
namespace {

class RackTest : public MV::TEST::XmlLibrarySuite {
protected:
    COMP::Component* Insert(int type) { return in.rack().InsertNewComponent(type, {}, false); }
    COMP::Component* UserAt(int n) {
        for (COMP::Component* c = in.rack().GetFirst(); c != nullptr; c = c->next)
            if (c->IsUserComponent() && n-- == 0) return c;
        return nullptr;
    }
    Instance in;
};

TEST_F(RackTest, FixedComponentsFrameTheUserComponents) {
    Rack& rack = in.rack();
    EXPECT_EQ(in.Types(), (std::vector<int>{2000, 3000}));
    EXPECT_FLOAT_EQ(in.Parameter(*rack.GetAudioOut(), u"PV").GetValueFloat(), 0.5f);

    COMP::Component* drive = Insert(44000);
    COMP::Component* source = Insert(31000);
    EXPECT_EQ(in.Types(), (std::vector<int>{2000, 44000, 31000, 3000}));
    EXPECT_EQ(Insert(2000), nullptr); // every rack has its one of each fixed component
    EXPECT_EQ(rack.CountComponentsOfType(2000), 1);
    EXPECT_EQ(rack.CountUserComponents(), 2);
    EXPECT_EQ(rack.GetComponentPosition(*source, true), 2);
    EXPECT_EQ(rack.GetComponentPosition(*source, false), 3);
    EXPECT_EQ(rack.GetNextComponent(*drive, false), source);
    EXPECT_EQ(rack.GetPreviousComponent(*drive, false)->GetTypeId(), 2000);
    EXPECT_TRUE(rack.ContainsComponent(*drive));
    EXPECT_EQ(drive->GetRack(), &rack);
    EXPECT_EQ(source->GetInstanceNumber() - drive->GetInstanceNumber(), Rack::kInstanceNumberStep);

    // Fixed components are not selectable; a new component goes after the selection.
    rack.SelectComponent(*rack.GetAudioOut(), false);
    EXPECT_EQ(rack.GetSelectedCount(), 0);
    rack.SelectComponent(*drive, false);
    COMP::Component* second = Insert(44000);
    EXPECT_EQ(rack.GetNextComponent(*drive, false), second);
    EXPECT_EQ(rack.GetSelectedCount(), 0);
    EXPECT_EQ(in.undo().UndoName(), u"Insert Component");
}

TEST_F(RackTest, CompanionsAndDependentsComeAndGoTogether) {
    Rack& rack = in.rack();
    auto* amp = static_cast<Amp*>(Insert(81000));
    ASSERT_NE(amp, nullptr);
    ASSERT_NE(amp->cabinet, nullptr);
    EXPECT_EQ(rack.GetNextComponent(*amp, false), amp->cabinet);
    EXPECT_EQ(in.Types(), (std::vector<int>{2000, 81000, 88000, 3000}));
    // A cabinet already after the new amplifier: no second one.
    rack.SelectComponent(*amp, false);
    ASSERT_NE(Insert(81000), nullptr);
    EXPECT_EQ(rack.CountComponentsOfType(88000), 1);
    ASSERT_TRUE(in.undo().Undo());
    ASSERT_TRUE(in.undo().Undo());
    EXPECT_EQ(in.Types(), (std::vector<int>{2000, 3000}));

    auto* split = static_cast<Split*>(Insert(60000));
    EXPECT_EQ(in.Types(), (std::vector<int>{2000, 60000, 60001, 3000}));
    rack.SelectComponent(*split, false);
    EXPECT_TRUE(rack.IsSelected(*split->mix));
    EXPECT_EQ(rack.GetSelectionAnchor(), split);
    rack.DeselectComponent(*split);
    EXPECT_EQ(rack.GetSelectedCount(), 0);

    (void)rack.RemoveComponent(*split);
    EXPECT_EQ(in.Types(), (std::vector<int>{2000, 3000}));
    EXPECT_EQ(in.undo().UndoName(), u"Remove Split");
    ASSERT_TRUE(in.undo().Undo());
    EXPECT_EQ(in.Types(), (std::vector<int>{2000, 60000, 60001, 3000}));
    ASSERT_TRUE(in.undo().Redo());
    EXPECT_EQ(in.Types(), (std::vector<int>{2000, 3000}));
}

TEST_F(RackTest, CutCopyAndPaste) {
    Rack& rack = in.rack();
    COMP::Component* drive = Insert(44000);
    COMP::Component* source = Insert(31000);
    in.Parameter(*drive, u"G").SetValueFloat(0.8f);

    rack.SelectComponent(*drive, false);
    rack.CopyComponents();
    ASSERT_TRUE(rack.HasClipboard());
    rack.PasteComponents();
    EXPECT_EQ(in.Types(), (std::vector<int>{2000, 44000, 44000, 31000, 3000}));
    COMP::Component* copy = rack.GetNextComponent(*drive, false);
    EXPECT_FLOAT_EQ(in.Parameter(*copy, u"G").GetValueFloat(), 0.8f);
    EXPECT_FALSE(copy->GetUuid() == drive->GetUuid());
    EXPECT_TRUE(rack.IsSelected(*copy));
    EXPECT_EQ(in.undo().UndoName(), u"Paste Components");

    rack.SelectComponent(*source, false);
    rack.CutComponents();
    EXPECT_EQ(in.Types(), (std::vector<int>{2000, 44000, 44000, 3000}));
    EXPECT_EQ(in.undo().UndoName(), u"Cut Components");
    rack.PasteComponents(); // nothing selected: at the default place
    EXPECT_EQ(in.Types(), (std::vector<int>{2000, 44000, 44000, 31000, 3000}));

    ASSERT_TRUE(in.undo().Undo());
    ASSERT_TRUE(in.undo().Undo());
    EXPECT_EQ(in.Types(), (std::vector<int>{2000, 44000, 44000, 31000, 3000}));
    EXPECT_EQ(rack.GetNextComponent(*rack.GetNextComponent(*drive, false), false), source);

    rack.SelectAllComponents();
    EXPECT_EQ(rack.GetSelectedCount(), 3);
    rack.ClearSelectedComponents();
    EXPECT_EQ(in.Types(), (std::vector<int>{2000, 3000}));
}

// Components copied in one instance paste in another through the system clipboard, and a foreign program's text
// there is refused without touching the rack.
TEST_F(RackTest, ComponentsTravelBetweenInstancesThroughTheSystemClipboard) {
    UIA::InstallWindowSystem(std::make_unique<UIA::HeadlessWindowSystem>());
    COMP::Component* drive = Insert(44000);
    in.Parameter(*drive, u"G").SetValueFloat(0.7f);
    in.rack().SelectComponent(*drive, false);
    in.rack().CopyComponents();

    Instance other;
    EXPECT_TRUE(other.rack().HasClipboard());
    other.rack().PasteComponents();
    EXPECT_EQ(other.Types(), (std::vector<int>{2000, 44000, 3000}));
    COMP::Component* pasted = other.rack().GetNextComponent(*other.rack().GetFirst(), false);
    ASSERT_NE(pasted, nullptr);
    EXPECT_FLOAT_EQ(other.Parameter(*pasted, u"G").GetValueFloat(), 0.7f);

    const std::string junk = "<not-a-rack/>";
    ASSERT_TRUE(UIA::PeekWindowSystem()->SetClipboard(
        {UIA::ClipboardItem{UIA::ClipboardTypeFor(DB::ComponentClipBoardFormat::GetFormatId()),
                            std::vector<std::uint8_t>(junk.begin(), junk.end())}}));
    other.rack().PasteComponents();
    EXPECT_EQ(other.Types(), (std::vector<int>{2000, 44000, 3000}));
    UIA::ReleaseWindowSystem();
}

// A pasted container is a copy all through: its contents take new uuids as it does, so that no two components of
// the rack share one.
TEST_F(RackTest, APastedContainerCopiesItsContentsUnderNewUuids) {
    Rack& rack = in.rack();
    auto* box = static_cast<Box*>(Insert(kBoxRow.typeId));
    ASSERT_NE(box, nullptr);
    auto* inner =
        static_cast<Box*>(box->InsertContained(in.database.GetComponentsDatabase()->CreateComponent(90000), nullptr));
    ASSERT_NE(inner, nullptr);
    COMP::Component* drive =
        inner->InsertContained(in.database.GetComponentsDatabase()->CreateComponent(44000), nullptr);
    ASSERT_NE(drive, nullptr);
    in.Parameter(*drive, u"G").SetValueFloat(0.8f);
    rack.SelectComponent(*box, false);
    rack.CopyComponents();
    rack.PasteComponents();

    auto* copy = static_cast<Box*>(rack.GetNextComponent(*box, false));
    ASSERT_EQ(copy->GetTypeId(), kBoxRow.typeId);
    ASSERT_NE(copy->GetFirst(), nullptr);
    auto* copiedInner = static_cast<Box*>(copy->GetFirst());
    ASSERT_NE(copiedInner->GetFirst(), nullptr);
    COMP::Component* copiedDrive = copiedInner->GetFirst();
    EXPECT_FLOAT_EQ(in.Parameter(*copiedDrive, u"G").GetValueFloat(), 0.8f);
    const COMP::Component* originals[] = {box, inner, drive};
    const COMP::Component* copies[] = {copy, copiedInner, copiedDrive};
    for (const COMP::Component* c : copies) {
        for (const COMP::Component* o : originals)
            EXPECT_FALSE(c->GetUuid() == o->GetUuid());
        EXPECT_EQ(rack.FindComponent(c->GetUuid()), c);
    }
    for (const COMP::Component* o : originals)
        EXPECT_EQ(rack.FindComponent(o->GetUuid()), o);
}

// Random edits, every one undone, give back the document the rack started from, byte for byte.
TEST_F(RackTest, RandomEditsUndoneGiveBackTheFirstDocument) {
    constexpr int kTypes[] = {44000, 81000, 60000, 31000};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        Rack& rack = in.rack();
        in.undo().Reset();
        // A rack that is not empty to begin with.
        (void)Insert(44000);
        (void)Insert(60000);
        const std::string first = in.Document();
        int steps = 0;
        for (int edit = 0; edit < PM::UndoBuffer::kMaxSteps - 2; ++edit) {
            const int users = rack.CountUserComponents();
            const int before = in.undo().UndoStepCount();
            switch (random() % 6) {
            case 0:
                (void)Insert(kTypes[random() % 4]);
                break;
            case 1:
                if (users > 0) (void)rack.RemoveComponent(*UserAt(static_cast<int>(random() % users)));
                break;
            case 2:
                if (users > 1)
                    rack.MoveComponent(*UserAt(static_cast<int>(random() % users)),
                                       UserAt(static_cast<int>(random() % users)), random() % 2 == 0);
                break;
            case 3:
                if (users > 0) {
                    rack.SelectComponent(*UserAt(static_cast<int>(random() % users)), false);
                    rack.CutComponents();
                }
                break;
            case 4:
                if (users > 0) rack.SelectComponent(*UserAt(static_cast<int>(random() % users)), false);
                rack.CopyComponents();
                rack.PasteComponents();
                break;
            default:
                rack.ClearSelection();
                rack.PasteComponents();
                break;
            }
            steps += in.undo().UndoStepCount() - before;
        }
        for (int i = 0; i < steps; ++i)
            ASSERT_TRUE(in.undo().Undo()) << "seed " << seed;
        EXPECT_EQ(in.Document(), first) << "seed " << seed;
        rack.ClearRack();
    }
}

// Each damaged document is refused and leaves the rack and its history as they were.
TEST_F(RackTest, DamagedDocumentsChangeNothing) {
    Rack& rack = in.rack();
    (void)Insert(44000);
    (void)Insert(31000);
    const std::string good = in.Document();
    (void)Insert(60000);
    const std::string running = in.Document();

    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    const std::string damaged[] = {
        replaced("id=\"31000\"", "id=\"31999\""),                   // a type this build does not know
        replaced("id=\"44000\"", "id=\"drive\""),                   // not a number
        replaced("<non-fix-components>", "<user-components>") + "", // no list of user components
        replaced("tv-rack", "tv-rock"),                             // no rack at all
        replaced("id=\"2000\"", "id=\"44000\""),                    // a user type among the fixed ones
    };
    for (const std::string& text : damaged) {
        EXPECT_FALSE(in.Read(text));
        EXPECT_EQ(in.Document(), running);
        EXPECT_EQ(in.undo().UndoName(), u"Insert Component");
    }
    ASSERT_TRUE(in.Read(good));
    EXPECT_EQ(in.Document(), good);
    EXPECT_FALSE(in.undo().CanUndo()); // a loaded sound starts a new history
    EXPECT_EQ(rack.CountUserComponents(), 2);
}

TEST_F(RackTest, BinaryFormRoundTripsAndRefusesDamage) {
    Rack& rack = in.rack();
    COMP::Component* drive = Insert(44000);
    (void)Insert(60000);
    in.Parameter(*drive, u"V").SetValueFloat(0.25f);
    in.Parameter(*rack.GetAudioOut(), u"PV").SetValueFloat(0.75f);
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096));
    rack.WriteBinary(stream);
    const auto length = static_cast<std::size_t>(stream.GetMemoryStorage().Tell());
    const std::string bytes(reinterpret_cast<const char*>(stream.GetMemoryStorage().GetBuffer()), length);
    const std::string saved = in.RackDocument();

    Instance other;
    auto read = [&](const std::string& b) {
        GP::MemoryStream s;
        s.GetMemoryStorage().OpenReadOnly(b.data(), b.size());
        return other.rack().ReadBinary(s);
    };
    (void)other.rack().InsertNewComponent(31000, {}, false);
    const std::string before = other.Document();
    // Cut short anywhere, or with a component count that is not there: refused, nothing changed.
    for (std::size_t cut : {std::size_t{8}, length / 3, length / 2, length - 1})
        EXPECT_FALSE(read(bytes.substr(0, cut))) << cut;
    // The first items after the 20-byte header: the number of fixed components, then the first one's type.
    std::string wrongCount = bytes;
    wrongCount[20] = static_cast<char>(wrongCount[20] + 1);
    EXPECT_FALSE(read(wrongCount));
    std::string unknownType = bytes;
    unknownType[24] = static_cast<char>(unknownType[24] + 1);
    EXPECT_FALSE(read(unknownType));
    EXPECT_EQ(other.Document(), before);

    ASSERT_TRUE(read(bytes));
    EXPECT_EQ(other.Types(), in.Types());
    EXPECT_FLOAT_EQ(other.Parameter(*other.rack().GetAudioOut(), u"PV").GetValueFloat(), 0.75f);
    EXPECT_EQ(other.RackDocument(), saved);
}

// The audio side sees each edit under its exclusive lock and compiles once per edit, however many components it
// moves; the editor's reads take the shared side; parameter changes take nothing.
TEST_F(RackTest, EditsLockTheAudioAndCompileOnce) {
    struct Link final : AudioLink {
        void LockAudio() override { ++exclusive, ++depth; }
        void UnlockAudio() override { --depth; }
        void LockAudioShared() override { ++shared, ++depth; }
        void UnlockAudioShared() override { --depth; }
        void RebuildChain() override {
            ++rebuilds;
            EXPECT_EQ(depth, 0) << "the chain is compiled outside the lock";
        }
        int exclusive = 0, shared = 0, depth = 0, rebuilds = 0;
    } link;
    Rack& rack = in.rack();
    rack.SetAudioLink(&link);

    auto* split = static_cast<Split*>(Insert(60000)); // the head and its mixer
    EXPECT_EQ(link.rebuilds, 1);
    EXPECT_EQ(link.exclusive, 2);
    EXPECT_EQ(link.depth, 0);
    (void)rack.RemoveComponent(*split);
    EXPECT_EQ(link.rebuilds, 2);
    ASSERT_TRUE(in.undo().Undo());
    EXPECT_EQ(link.rebuilds, 4); // undo relinks one component at a time

    rack.SuppressCompilation(true);
    (void)Insert(44000);
    (void)Insert(44000);
    EXPECT_EQ(link.rebuilds, 4);
    rack.SuppressCompilation(false);
    EXPECT_EQ(link.rebuilds, 5);

    {
        ReadWriteLockHolder holder;
        rack.BeginAudioChange(holder, AudioChange::Read);
        EXPECT_EQ(link.shared, 1);
        ReadWriteLockHolder none;
        rack.BeginAudioChange(none, AudioChange::Parameters);
        EXPECT_TRUE(none.IsEmpty());
    }
    EXPECT_EQ(link.depth, 0);
    rack.SetAudioLink(nullptr);
}

} // namespace
} // namespace MV::TAV::DB::Test

namespace MV::TAV::DB::Test {
namespace {

// Where a first-generation foot controller's tone comes in is the user's setting: a new instance starts from what
// the settings page last chose, and a value no choice gives leaves the default.
TEST(InstanceSettingsTest, ANewInstanceTakesTheInputSourceFromTheSettings) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tolvar-input-source-" + std::to_string(::getpid()));
    GP::SettingsLocations locations;
    locations.userFolder = folder.string();
    ASSERT_TRUE(GP::InitRegistry("Tolvar Test", locations));
    for (const auto& [stored, expected] :
         {std::pair{0, InputSource::SecondInput}, std::pair{1, InputSource::FirstInput}, std::pair{2, InputSource::Off},
          std::pair{7, InputSource::Off}, std::pair{-1, InputSource::Off}}) {
        ASSERT_TRUE(GP::WriteRegistryInt32(kInputSourceSetting, stored));
        Instance in;
        EXPECT_EQ(in.database.GetInputSource(), expected) << stored;
    }
    GP::ExitRegistry();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

} // namespace
} // namespace MV::TAV::DB::Test
