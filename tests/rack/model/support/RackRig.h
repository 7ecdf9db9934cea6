/*
 * Builds a whole database around small test components, so that a test can insert them by type id,
 * edit them, and save and reload the result. Constexpr rows describe parameters and types, the
 * component classes tie those rows to audio units, and the registry turns the classes into
 * descriptors. An Instance gives its registry to the database first and only then has the rack add
 * the fixed components. Its text helpers carry content out as XML bytes and read such bytes back
 * in.
 */
#pragma once
// A small catalogue for the rack's tests: a drive pedal, an amplifier that asks for its matched cabinet, a
// splitter with a mixer as its dependent, an LFO-like modulator source, a container, and the fixed input and
// output.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "components/framework/ContainerComponent.h"
#include "dsp/pedals/Demon.h"
#include "gp/storage/Stream.h"
#include "gp/xml/XmlDocument.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/SoundDatabase.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"
#include "rack/undo/UndoBuffer.h"

#include <memory>
#include <string>

namespace MV::TAV::DB::Test {

// Tests find these parameters by the short ids V, G and S, so changing an id breaks each lookup
// that uses it. The row order is the order in which the three are declared here.
inline constexpr COMP::ParameterRow<DSP::Demon> kDriveRows[] = {
    COMP::knob(u"Volume", u"V", &DSP::Demon::setParamVolume),
    COMP::knob(u"Gain", u"G", &DSP::Demon::setParamGain),
    COMP::toggle(u"Scoop", u"S", &DSP::Demon::setParamScoop).TwoState(),
};
// Reuses the drive's volume setter under a different id, PV, so the output has a single parameter
// that a lookup for V does not name.
inline constexpr COMP::ParameterRow<DSP::Demon> kOutputRows[] = {
    COMP::knob(u"Preset Volume", u"PV", &DSP::Demon::setParamVolume),
};

class DriveAU final : public COMP::EffectAudioStereo<DSP::Demon, kDriveRows> {};
class OutputAU final : public COMP::EffectAudioStereo<DSP::Demon, kOutputRows> {};

// A unit with one modulation output, whose value the test sets.
class SourceAU final : public COMP::EffectAudioStereo<DSP::Demon, kDriveRows> {
public:
    // The base call creates the parameters from the rows and has to stay, since this override
    // replaces it. The modulation output is then added on top of them.
    void CreateParameters() override {
        EffectAudioStereo::CreateParameters();
        AddModulator(output, u"LFO Out", u"LO");
    }
    COMP::Modulator output;
};

inline constexpr COMP::ComponentTypeRow kDriveRow{.typeId = 44000, .displayName = u"Drive", .category = u"Distortion"};
inline constexpr COMP::ComponentTypeRow kAmpRow{.typeId = 81000, .displayName = u"Amp", .category = u"Amps"};
inline constexpr COMP::ComponentTypeRow kCabinetRow{.typeId = 88000, .displayName = u"Cabinet", .category = u"Amps"};
inline constexpr COMP::ComponentTypeRow kSplitRow{.typeId = 60000, .displayName = u"Split", .category = u"Tools"};
inline constexpr COMP::ComponentTypeRow kMixRow{.typeId = 60001, .displayName = u"Mix", .category = u"Hidden"};
inline constexpr COMP::ComponentTypeRow kSourceRow{.typeId = 31000, .displayName = u"Source", .category = u"Mod"};
inline constexpr COMP::ComponentTypeRow kBoxRow{.typeId = 90000, .displayName = u"Box", .category = u"Tools"};
inline constexpr COMP::ComponentTypeRow kInRow{.typeId = 2000, .displayName = u"Audio In", .category = u"Hidden"};
inline constexpr COMP::ComponentTypeRow kOutRow{.typeId = 3000, .displayName = u"Audio Out", .category = u"Hidden"};

class Drive final : public COMP::TypedComponent<kDriveRow, DriveAU> {};
class Cabinet final : public COMP::TypedComponent<kCabinetRow, DriveAU> {};
class Source final : public COMP::TypedComponent<kSourceRow, SourceAU> {};
// Tells the outside that it was inserted by way of a shared flag, which its Split can still read
// after the mixer itself has been deleted.
class Mix final : public COMP::TypedComponent<kMixRow, DriveAU> {
public:
    void OnBeforeInsert() override {
        *linked = true;
        TypedComponent::OnBeforeInsert();
    }
    // Outlives the mixer, for the head that asks whether a rack took it.
    std::shared_ptr<bool> linked = std::make_shared<bool>(false);
};

// Remembers the companion it was given, so a test can compare the pointer. It does not delete the
// cabinet, and the pointer stays null until SetupCompanion is called.
class Amp final : public COMP::TypedComponent<kAmpRow, DriveAU, COMP::ComponentAmp> {
public:
    void SetupCompanion(int, COMP::Component* companion) override { cabinet = companion; }
    COMP::Component* cabinet = nullptr;
};

// The head of a group: its mixer comes along wherever it goes.
class Split final : public COMP::TypedComponent<kSplitRow, DriveAU> {
public:
    // Members are initialised in declaration order, so mix has to stay declared before mixLinked,
    // which is copied out of the new mixer.
    Split()
        : mix(new Mix)
        , mixLinked(mix->linked) {}
    ~Split() override {
        // The flag is read through the shared copy and not through mix, because a mixer that was
        // inserted may already be gone. It is set in OnBeforeInsert: a Split that was never
        // inserted finds false and deletes its mixer, while one whose mixer was taken leaves it
        // alone.
        if (!*mixLinked) delete mix; // no rack took it
    }
    int GetDependentCount() const override { return 1; }
    // Only index 0 exists, in step with the count of 1; any other index gives null.
    COMP::Component* GetDependent(int index) const override { return index == 0 ? mix : nullptr; }
    Mix* mix;
    std::shared_ptr<bool> mixLinked;
};

class BoxAudio final : public COMP::ComponentContainerAudio {};
class Box final : public COMP::TypedComponent<kBoxRow, BoxAudio, COMP::ComponentContainer> {};

class FixedBase : public COMP::Component {
public:
    bool IsFixed() const override { return true; }
};
// User components go in front of the output.
class OutputBase : public FixedBase {
public:
    // Null is tested first, since the second half dereferences c. A fixed component is accepted,
    // and one whose IsFixed is false is refused.
    bool AcceptsPredecessor(const COMP::Component* c) const override { return c == nullptr || c->IsFixed(); }
};
class AudioIn final : public COMP::TypedComponent<kInRow, DriveAU, FixedBase> {};
class AudioOut final : public COMP::TypedComponent<kOutRow, OutputAU, OutputBase> {};

class Registry final : public ComponentsDatabase {
public:
    // A component class added to this rig needs a line here, or its type id has no descriptor to
    // be created from.
    void RegisterComponentTypes() override {
        RegisterDescriptor(COMP::MakeDescriptor<Drive>());
        RegisterDescriptor(COMP::MakeDescriptor<Amp>());
        RegisterDescriptor(COMP::MakeDescriptor<Cabinet>());
        RegisterDescriptor(COMP::MakeDescriptor<Split>());
        RegisterDescriptor(COMP::MakeDescriptor<Mix>());
        RegisterDescriptor(COMP::MakeDescriptor<Source>());
        RegisterDescriptor(COMP::MakeDescriptor<Box>());
        RegisterDescriptor(COMP::MakeDescriptor<AudioIn>());
        RegisterDescriptor(COMP::MakeDescriptor<AudioOut>());
    }
};

// One instance with its fixed components.
struct Instance {
    // Setup comes first because rack() dereferences what the database holds.
    Instance() {
        database.Setup(std::make_unique<Registry>());
        rack().AddFixedComponents();
    }
    // Runs before the database member is destroyed, so teardown still works on a complete object.
    ~Instance() { database.Teardown(); }
    Rack& rack() { return *database.GetRack(); }
    PM::UndoBuffer& undo() { return *database.GetUndoBuffer(); }
    RealTimeControlDB& realTime() { return *database.GetRealTimeControlDB(); }
    // The instance's content as the bytes of an XML document.
    std::string Document() {
        // Returns an empty string if the document or its root cannot be made, so a test comparing
        // two documents should also check that they are not empty.
        GP::XmlDocument document;
        GP::XmlNode root;
        if (!document.Create("state") || !document.GetRootElement(root)) return {};
        database.WriteContent(root);
        return Text(document);
    }
    // The rack alone.
    std::string RackDocument() {
        GP::XmlDocument document;
        GP::XmlNode root;
        if (!document.Create("state") || !document.GetRootElement(root)) return {};
        rack().Save(root);
        return Text(document);
    }
    static std::string Text(const GP::XmlDocument& document) {
        GP::MemoryStream stream;
        // The conditions run left to right: the storage is opened before the document is written
        // into it, and a failure of either gives an empty string.
        if (!stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096) ||
            !document.Write(stream, false))
            return {};
        // The length is the stream position after writing, not a search for a terminator, so the
        // buffer needs none.
        return std::string(reinterpret_cast<const char*>(stream.GetMemoryStorage().GetBuffer()),
                           static_cast<std::size_t>(stream.GetMemoryStorage().Tell()));
    }
    // Parses document text and reads it into the instance.
    bool Read(const std::string& text) {
        GP::MemoryStream stream;
        // The storage is opened over the caller's own bytes, and all parsing is done before this
        // method returns, while text is still alive.
        stream.GetMemoryStorage().OpenReadOnly(text.data(), text.size());
        GP::XmlDocument document;
        GP::XmlNode root;
        // Text that does not parse returns false before the database is touched.
        if (!document.Parse(stream, static_cast<std::int64_t>(text.size())) || !document.GetRootElement(root))
            return false;
        return database.ReadContent(root);
    }
    // The user components' type ids in rack order.
    std::vector<int> Types() {
        std::vector<int> types;
        for (COMP::Component* c = rack().GetFirst(); c != nullptr; c = c->next)
            types.push_back(c->GetTypeId());
        return types;
    }
    COMP::ParameterBase& Parameter(COMP::Component& c, std::u16string_view id) {
        // The result is dereferenced unchecked, so the id must be one of the component's rows,
        // such as G on a Drive.
        return *c.GetAudio()->FindParameterById(id);
    }
    Database database;
};

} // namespace MV::TAV::DB::Test
