// The metronome and the preset volume through the same properties: created by the rack with their catalogue
// identity, finite audio at their defaults and at random settings, state that comes back identical from XML and from
// a chunk, and no stored parameter that acts on nothing.

#include "tests/components/framework/support/StoredForms.h"
#include "tests/components/framework/support/TypeNames.h"
#include "tests/components/modulators/modifiers/ModifierRig.h"

#include "components/modulators/tools/Metronom.h"
#include "components/modulators/tools/PresetVolume.h"
#include "gp/storage/Stream.h"

#include <gtest/gtest.h>

#include <random>

namespace MV::TAV::COMP::Test {
namespace {

// Puts two component types through one set of checks, each test running once for every row of the
// table. A test builds its own rig, takes the component that the rack already holds and sets its
// stored parameters. It then judges the sound by the trace that Render gathers, or the state by
// the values read back from the component. The random generators have fixed seeds, so a failing
// setting returns on the next run.
struct ToolCase {
    int typeId;
    std::u16string name;
    bool powerSwitch;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ToolCase; elsewhere a failure would print the row as raw bytes.
void PrintTo(const ToolCase& c, std::ostream* out) {
    PrintTypeCase(c.name, c.typeId, out);
}

const ToolCase kTools[] = {
    {kMetronomType.typeId, u"Metronome", true},
    {kPresetVolumeType.typeId, u"PresetVolumeComponent", false},
};

// Two seconds of a tone with the host playing at 97 BPM: per block, the output's last sample and the click's peak.
std::vector<float> Render(ModifierRig& rig, int blocks = 750) {
    rig.Play(0.0, 97.0f);
    std::vector<float> trace;
    for (int n = 0; n < blocks; ++n) {
        rig.StepTone(0.25f);
        trace.push_back(rig.Output(0).back());
        trace.push_back(rig.ClickPeak());
    }
    return trace;
}

// An empty trace would pass, because all_of holds for an empty range; Render adds two values per
// block, so its traces are not empty.
bool Finite(const std::vector<float>& v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

class ToolTypeTest : public ::testing::TestWithParam<ToolCase> {
protected:
    // The reference points at the rack's own component, so the rig has to outlive it. Audio is
    // switched on here so that no test has to do it.
    static Component& Subject(ModifierRig& rig) {
        Component* c = rig.Rack().GetComponentOfType(GetParam().typeId);
        EXPECT_NE(c, nullptr);
        c->SwitchOnAudio(false);
        return *c;
    }
};

TEST_P(ToolTypeTest, IsAFixedPartOfEveryRackWithItsCatalogueIdentity) {
    ModifierRig rig;
    Component& c = Subject(rig);
    EXPECT_TRUE(c.IsFixed());
    EXPECT_EQ(c.HasPowerSwitch(), GetParam().powerSwitch);
    EXPECT_EQ(*rig.Registry().GetTypeName(GetParam().typeId), GetParam().name);
}

TEST_P(ToolTypeTest, RendersFiniteAudioAtItsDefaultsAndAtRandomSettings) {
    ModifierRig rig;
    Component& c = Subject(rig);
    EXPECT_TRUE(Finite(Render(rig)));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 5; ++trial) {
        for (const auto& p : c.GetAudio()->GetParameters())
            if (p->HasFlag(ParameterFlag::kStored)) p->SetNormalized(unit(random));
        // The rig is kept between trials, so each setting is met with the state that the previous
        // one left behind. 100 blocks are about 0.27 s, as 750 make two seconds.
        EXPECT_TRUE(Finite(Render(rig, 100)));
    }
}

TEST_P(ToolTypeTest, ComesBackIdenticalFromXmlAndFromAChunk) {
    ModifierRig rig;
    Component& c = Subject(rig);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const auto& p : c.GetAudio()->GetParameters())
        if (p->HasFlag(ParameterFlag::kStored)) p->SetNormalized(unit(random));
    // The values are read back rather than kept from the generator, so any rounding that a
    // parameter does is on both sides of the comparison.
    const std::vector<float> before = Values(c);

    GP::XmlDocument doc;
    ASSERT_TRUE(doc.Create("rack"));
    GP::XmlNode root;
    ASSERT_TRUE(doc.GetRootElement(root));
    c.WriteState(root);
    GP::MemoryStream out;
    ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
    c.WriteChunk(out);

    ModifierRig fromXml;
    Component& x = Subject(fromXml);
    // WriteState hangs its element below the node it is given, while ReadState takes that element
    // itself, hence the step down to the first child.
    GP::XmlNode element = root;
    ASSERT_TRUE(element.FirstChildElement());
    x.ReadState(element);
    EXPECT_EQ(Values(x), before);

    ModifierRig fromChunk;
    Component& y = Subject(fromChunk);
    GP::MemoryStream in;
    // Right after the write, the position in the output is the length of the chunk.
    in.GetMemoryStorage().OpenReadOnly(out.GetMemoryStorage().GetBuffer(), out.GetMemoryStorage().GetPosition());
    ASSERT_TRUE(y.ReadChunk(in));
    EXPECT_EQ(Values(y), before);
}

TEST_P(ToolTypeTest, EveryStoredParameterChangesTheSoundInSomeSetting) {
    // Ids are kept, not parameter pointers, because the rig that owns the parameters is gone at
    // the end of the block.
    std::vector<std::u16string> ids;
    {
        ModifierRig rig;
        for (const auto& p : Subject(rig).GetAudio()->GetParameters())
            if (p->HasFlag(ParameterFlag::kStored) && p->GetShortId() != u"Pwr") ids.push_back(p->GetShortId());
    }
    // A setting in which every part of the tool is heard: the metronome free and unmuted.
    const auto base = [](Component& c) {
        // The null checks let one base setting serve both tools, whichever of these ids a tool
        // has.
        if (ParameterBase* p = c.GetAudio()->FindParameterById(u"Sn")) p->SetValueBool(false);
        if (ParameterBase* p = c.GetAudio()->FindParameterById(u"Mu")) p->SetValueBool(false);
    };
    ModifierRig reference;
    base(Subject(reference));
    const std::vector<float> heard = Render(reference);
    for (const std::u16string& id : ids) {
        SCOPED_TRACE(std::string(id.begin(), id.end()));
        bool changes = false;
        // Three positions are tried because one of them may equal the reference value and change
        // nothing. One difference is enough, and the short circuit then spares the remaining
        // renders. The traces are compared exactly, so equal settings have to render equal
        // samples.
        for (const float n : {0.0f, 0.3f, 1.0f}) {
            ModifierRig rig;
            Component& c = Subject(rig);
            base(c);
            c.GetAudio()->FindParameterById(id)->SetNormalized(n);
            changes = changes || Render(rig) != heard;
        }
        EXPECT_TRUE(changes);
    }
}

INSTANTIATE_TEST_SUITE_P(Registered, ToolTypeTest, ::testing::ValuesIn(kTools), TypeCaseName());

} // namespace
} // namespace MV::TAV::COMP::Test
