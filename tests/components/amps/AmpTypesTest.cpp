// Every amplifier and cabinet type the registry knows goes through the same properties: created by type id with its
// table's defaults, finite audio at its defaults and at random settings, state that comes back identical from XML
// and from a chunk, and no stored parameter that leaves the sound unchanged.

#include "support/AmpRig.h"
#include "tests/components/framework/support/StoredForms.h"
#include "tests/components/framework/support/TypeNames.h"

#include "dsp/cabinets/CabinetSetups.h"
#include "gp/storage/Stream.h"
#include "gp/xml/XmlDocument.h"
#include "rack/undo/UndoBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace MV::TAV::COMP::Test {
namespace {

struct TypeCase {
    int typeId;
    std::u16string name;
};

void PrintTo(const TypeCase& c, std::ostream* out) {
    PrintTypeCase(c.name, c.typeId, out);
}

std::vector<TypeCase> RegisteredTypes() {
    AmpRegistry registry;
    registry.Setup();
    std::vector<TypeCase> types;
    for (const auto* d : registry.GetDescriptorList())
        if (d->category != u"Hidden") types.push_back({d->typeId, d->displayName});
    return types;
}

bool Stored(const ParameterBase& p) {
    return p.HasFlag(ParameterFlag::kStored) && p.GetShortId() != u"Pwr";
}

void MoveEveryParameter(Component& c, float seed) {
    float v = seed;
    for (const auto& p : c.GetAudio()->GetParameters()) {
        v = v + 0.137f;
        if (v > 1.0f) v -= 1.0f;
        if (!Stored(*p)) continue;
        if (p->IsBool())
            p->SetValueBool(!p->GetValueBool());
        else
            p->SetNormalized(v);
    }
}

// Two sines, different in each channel, swelling from quiet to loud and back: enough to drive every amplifier and
// to tell a stereo cabinet from a mono one.
std::vector<float> Render(const std::vector<Component*>& list, int blocks) {
    const std::size_t frames = static_cast<std::size_t>(blocks) * ListRenderer::kFrames;
    std::vector<float> left(frames), right(frames);
    for (std::size_t n = 0; n < frames; ++n) {
        const float t = static_cast<float>(n);
        const float envelope = 0.02f + 0.6f * std::fabs(std::sin(3.14159f * t / static_cast<float>(frames)));
        left[n] = envelope * (std::sin(0.031f * t) + 0.3f * std::sin(0.41f * t));
        right[n] = envelope * (std::sin(0.047f * t) + 0.3f * std::sin(0.29f * t));
    }
    return ListRenderer(list).Run(left, right);
}

// A new component of the type, set up by `set` and rendered on its own; the cabinet head in a rack of its own,
// with the cabinet it brings.
std::vector<float> RenderType(int typeId, const std::function<void(Component&)>& set, int blocks = 48) {
    AmpInstance instance;
    if (typeId == Component::kCabinetHeadType) {
        Component* head = instance.Rack().InsertNewComponent(typeId, {}, false);
        set(*head);
        return Render(RackList(instance.Rack()), blocks);
    }
    std::unique_ptr<Component> c = instance.Make(typeId);
    set(*c);
    return Render({c.get()}, blocks);
}

bool AllFinite(const std::vector<float>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](float v) { return std::isfinite(v); });
}

// The control room's mixer has eight channels, but no set-up has that many microphones: a channel beyond the largest
// set-up's count has nothing to mix.
bool BeyondEverySetup(int typeId, const std::u16string& id) {
    if (typeId != Component::kControlRoomType || id.size() != 2 || id[1] < u'1' || id[1] > u'8') return false;
    if (id[0] != u'F' && id[0] != u'P' && id[0] != u'M' && id[0] != u'S') return false;
    int most = 0;
    for (const auto& setup : DSP::Cabinets::kCabinetSetups)
        most = std::max(most, setup.microphoneCount);
    return id[1] - u'0' > most;
}

class AmpTypeTest : public ::testing::TestWithParam<TypeCase> {
protected:
    AmpInstance instance;
};

TEST_P(AmpTypeTest, CreatedByTypeIdWithItsTableDefaults) {
    const TypeCase& t = GetParam();
    std::unique_ptr<Component> c = instance.Make(t.typeId);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetTypeId(), t.typeId);
    EXPECT_EQ(*instance.Registry().GetTypeName(t.typeId), t.name);
    EXPECT_TRUE(c->HasPowerSwitch());
    // The cabinet head mixes to stereo by itself and has no stereo switch.
    EXPECT_EQ(c->IsStereoCapable(), t.typeId != Component::kCabinetHeadType);
    const auto& params = c->GetAudio()->GetParameters();
    ASSERT_GE(params.size(), 2u);
    EXPECT_EQ(params[0]->GetShortId(), u"Pwr");
    for (const auto& p : params) {
        SCOPED_TRACE(std::string(p->GetShortId().begin(), p->GetShortId().end()));
        if (!Stored(*p)) continue;
        // The stereo switch of the amplifiers is the framework's, which the host does not automate.
        EXPECT_EQ(p->HasFlag(ParameterFlag::kAutomatable), p->GetShortId() != u"CASSt");
        EXPECT_FLOAT_EQ(p->GetValueFloat(), p->GetDefaultFloat());
        // Names and ids are unique within the type: they are the keys of stored state and of automation.
        for (const auto& q : params)
            if (q != p) {
                EXPECT_NE(q->GetShortId(), p->GetShortId());
                EXPECT_NE(q->GetLongName(), p->GetLongName());
            }
    }
}

TEST_P(AmpTypeTest, RendersFiniteAudioAtDefaultsAndAtRandomSettings) {
    const int typeId = GetParam().typeId;
    EXPECT_TRUE(AllFinite(RenderType(typeId, [](Component&) {})));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 8; ++trial) {
        const auto set = [&](Component& c) {
            for (const auto& p : c.GetAudio()->GetParameters())
                if (Stored(*p)) p->SetNormalized(trial < 2 ? static_cast<float>(trial) : unit(random));
        };
        ASSERT_TRUE(AllFinite(RenderType(typeId, set))) << trial;
    }
}

// From the defaults, or failing that from some random setting, one of three positions of each stored parameter
// sounds different from the others.
TEST_P(AmpTypeTest, EveryStoredParameterChangesTheSound) {
    const int typeId = GetParam().typeId;
    std::unique_ptr<Component> probe = instance.Make(typeId);
    std::vector<std::u16string> ids;
    for (const auto& p : probe->GetAudio()->GetParameters())
        if (Stored(*p) && !BeyondEverySetup(typeId, p->GetShortId())) ids.push_back(p->GetShortId());

    auto renderWith = [&](const std::vector<float>& base, const std::u16string& id, float v) {
        return RenderType(
            typeId,
            [&](Component& c) {
                std::size_t k = 0;
                for (const auto& p : c.GetAudio()->GetParameters()) {
                    if (!Stored(*p)) continue;
                    if (!base.empty()) p->SetNormalized(base[k]);
                    ++k;
                }
                c.GetAudio()->FindParameterById(id)->SetNormalized(v);
            },
            100);
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const std::u16string& id : ids) {
        SCOPED_TRACE(std::string(id.begin(), id.end()));
        bool heard = false;
        std::vector<float> base;
        for (int attempt = 0; attempt < 24 && !heard; ++attempt) {
            const std::vector<float> low = renderWith(base, id, 0.0f);
            heard = low != renderWith(base, id, 1.0f) || low != renderWith(base, id, 0.3f);
            base.clear();
            for (std::size_t k = 0; k < ids.size(); ++k)
                base.push_back(unit(random));
        }
        EXPECT_TRUE(heard);
    }
}

TEST_P(AmpTypeTest, XmlStateReadsBackIdentical) {
    std::unique_ptr<Component> a = instance.Make(GetParam().typeId);
    MoveEveryParameter(*a, 0.05f);
    a->SetViewMode(ViewMode::Small);
    const std::string text = Xml(*a);

    GP::XmlDocument doc;
    GP::MemoryStream in;
    in.GetMemoryStorage().OpenReadOnly(text.data(), text.size());
    ASSERT_TRUE(doc.Parse(in, static_cast<std::int64_t>(text.size())));
    GP::XmlNode root, element;
    ASSERT_TRUE(doc.GetRootElement(root));
    ASSERT_TRUE(GP::FindKeyedChild(root, u"component", element));
    std::unique_ptr<Component> b = instance.Registry().CreateComponentFromXml(element);
    ASSERT_TRUE(b);
    instance.Configure(*b);
    b->ReadState(element);
    EXPECT_EQ(Values(*b), Values(*a));
    EXPECT_TRUE(b->GetUuid() == a->GetUuid());
    EXPECT_EQ(b->GetViewMode(), ViewMode::Small);
    EXPECT_EQ(Xml(*b), text);
}

TEST_P(AmpTypeTest, ChunkStateReadsBackIdentical) {
    std::unique_ptr<Component> a = instance.Make(GetParam().typeId);
    MoveEveryParameter(*a, 0.3f);
    a->SetName(u"Crunch");
    const auto bytes = Chunk(*a);

    std::unique_ptr<Component> b = instance.Make(GetParam().typeId);
    GP::MemoryStream stream;
    stream.GetMemoryStorage().OpenReadOnly(bytes.data(), bytes.size());
    ASSERT_TRUE(b->ReadChunk(stream));
    EXPECT_EQ(Values(*b), Values(*a));
    EXPECT_EQ(b->GetName(), u"Crunch");
    EXPECT_EQ(Chunk(*b), bytes);
}

std::string RackText(DB::Rack& rack) {
    GP::XmlDocument doc;
    GP::XmlNode root;
    EXPECT_TRUE(doc.Create("state") && doc.GetRootElement(root));
    rack.Save(root);
    GP::MemoryStream stream;
    EXPECT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096));
    EXPECT_TRUE(doc.Write(stream, false));
    return std::string(reinterpret_cast<const char*>(stream.GetMemoryStorage().GetBuffer()),
                       static_cast<std::size_t>(stream.GetMemoryStorage().Tell()));
}

// Dropped into a rack with what it brings, removed, and brought back by undo: the rack reads as it did.
TEST_P(AmpTypeTest, RemovedAndRestoredByUndo) {
    Component* c = instance.Rack().InsertNewComponent(GetParam().typeId, {}, false);
    ASSERT_NE(c, nullptr);
    MoveEveryParameter(*c, 0.2f);
    const std::string before = RackText(instance.Rack());
    const int count = instance.Rack().CountUserComponents();
    (void)instance.Rack().RemoveComponent(*c);
    EXPECT_LT(instance.Rack().CountUserComponents(), count);
    ASSERT_TRUE(instance.database.GetUndoBuffer()->Undo());
    EXPECT_EQ(instance.Rack().CountUserComponents(), count);
    EXPECT_EQ(RackText(instance.Rack()), before);
}

INSTANTIATE_TEST_SUITE_P(Registered, AmpTypeTest, ::testing::ValuesIn(RegisteredTypes()), TypeCaseName());

} // namespace
} // namespace MV::TAV::COMP::Test
