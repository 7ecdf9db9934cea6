// Every modifier type, and the amp analyser that triggers them, through the same properties: created by type id
// with its catalogue identity, a published output that stays finite within -1..1 at its defaults and at random
// settings while the audio passes untouched, state that comes back identical from XML and from a chunk, and no
// stored parameter that acts on nothing.

#include "ModifierRig.h"
#include "tests/components/framework/support/StoredForms.h"
#include "tests/components/framework/support/TypeNames.h"

#include "components/modulators/modifiers/AmpFollower.h"
#include "components/modulators/modifiers/LFO.h"
#include "components/modulators/modifiers/MultiStepEnvelope.h"
#include "components/modulators/modifiers/StepSequencer.h"
#include "components/modulators/tools/AmpAnalyser.h"
#include "gp/storage/Stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace MV::TAV::COMP::Test {
namespace {

struct TypeCase {
    int typeId;
    std::u16string name;
    std::u16string category;
    std::u16string output; // the published Modulator's long and short name
    std::u16string outputId;
    bool powerSwitch;
};

void PrintTo(const TypeCase& c, std::ostream* out) {
    PrintTypeCase(c.name, c.typeId, out);
}

const TypeCase kTypes[] = {
    {kLFOType.typeId, u"LFO", u"Modifiers", u"LFO", u"l", true},
    {kMultiStepEnvelopeType.typeId, u"Envelope", u"Modifiers", u"Envelope", u"mse", true},
    {kStepSequencerType.typeId, u"Step Sequencer", u"Modifiers", u"Step Sequencer", u"S", true},
    {kStepSequencer2Type.typeId, u"Analog Sequencer", u"Modifiers", u"Analog Sequencer", u"S", true},
    {kAmpFollowerType.typeId, u"Input Level", u"Modifiers", u"Input Level", u"a", true},
    {kAmpAnalyserType.typeId, u"AmpAnalyser", u"Hidden", u"Input Trigger", u"IT", false},
};

// The depth knobs are stored but act on nothing, by design; the step buttons and the note-length radio group act
// on other parameters and have their own test.
bool ActsOnTheOutput(std::u16string_view id) {
    constexpr std::u16string_view kNot[] = {u"md1", u"md2", u"md3", u"md4", u"is", u"ds",
                                            u"4",   u"8",   u"16",  u"32",  u"Pwr"};
    return std::find(std::begin(kNot), std::end(kNot), id) == std::end(kNot);
}

// The rack's own analyser, or a new component of the type.
Component* Subject(ModifierRig& rig, int typeId) {
    if (Component* fixed = rig.Rack().GetComponentOfType(typeId); fixed != nullptr && fixed->IsFixed()) return fixed;
    return rig.Insert(typeId);
}

// A played phrase: one second of tone, half a second of silence, with the host playing at 360 beats per minute
// (16 steps at one step a beat in under three seconds).
std::vector<float> Render(ModifierRig& rig, const Component* c, int blocks = 1000) {
    rig.Play(0.0, 360.0f);
    std::vector<float> out;
    for (int n = 0; n < blocks; ++n) {
        rig.StepTone(n % 560 < 375 ? 0.5f : 0.0f);
        out.push_back(ModifierRig::Value(c));
    }
    return out;
}

bool WithinRange(const std::vector<float>& v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x) && x >= -1.0f && x <= 1.0f; });
}

class ModifierTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ModifierTypeTest, CreatedByTypeIdWithItsIdentity) {
    const TypeCase& t = GetParam();
    ModifierRig rig;
    EXPECT_EQ(*rig.Registry().GetTypeName(t.typeId), t.name);
    Component* c = Subject(rig, t.typeId);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->HasPowerSwitch(), t.powerSwitch);
    EXPECT_FALSE(c->IsStereoCapable());
    ASSERT_EQ(c->GetAudio()->GetModulators().size(), 1u);
    const Modulator& m = *c->GetAudio()->GetModulators().front();
    EXPECT_EQ(m.longName, t.output);
    EXPECT_EQ(m.shortId, t.outputId);
    EXPECT_EQ(m.owner, c);
    if (t.category == u"Modifiers") {
        // Four depth knobs close every modifier's list, stored, automatable, drawing no range.
        const auto& ps = c->GetAudio()->GetParameters();
        ASSERT_GE(ps.size(), 5u);
        for (int k = 0; k < 4; ++k) {
            const ParameterBase& p = *ps[ps.size() - 4 + static_cast<std::size_t>(k)];
            EXPECT_EQ(p.GetShortId(), u"md" + std::u16string(1, static_cast<char16_t>(u'1' + k)));
            EXPECT_FLOAT_EQ(p.GetValueFloat(), 0.5f);
            EXPECT_TRUE(p.HasFlag(ParameterFlag::kStored | ParameterFlag::kAutomatable));
            EXPECT_FALSE(p.HasFlag(ParameterFlag::kDrawsRange));
        }
        EXPECT_EQ(ps.front()->GetShortId(), u"Pwr");
    }
}

TEST_P(ModifierTypeTest, PublishesAFiniteOutputAndLeavesTheAudioAlone) {
    {
        ModifierRig rig;
        const Component* c = Subject(rig, GetParam().typeId);
        EXPECT_TRUE(WithinRange(Render(rig, c)));
        rig.Step(0.25f, -0.5f);
        EXPECT_EQ(rig.Output(0).back(), 0.25f);
        EXPECT_EQ(rig.Output(1).back(), -0.5f);
    }
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 8; ++trial) {
        ModifierRig rig;
        Component* c = Subject(rig, GetParam().typeId);
        for (const auto& p : c->GetAudio()->GetParameters())
            if (p->GetShortId() != u"Pwr") p->SetNormalized(trial < 2 ? static_cast<float>(trial) : unit(random));
        ASSERT_TRUE(WithinRange(Render(rig, c, 400))) << trial;
    }
}

TEST_P(ModifierTypeTest, EveryStoredParameterMovesTheOutput) {
    std::vector<std::u16string> ids;
    {
        ModifierRig rig;
        for (const auto& p : Subject(rig, GetParam().typeId)->GetAudio()->GetParameters())
            if (p->HasFlag(ParameterFlag::kStored) && ActsOnTheOutput(p->GetShortId())) ids.push_back(p->GetShortId());
    }
    // The parameter under test is set last, so that no other one undoes it.
    auto renderWith = [&](const std::vector<float>& base, const std::u16string& id, float v) {
        ModifierRig rig;
        Component* c = Subject(rig, GetParam().typeId);
        for (std::size_t k = 0; k < base.size(); ++k)
            if (ids[k] != id) c->GetAudio()->FindParameterById(ids[k])->SetNormalized(base[k]);
        c->GetAudio()->FindParameterById(id)->SetNormalized(v);
        return Render(rig, c);
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const std::u16string& id : ids) {
        SCOPED_TRACE(std::string(id.begin(), id.end()));
        bool heard = false;
        std::vector<float> base; // empty: the defaults
        for (int attempt = 0; attempt < 8 && !heard; ++attempt) {
            const std::vector<float> low = renderWith(base, id, 0.0f);
            heard = low != renderWith(base, id, 1.0f) || low != renderWith(base, id, 0.5f);
            base.clear();
            for (std::size_t k = 0; k < ids.size(); ++k)
                base.push_back(unit(random));
        }
        EXPECT_TRUE(heard);
    }
}

// Every parameter moved off its default, so that a round trip that dropped one shows.
void MoveEveryParameter(Component& c, float seed) {
    float v = seed;
    for (const auto& p : c.GetAudio()->GetParameters()) {
        v = v + 0.137f;
        if (v > 1.0f) v -= 1.0f;
        if (p->GetShortId() == u"Pwr" || p->GetShortId() == u"is" || p->GetShortId() == u"ds") continue;
        if (p->IsBool())
            p->SetValueBool(!p->GetValueBool());
        else
            p->SetNormalized(v);
    }
}

TEST_P(ModifierTypeTest, StateReadsBackIdenticalFromXmlAndFromAChunk) {
    ModifierRig rig;
    Component* a = Subject(rig, GetParam().typeId);
    MoveEveryParameter(*a, 0.05f);
    const std::string text = Xml(*a);
    const auto bytes = Chunk(*a);
    const std::vector<float> values = Values(*a);

    ModifierRig other;
    Component* b = Subject(other, GetParam().typeId);
    GP::XmlDocument doc;
    GP::MemoryStream in;
    in.GetMemoryStorage().OpenReadOnly(text.data(), text.size());
    ASSERT_TRUE(doc.Parse(in, static_cast<std::int64_t>(text.size())));
    GP::XmlNode root, element;
    ASSERT_TRUE(doc.GetRootElement(root));
    ASSERT_TRUE(GP::FindKeyedChild(root, u"component", element));
    b->ReadState(element);
    EXPECT_EQ(Values(*b), values);
    EXPECT_EQ(Xml(*b), text);

    ModifierRig third;
    Component* c = Subject(third, GetParam().typeId);
    GP::MemoryStream stream;
    stream.GetMemoryStorage().OpenReadOnly(bytes.data(), bytes.size());
    ASSERT_TRUE(c->ReadChunk(stream));
    EXPECT_EQ(Values(*c), values);
    EXPECT_EQ(Chunk(*c), bytes);
}

INSTANTIATE_TEST_SUITE_P(Registered, ModifierTypeTest, ::testing::ValuesIn(kTypes), TypeCaseName());

TEST(ModifierCatalogueTest, RegistersTheModifiersInTheirOrder) {
    ModifierRegistry registry;
    registry.Setup();
    std::vector<int> modifiers;
    for (const auto* d : registry.GetDescriptorList())
        if (d->category == u"Modifiers") modifiers.push_back(d->typeId);
    EXPECT_EQ(modifiers, (std::vector<int>{59000, 57000, 61000, 68000, 58000}));
}

} // namespace
} // namespace MV::TAV::COMP::Test
