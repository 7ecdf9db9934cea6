// The tools as rack components: a split or crossover stands as three parts that come and go together, its parts
// find their head across nested groups and keep their placement rules, and every tool comes back whole from the
// document and from the chunk, contents, connections, tracks and volumes included.

#include "components/modulators/tools/Tools.h"
#include "components/modulators/tools/Container.h"
#include "components/modulators/tools/SplitParts.h"
#include "components/modulators/tools/TrackMixer.h"
#include "gp/storage/Stream.h"
#include "gp/system/Version.h"
#include "rack/model/Rack.h"
#include "rack/undo/UndoBuffer.h"
#include "tests/support/XmlLibrarySuite.h"
#include "uia/events/Events.h"
#include "uia/headless/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MV::TAV::COMP {
namespace {

// Multiplies by its "Gain" knob; something with a stored value to carry inside the containers.
class GainData final : public DSP::PlainEffect {
public:
    void setGain(float g) { gain = g; }
    int Process(const float* const*, float* const*, int) { return 0; }
    void ProcessControl() {}

private:
    float gain = 1.0f;
};
// The two names serve different callers: FindParameterById takes "G", while a container's
// connections name the same knob "Gain".
inline constexpr ParameterRow<GainData> kGainRows[] = {knob(u"Gain", u"G", &GainData::setGain)};
// The id 1000 also appears as text in the test of damaged contents, which searches the document
// for it; change both together.
inline constexpr ComponentTypeRow kGainType{.typeId = 1000, .displayName = u"Gain", .category = u"Vol"};
class GainComponent final : public TypedComponent<kGainType, EffectAudio<GainData, kGainRows>> {};

class ToolRegistry final : public DB::ComponentsDatabase {
public:
    // The rack can hold only what is registered here: the gain as filling, the tools, the B and
    // mixer parts that a head brings along, and the global effects that the constructor adds as a
    // fixed component.
    void RegisterComponentTypes() override {
        RegisterDescriptor(MakeDescriptor<GainComponent>());
        RegisterTools(*this);
        RegisterSplitParts(*this);
        RegisterCrossOverParts(*this);
        RegisterGlobalFx(*this);
    }
};

// A complete rack with its own database and undo history, so that a test can hold a source and a
// copy side by side.
struct Instance {
    Instance() {
        // The registry has to be in place before the fixed components are added, since they are
        // made from its types.
        database.Setup(std::make_unique<ToolRegistry>());
        rack().AddFixedComponents();
    }
    ~Instance() { database.Teardown(); }
    DB::Rack& rack() { return *database.GetRack(); }
    PM::UndoBuffer& undo() { return *database.GetUndoBuffer(); }
    std::unique_ptr<Component> Create(int type) { return database.GetComponentsDatabase()->CreateComponent(type); }
    // The selection is cleared first so that the place of the new component does not depend on
    // what an earlier step selected. The insertion is an undo step, and the rack owns the returned
    // component.
    Component* Insert(int type) {
        rack().ClearSelection();
        return rack().InsertNewComponent(type, {}, false);
    }
    // Type ids in rack order, without the fixed components, so an empty list means that the user's
    // chain is empty.
    std::vector<int> UserTypes() {
        std::vector<int> types;
        for (Component* c = rack().GetFirst(); c != nullptr; c = c->next)
            if (c->IsUserComponent()) types.push_back(c->GetTypeId());
        return types;
    }
    // Relies on the constructor having added the fixed components; the pointer is not checked.
    GlobalFx& Global() { return *static_cast<GlobalFx*>(rack().GetComponentOfType(kGlobalFxType.typeId)); }
    // Gives the rack as XML text, or an empty string when a step fails. Tests compare these texts
    // to tell whether two racks are alike.
    std::string RackDocument() {
        GP::XmlDocument document;
        GP::XmlNode root;
        if (!document.Create("state") || !document.GetRootElement(root)) return {};
        rack().Save(root);
        GP::MemoryStream stream;
        if (!stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096) ||
            !document.Write(stream, false))
            return {};
        // Tell gives the number of bytes written; the growable buffer itself may be larger than
        // that.
        return std::string(reinterpret_cast<const char*>(stream.GetMemoryStorage().GetBuffer()),
                           static_cast<std::size_t>(stream.GetMemoryStorage().Tell()));
    }
    bool LoadDocument(const std::string& text) {
        GP::MemoryStream stream;
        stream.GetMemoryStorage().OpenReadOnly(text.data(), text.size());
        GP::XmlDocument document;
        GP::XmlNode root;
        // The chain stops at the first failure, so the rack is not touched when the text does not
        // parse.
        return document.Parse(stream, static_cast<std::int64_t>(text.size())) && document.GetRootElement(root) &&
               rack().Load(root);
    }
    std::string Binary() {
        GP::MemoryStream stream;
        if (!stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096)) return {};
        rack().WriteBinary(stream);
        return std::string(reinterpret_cast<const char*>(stream.GetMemoryStorage().GetBuffer()),
                           static_cast<std::size_t>(stream.GetMemoryStorage().Tell()));
    }
    bool LoadBinary(const std::string& bytes) {
        GP::MemoryStream stream;
        stream.GetMemoryStorage().OpenReadOnly(bytes.data(), bytes.size());
        return rack().ReadBinary(stream);
    }
    DB::Database database;
};

class Tools : public MV::TEST::XmlLibrarySuite {
protected:
};

TEST_F(Tools, ASplitOrCrossoverStandsAsThreePartsThatUndoTakesAwayAndBringsBack) {
    for (const int type : {kSplitAType.typeId, kCrossOverAType.typeId}) {
        Instance in;
        // The ids stand in the order in which the parts stand in the rack: head, B part, mixer.
        const std::vector<int> parts =
            type == kSplitAType.typeId ? std::vector<int>{7000, 8000, 9000} : std::vector<int>{50000, 51000, 52000};
        auto* head = static_cast<SplitBaseA*>(in.Insert(type));
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(in.UserTypes(), parts);
        EXPECT_EQ(head->GetPartner(), head->next);
        EXPECT_EQ(head->GetMixPartner(), head->next->next);
        // The loop ends at whatever follows the mixer, which may be null at the end of the rack,
        // so exactly the three parts are visited.
        for (Component* c = head; c != head->next->next->next; c = c->next) {
            EXPECT_FALSE(c->HasPowerSwitch());
            EXPECT_FALSE(c->GetAudio()->IsDataOff()) << c->GetTypeId(); // a part runs from the moment it joins
        }
        // The three parts went in as one step, so a single undo has to take them all away.
        ASSERT_TRUE(in.undo().Undo());
        EXPECT_TRUE(in.UserTypes().empty());
        ASSERT_TRUE(in.undo().Redo());
        EXPECT_EQ(in.UserTypes(), parts);

        (void)in.rack().RemoveComponent(*in.rack().GetComponentOfType(type));
        // Only the head was named for removal, yet the B part and the mixer go with it, and the
        // one undo below brings all three back.
        EXPECT_TRUE(in.UserTypes().empty());
        ASSERT_TRUE(in.undo().Undo());
        EXPECT_EQ(in.UserTypes(), parts);
    }
}

TEST_F(Tools, PartsFindTheirHeadAcrossNestedGroupsAndKeepThePlacementRules) {
    Instance in;
    auto* a1 = static_cast<SplitBaseA*>(in.Insert(kSplitAType.typeId));
    Component* b1 = a1->GetPartner();
    Component* m1 = a1->GetMixPartner();
    // With false as last argument the new component goes in front of the given neighbour, so the
    // gain lands between A1 and B1.
    Component* gain = in.rack().InsertComponent(in.Create(kGainType.typeId), true, b1, false); // lane A
    // Only the head is created here; its B part and mixer come with it, which puts a whole group
    // inside lane A.
    auto* a2 = static_cast<SplitBaseA*>(in.rack().InsertComponent(in.Create(kSplitAType.typeId), true, gain, false));
    // A1 [A2 B2 M2] gain B1 M1
    EXPECT_EQ(SplitBaseA::FindMatchingPartner(b1), a1);
    // Going back from M1, the nearest head is A2, but that one already belongs to B2 and M2. The
    // search has to pass over the closed inner group to reach A1.
    EXPECT_EQ(SplitBaseA::FindMatchingPartner(m1), a1);
    EXPECT_EQ(SplitBaseA::FindMatchingPartner(a2->GetPartner()), a2);
    EXPECT_EQ(SplitBaseA::FindMatchingPartner(a2->GetMixPartner()), a2);
    EXPECT_EQ(b1->GetGroupHead(), a1);

    // A head may be dropped before itself or after its mixer, never inside its group; its B part answers as it
    // does, and its mixer only after the B part.
    (void)in.Insert(kGainType.typeId);
    const Component* out = in.Insert(kGainType.typeId); // two places after M1
    EXPECT_TRUE(a2->IsValidNeighbour(a1));
    // The next two neighbours are A2's own parts: landing beside them would put the head inside
    // its own group.
    EXPECT_FALSE(a2->IsValidNeighbour(a2->GetPartner()));
    EXPECT_FALSE(a2->IsValidNeighbour(a2->GetMixPartner()));
    EXPECT_TRUE(a2->IsValidNeighbour(b1));
    EXPECT_EQ(a2->GetPartner()->IsValidNeighbour(b1), a2->IsValidNeighbour(b1));
    // The gain stands in front of B1, so the mixer would come before its B part; the component
    // called out stands behind both.
    EXPECT_FALSE(m1->IsValidNeighbour(gain));
    EXPECT_TRUE(m1->IsValidNeighbour(out));

    // With Ctrl held no place takes a head, nor its B part.
    auto keys = std::make_unique<UIA::HeadlessWindowSystem>();
    keys->modifiers = UIA::Modifier::Ctrl;
    // The window system is shared by the whole process, so the held key counts for every later
    // question until another one is installed.
    UIA::InstallWindowSystem(std::move(keys));
    EXPECT_FALSE(a2->IsValidNeighbour(a1));
    EXPECT_FALSE(a2->IsValidNeighbour(out));
    EXPECT_FALSE(a2->GetPartner()->IsValidNeighbour(b1));
    // Takes the held key away again; without this, later tests would run with Ctrl down.
    UIA::InstallWindowSystem(nullptr);
    EXPECT_TRUE(a2->IsValidNeighbour(a1));

    // Parts outside a rack, or with no head before them, have none.
    const std::unique_ptr<Component> loose = in.Create(kSplitMixType.typeId);
    // This mixer belongs to the unique_ptr and was never put in a rack, so it has no neighbours to
    // search.
    EXPECT_EQ(SplitBaseA::FindMatchingPartner(loose.get()), nullptr);
    EXPECT_EQ(SplitBaseA::FindMatchingPartner(nullptr), nullptr);
    // A B part brings no dependents, so it goes in alone. In front of A1 there is no head it could
    // belong to, although a head does follow it.
    Component* stray = in.rack().InsertComponent(in.Create(kSplitBType.typeId), true, a1, false);
    EXPECT_EQ(stray->GetGroupHead(), nullptr);
    EXPECT_FALSE(stray->IsValidNeighbour(out));
}

TEST_F(Tools, APartReadFromItsChunkIsOnAgain) {
    Instance in;
    Component* head = in.Insert(kCrossOverAType.typeId);
    for (Component* part : {head, head->next, head->next->next}) {
        GP::MemoryStream stream;
        ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 1024, 1024));
        part->WriteChunk(stream);
        // The chunk was written while the part was on, and the part is switched off only
        // afterwards. If it is on at the end, reading must have done that.
        part->SwitchOffAudio(false);
        ASSERT_TRUE(part->GetAudio()->IsDataOff());
        (void)stream.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
        // The stream was wound back to its start just before, because writing had left the
        // position at the end of the chunk.
        ASSERT_TRUE(part->ReadChunk(stream));
        EXPECT_FALSE(part->GetAudio()->IsDataOff()) << part->GetTypeId();
    }
}

// A rack with every tool set away from its defaults: both groups nested, a container with contents and
// connections, the global effects with contents, and a track mixer with contents, volumes and a selected track.
void BuildToolRack(Instance& in) {
    // The crossover goes in front of the split's B part, so it is nested in lane A. Since the two
    // groups differ in type, tests can look up each part by its type without ambiguity.
    auto* split = static_cast<SplitBaseA*>(in.Insert(kSplitAType.typeId));
    (void)in.rack().InsertComponent(in.Create(kCrossOverAType.typeId), true, split->GetPartner(), false);
    split->GetMixPartner()->GetAudio()->FindParameterById(u"XFade")->SetValueFloat(0.3f);
    split->GetMixPartner()->GetAudio()->FindParameterById(u"DM")->SetValueBool(true);

    auto* box = static_cast<Combinator*>(in.Insert(kContainerType.typeId));
    box->InsertContained(in.Create(kGainType.typeId), nullptr)
        ->GetAudio()
        ->FindParameterById(u"G")
        ->SetValueFloat(0.2f);
    // A null neighbour appends, so the gain stays first and the inner container second. The paste
    // test relies on this when it reaches the inner copy through GetFirst()->next.
    auto* inner = static_cast<Combinator*>(box->InsertContained(in.Create(kContainerType.typeId), nullptr));
    inner->InsertContained(in.Create(kGainType.typeId), nullptr)
        ->GetAudio()
        ->FindParameterById(u"G")
        ->SetValueFloat(0.7f);
    // Two connections share the key (1, 1) and a third has (2, 0), so a reload has to keep both
    // the keys and the order within one key. Targets are held as uuids, not pointers, and so a
    // copy with new uuids needs its connections rewritten.
    box->AddConnection(1, 1, {box->GetFirst()->GetUuid(), u"Gain"});
    box->AddConnection(1, 1, {inner->GetUuid(), u"On/Off"});
    box->AddConnection(2, 0, {box->GetFirst()->GetUuid(), u"Gain"});

    in.Global()
        .InsertContained(in.Create(kGainType.typeId), nullptr)
        ->GetAudio()
        ->FindParameterById(u"G")
        ->SetValueFloat(0.4f);

    auto* mixer = static_cast<TrackMixer*>(in.Insert(kTrackMixerType.typeId));
    mixer->GetTrackContainer(2)->InsertContained(in.Create(kGainType.typeId), nullptr);
    // Track 0 keeps its default gain of 1.0 for comparison. Track 3 gets 0.0, a value that a
    // reader could mistake for a missing one and replace by the default.
    mixer->SetTrackGain(1, 0.5f);
    mixer->SetTrackGain(3, 0.0f);
    mixer->SetSelectedTrack(2);
}

TEST_F(Tools, EveryToolComesBackWholeFromTheDocumentAndTheChunk) {
    Instance source;
    BuildToolRack(source);
    const std::string document = source.RackDocument();
    const std::string bytes = source.Binary();
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "chunk" : "document");
        Instance copy;
        // Each form is loaded into a new rack, so nothing from the first pass can hide a loss in
        // the second.
        ASSERT_TRUE(binary ? copy.LoadBinary(bytes) : copy.LoadDocument(document));
        EXPECT_EQ(copy.UserTypes(), source.UserTypes());
        // The copy is written out as a document even when it was read from the chunk, so the chunk
        // must carry all that the document shows.
        EXPECT_EQ(copy.RackDocument(), document);

        // The constructor has already put the global effects in this rack, so loading has to give
        // that fixed component its contents.
        ASSERT_EQ(copy.Global().Count(), 1);
        EXPECT_FLOAT_EQ(copy.Global().GetFirst()->GetAudio()->FindParameterById(u"G")->GetValueFloat(), 0.4f);
        auto* box = static_cast<Combinator*>(copy.rack().GetComponentOfType(kContainerType.typeId));
        ASSERT_EQ(box->Count(), 2);
        EXPECT_EQ(box->GetConnections(1, 1).size(), 2u);
        EXPECT_EQ(box->GetConnections(1, 1)[1].parameter, u"On/Off");
        // The uuid is looked up in the copy itself: the connection must point at the copy's own
        // first component.
        EXPECT_EQ(box->GetConnections(2, 0).front().target, box->GetFirst()->GetUuid());
        auto* mixer = static_cast<TrackMixer*>(copy.rack().GetComponentOfType(kTrackMixerType.typeId));
        EXPECT_EQ(mixer->GetSelectedTrack(), 2);
        EXPECT_FLOAT_EQ(mixer->GetTrackGain(0), 1.0f);
        EXPECT_FLOAT_EQ(mixer->GetTrackGain(1), 0.5f);
        EXPECT_FLOAT_EQ(mixer->GetTrackGain(3), 0.0f);
        EXPECT_EQ(mixer->GetTrackContainer(2)->Count(), 1);
        // The rack also answers for components inside a track, not just for those in its own
        // chain.
        EXPECT_TRUE(copy.rack().ContainsComponent(*mixer->GetTrackContainer(2)->GetFirst()));
        // The groups link up again as their parts are read.
        auto* split = static_cast<SplitBaseA*>(copy.rack().GetComponentOfType(kSplitAType.typeId));
        EXPECT_EQ(split->GetMixPartner(), copy.rack().GetComponentOfType(kSplitMixType.typeId));
        EXPECT_EQ(split->GetPartner(), copy.rack().GetComponentOfType(kSplitBType.typeId));
    }
}

// A pasted container and a pasted track mixer are copies all through: their contents take new uuids, and the
// copy's connection switches drive the copy's contents, not the original's.
TEST_F(Tools, PastedContainersAndTracksCopyTheirContentsUnderNewUuids) {
    Instance in;
    BuildToolRack(in);
    auto* box = static_cast<Combinator*>(in.rack().GetComponentOfType(kContainerType.typeId));
    auto* mixer = static_cast<TrackMixer*>(in.rack().GetComponentOfType(kTrackMixerType.typeId));
    // The second argument tells whether the selection is extended: false starts a new one with the
    // container, true adds the mixer to it.
    in.rack().SelectComponent(*box, false);
    in.rack().SelectComponent(*mixer, true);
    in.rack().CopyComponents();
    in.rack().PasteComponents();
    // Index 1 asks for the second container in the rack, which is the pasted one, as the nested
    // container is not counted.
    auto* boxCopy = static_cast<Combinator*>(in.rack().GetComponentOfType(kContainerType.typeId, 1));
    auto* mixerCopy = static_cast<TrackMixer*>(in.rack().GetComponentOfType(kTrackMixerType.typeId, 1));
    ASSERT_NE(boxCopy, nullptr);
    ASSERT_NE(mixerCopy, nullptr);
    // The nested container holds a single component, so a count of 2 also proves that the lookup
    // did not land on it.
    ASSERT_EQ(boxCopy->Count(), 2);
    auto* innerCopy = static_cast<Combinator*>(boxCopy->GetFirst()->next);
    const Component* contents[] = {boxCopy->GetFirst(), innerCopy, innerCopy->GetFirst(),
                                   mixerCopy->GetTrackContainer(2)->GetFirst()};
    for (const Component* c : contents) {
        ASSERT_NE(c, nullptr);
        // If a copy had kept its uuid, two components would share it and the lookup could give
        // only one of them. Getting the copy back here, and the original at the end of the test,
        // shows that the uuids differ.
        EXPECT_EQ(in.rack().FindComponent(c->GetUuid()), c) << c->GetTypeId();
    }
    // The connections were copied with the container, so their targets have to be moved from the
    // original's uuids to those of the copy, the nested container included.
    EXPECT_EQ(boxCopy->GetConnections(1, 1)[0].target, boxCopy->GetFirst()->GetUuid());
    EXPECT_EQ(boxCopy->GetConnections(1, 1)[1].target, innerCopy->GetUuid());
    EXPECT_EQ(boxCopy->GetConnections(2, 0).front().target, boxCopy->GetFirst()->GetUuid());
    // The originals keep theirs.
    EXPECT_EQ(box->GetConnections(1, 1)[0].target, box->GetFirst()->GetUuid());
    EXPECT_EQ(in.rack().FindComponent(box->GetFirst()->GetUuid()), box->GetFirst());
}

TEST_F(Tools, DamagedContentsAreRefusedAndLeaveTheRackAsItWas) {
    Instance source;
    BuildToolRack(source);
    const std::string bytes = source.Binary();
    std::string document = source.RackDocument();
    Instance copy;
    // Taken from a rack with nothing but its fixed components, as the measure for the refused
    // loads.
    const std::string before = copy.RackDocument();
    // One cut loses half of the data, the other just the last 8 bytes, so a chunk that is almost
    // whole has to be refused as well.
    for (std::size_t cut : {bytes.size() / 2, bytes.size() - 8})
        EXPECT_FALSE(copy.LoadBinary(bytes.substr(0, cut))) << cut;
    EXPECT_EQ(copy.RackDocument(), before);
    // A container that claims a fixed component inside it.
    const std::string needle = "component-id=\"1000\"";
    // The inner search finds the container, and the outer one the first gain after it, so only the
    // container's content is changed. 99000 is the type of the global effects, which is fixed.
    document.replace(document.find(needle, document.find("id=\"90000\"")), needle.size(), "component-id=\"99000\"");
    ASSERT_TRUE(copy.LoadDocument(document));
    const auto* box = static_cast<Combinator*>(copy.rack().GetComponentOfType(kContainerType.typeId));
    // The document as a whole loads, but the container comes back with nothing in it: the sound
    // nested container is dropped along with the false entry.
    EXPECT_TRUE(box->IsEmpty());
}

TEST_F(Tools, TheTrackMixerNamesItsFourTracksAndKeepsThemThroughRemovalAndUndo) {
    Instance in;
    auto* mixer = static_cast<TrackMixer*>(in.Insert(kTrackMixerType.typeId));
    ASSERT_EQ(mixer->GetTrackCount(), 4);
    for (int i = 0; i < 4; ++i) {
        // The digit is the track's index, so the names run from Track0 to Track3.
        EXPECT_EQ(mixer->GetTrack(i).name, u"Track" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
        EXPECT_FLOAT_EQ(mixer->GetTrackGain(i), 1.0f);
        EXPECT_TRUE(mixer->GetTrackContainer(i)->IsEmpty());
    }
    EXPECT_EQ(mixer->GetSelectedTrack(), 0);
    // With four tracks the last index is 3, so 4 is the first one out of range; it is ignored and
    // the selection stays as it was.
    mixer->SetSelectedTrack(4);
    EXPECT_EQ(mixer->GetSelectedTrack(), 0);
    EXPECT_EQ(mixer->GetSmallFormNumber(), 557);
    EXPECT_EQ(mixer->GetBigFormNumber(), 557);

    mixer->GetTrackContainer(1)->InsertContained(in.Create(kGainType.typeId), nullptr);
    (void)in.rack().RemoveComponent(*mixer);
    ASSERT_TRUE(in.undo().Undo());
    // Undo puts back the same object, not a rebuilt one, so the pointer taken before the removal
    // is still good and its tracks still have their contents.
    ASSERT_EQ(in.rack().GetComponentOfType(kTrackMixerType.typeId), mixer);
    EXPECT_EQ(mixer->GetTrackContainer(1)->Count(), 1);
}

TEST_F(Tools, AContainersEditsAreUndoStepsAndItsClearButtonIsOne) {
    Instance in;
    auto* box = static_cast<Combinator*>(in.Insert(kContainerType.typeId));
    Component* first = box->InsertContained(in.Create(kGainType.typeId), nullptr);
    // A given neighbour means in front of it, so the second gain becomes the first in the
    // container.
    Component* second = box->InsertContained(in.Create(kGainType.typeId), first);
    ASSERT_EQ(box->GetFirst(), second);
    // The step's name is made from the component's display name.
    EXPECT_EQ(in.undo().UndoName(), u"insert Gain");
    // Both gains leave in one step with its own name, so the single undo below has to return both
    // of them in their old order.
    box->ClearContainer();
    EXPECT_TRUE(box->IsEmpty());
    EXPECT_EQ(in.undo().UndoName(), u"Clear Container");
    ASSERT_TRUE(in.undo().Undo());
    ASSERT_EQ(box->Count(), 2);
    EXPECT_EQ(box->GetFirst(), second);
    EXPECT_EQ(box->GetLast(), first);
    ASSERT_TRUE(in.undo().Redo());
    EXPECT_TRUE(box->IsEmpty());
    ASSERT_TRUE(in.undo().Undo());
    // After the undo, the history ends with the two insertions again, and this removal is added
    // behind them. The first undo below therefore returns the second gain and the next one takes
    // back its insertion, which leaves one.
    box->RemoveContained(*second);
    EXPECT_EQ(box->GetFirst(), first);
    ASSERT_TRUE(in.undo().Undo());
    EXPECT_EQ(box->GetFirst(), second);
    ASSERT_TRUE(in.undo().Undo()); // the second insert
    EXPECT_EQ(box->Count(), 1);
}

TEST_F(Tools, TheGlobalEffectsAreFixedLastOfTheirGroupAndEmptyThemselvesAtTeardown) {
    Instance in;
    GlobalFx& global = in.Global();
    EXPECT_TRUE(global.IsFixed());
    EXPECT_FALSE(global.AcceptsSuccessor(nullptr));
    EXPECT_FALSE(global.HasPowerSwitch());
    EXPECT_FALSE(global.IsVisible());
    global.InsertContained(in.Create(kGainType.typeId), nullptr);
    global.InsertContained(in.Create(kGainType.typeId), nullptr);
    // The contents are not destroyed on the spot: they go to the database's list of disposed
    // components, which the check below finds filled.
    global.OnRackTeardown();
    EXPECT_TRUE(global.IsEmpty());
    EXPECT_TRUE(in.database.GetComponentsDatabase()->HasDisposedComponents());
    // A fixed type is never taken in.
    EXPECT_EQ(global.InsertContained(in.Create(kGlobalFxType.typeId), nullptr), nullptr);
}

// Every tool type, as the registry makes it: its row's identity and answers.
TEST_F(Tools, TheRegistryMakesEveryToolTypeWithItsRow) {
    // The expected answers of one type. Only the two heads have dependents, namely the B part and
    // the mixer that come along with them.
    struct Row {
        int type;
        std::u16string_view name;
        SplitRole role;
        int dependents;
        int small, mid, big;
        bool fixed;
    };
    const Row rows[] = {
        {7000, u"Split", SplitRole::PartA, 2, 164, 0, 0, false},
        {50000, u"CrossOver", SplitRole::PartA, 2, 338, 0, 0, false},
        {90000, u"Container", SplitRole::None, 0, 556, 556, 83, false},
        {93000, u"TrackMixer", SplitRole::None, 0, 557, 557, 557, false},
        {8000, u"Split B", SplitRole::PartB, 0, 52, 0, 0, false},
        {9000, u"Split Mix", SplitRole::Mix, 0, 282, 54, 0, false},
        {51000, u"CrossOver B", SplitRole::PartB, 0, 339, 0, 0, false},
        {52000, u"CrossOver Mix", SplitRole::Mix, 0, 340, 281, 0, false},
        {99000, u"GlobalFx", SplitRole::None, 0, 0, 78, 0, true},
    };
    Instance in;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        // Made straight from the registry and never put in a rack, so a head comes without its
        // parts here and only reports how many it has.
        const std::unique_ptr<Component> c = in.Create(r.type);
        ASSERT_NE(c, nullptr);
        const std::u16string* name = in.database.GetTypeName(r.type);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(*name, r.name);
        EXPECT_EQ(c->GetSplitRole(), r.role);
        EXPECT_EQ(c->GetDependentCount(), r.dependents);
        EXPECT_EQ(c->GetSmallFormNumber(), r.small);
        EXPECT_EQ(c->GetMidFormNumber(), r.mid);
        EXPECT_EQ(c->GetBigFormNumber(), r.big);
        EXPECT_EQ(c->IsFixed(), r.fixed);
        // The same for every row, so it has no column in the table.
        EXPECT_EQ(c->GetLiveFormNumber(), 0);
    }
}

TEST_F(Tools, MixerTextsAndTheCrossoverLaw) {
    std::u16string text;
    // No component is passed, so each text has to come from the value alone. The string is reused,
    // so each call must replace what the last one left.
    LanePanText(0.5f, text, nullptr);
    EXPECT_EQ(text, u"Center");
    LanePanText(0.0f, text, nullptr);
    EXPECT_EQ(text, u"Left");
    LanePanText(0.75f, text, nullptr);
    // The number is the distance from the centre as a share of one side: (0.75 - 0.5) / 0.5 is 50
    // percent, padded to three characters.
    EXPECT_EQ(text, u" 50 Right");
    LanePanText(0.25f, text, nullptr);
    EXPECT_EQ(text, u" 50 Left");
    LaneCrossfadeText(0.25f, text, nullptr);
    // The first number is the rest, 1 - 0.25, and the second the value itself.
    EXPECT_EQ(text, u"75:25");
    // 80 Hz at the knob's start, 8000 Hz at its end.
    EXPECT_NEAR(CrossOverAAudioData::KnobFrequency(0.0f), 80.0f, 0.5f);
    // The tolerance grows with the frequency: 40 in 8000 is 0.5 percent, close to the 0.5 in 80
    // allowed at the start.
    EXPECT_NEAR(CrossOverAAudioData::KnobFrequency(1.0f), 8000.0f, 40.0f);
    CrossoverFrequencyText(0.0f, text, nullptr);
    // Two blanks make the number four characters wide, enough for 8000 at the other end.
    EXPECT_EQ(text, u"  80 Hz");
}

} // namespace
} // namespace MV::TAV::COMP
