// Every amplifier and cabinet type the registry knows goes through the same properties: created by type id with its
// table's defaults, finite audio at its defaults and at random settings, state that comes back identical from XML
// and from a chunk, and no stored parameter that leaves the sound unchanged.

#include "support/AmpRig.h"
#include "tests/components/framework/support/StoredForms.h"
#include "tests/components/framework/support/TypeNames.h"

#include "components/amps/cabinets/CabinetHead.h"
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
std::vector<float> Render(const std::vector<Component*>& list, int blocks, const std::function<void()>& midway = {}) {
    const std::size_t frames = static_cast<std::size_t>(blocks) * ListRenderer::kFrames;
    std::vector<float> left(frames), right(frames);
    for (std::size_t n = 0; n < frames; ++n) {
        const float t = static_cast<float>(n);
        const float envelope = 0.02f + 0.6f * std::fabs(std::sin(3.14159f * t / static_cast<float>(frames)));
        left[n] = envelope * (std::sin(0.031f * t) + 0.3f * std::sin(0.41f * t));
        right[n] = envelope * (std::sin(0.047f * t) + 0.3f * std::sin(0.29f * t));
    }
    ListRenderer renderer(list);
    if (!midway) return renderer.Run(left, right);
    // The write as the component starts, the first eight blocks, the write to the playing component, the rest.
    const std::size_t split = 8 * ListRenderer::kFrames;
    renderer.LoadImpulses();
    midway();
    std::vector<float> out = renderer.Run({left.begin(), left.begin() + split}, {right.begin(), right.begin() + split});
    midway();
    const std::vector<float> rest =
        renderer.Run({left.begin() + split, left.end()}, {right.begin() + split, right.end()});
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::function<void()> Bound(const std::function<void(Component&)>& f, Component& c) {
    if (!f) return {};
    return [&f, &c] { f(c); };
}

// A new component of the type, set up by `set` and rendered on its own; the cabinet head in a rack of its own,
// with the cabinet it brings. `midway`, if given, is done to the type's component as it starts and after eight
// blocks.
std::vector<float> RenderType(int typeId, const std::function<void(Component&)>& set, int blocks = 48,
                              const std::function<void(Component&)>& midway = {}, bool late = false) {
    AmpInstance instance;
    const float rate = instance.database.GetSampleRate();
    // Made before the host's rate is known, switched on, then prepared at it.
    auto prepareLate = [&](const std::vector<Component*>& list) {
        if (!late) return;
        for (Component* c : list) {
            c->SwitchOnAudio(false);
            c->GetAudio()->SetupData(rate, instance.database.GetBlockSize());
        }
    };
    if (late) instance.database.SetSampleRate(1.0f);
    if (typeId == Component::kCabinetHeadType) {
        Component* head = instance.Rack().InsertNewComponent(typeId, {}, false);
        instance.database.SetSampleRate(rate);
        set(*head);
        prepareLate(RackList(instance.Rack()));
        return Render(RackList(instance.Rack()), blocks, Bound(midway, *head));
    }
    std::unique_ptr<Component> c = instance.Make(typeId);
    instance.database.SetSampleRate(rate);
    set(*c);
    prepareLate({c.get()});
    return Render({c.get()}, blocks, Bound(midway, *c));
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

// A playing amplifier sounds as it did when each of its parameters is written with its own default, and when a
// saved sound of its defaults is loaded into it, bit for bit: a write that resets a state, or a load that skips one,
// shows here.
TEST_P(AmpTypeTest, DefaultsWrittenOrReloadedLeaveTheSoundAlone) {
    const int typeId = GetParam().typeId;
    const auto bytes = Chunk(*instance.Make(typeId));
    const std::string text = Xml(*instance.Make(typeId));
    // `late`: made before the host's rate is known and prepared at it once it plays, as a sound loaded into a
    // running rack is.
    auto render = [&](const std::function<void(Component&)>& midway, bool late = false) {
        return RenderType(
            typeId, [](Component&) {}, 200, midway, late);
    };
    const std::vector<float> fresh = render({});
    const std::pair<const char*, std::function<void(Component&)>> writes[] = {
        {"every value written again",
         [](Component& c) {
             for (const auto& p : c.GetAudio()->GetParameters())
                 if (Stored(*p)) p->Reapply();
         }},
        {"reloaded from a chunk", [&](Component& c) { ASSERT_TRUE(ReadChunk(c, bytes)); }},
        {"reloaded from XML", [&](Component& c) { ASSERT_TRUE(ReadXml(c, text)); }},
        {"prepared at its rate after switching on", {}},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        const std::vector<float> other = write ? render(write) : render({}, true);
        if (write || typeId != Component::kCabinetHeadType) {
            EXPECT_EQ(other, fresh);
            continue;
        }
        // The head's impulses, rendered for the rate it learns late, reach it through the worker's hand-over: the
        // sound is the same once that fade is done.
        const std::size_t settled = 40 * 2 * ListRenderer::kFrames;
        EXPECT_EQ(std::vector<float>(other.begin() + settled, other.end()),
                  std::vector<float>(fresh.begin() + settled, fresh.end()));
    }
}

// Writes to a playing amplifier never take it past full scale, nor 10 dB past what the settings it went through
// reach when each is held from the start (a glide passes settings in between): a write that leaves a ramp or a
// supply state out of range shows here.
TEST_P(AmpTypeTest, PeakNeverAboveFullScaleUnderRandomWrites) {
    constexpr int kSegment = 64;
    const int typeId = GetParam().typeId;
    std::mt19937 random(23);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // A tone at -24 dBFS, the peak of the whole list's output.
    auto peakOf = [](const std::vector<float>& out) {
        float peak = 0.0f;
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
        return peak;
    };
    std::vector<float> tone(kSegment * ListRenderer::kFrames);
    for (std::size_t n = 0; n < tone.size(); ++n)
        tone[n] = 0.063f * std::sin(0.0288f * static_cast<float>(n));
    for (int trial = 0; trial < 3; ++trial) {
        std::vector<std::vector<float>> visited;
        float peak = 0.0f;
        {
            AmpInstance own;
            std::unique_ptr<Component> c = own.Make(typeId);
            std::vector<ParameterBase*> stored;
            for (const auto& p : c->GetAudio()->GetParameters())
                if (Stored(*p)) stored.push_back(p.get());
            ListRenderer renderer({c.get()});
            for (int segment = 0; segment < 8; ++segment) {
                for (int k = 0; k < 3; ++k)
                    stored[random() % stored.size()]->SetNormalized(unit(random));
                visited.emplace_back();
                for (ParameterBase* p : stored)
                    visited.back().push_back(p->GetNormalized());
                peak = std::max(peak, peakOf(renderer.Run(tone, tone)));
            }
        }
        float held = 1.0f;
        for (const std::vector<float>& values : visited) {
            AmpInstance own;
            std::unique_ptr<Component> h = own.Make(typeId);
            std::size_t k = 0;
            for (const auto& p : h->GetAudio()->GetParameters())
                if (Stored(*p)) p->SetNormalized(values[k++]);
            ListRenderer renderer({h.get()});
            std::vector<float> out = renderer.Run(tone, tone);
            const std::vector<float> more = renderer.Run(tone, tone);
            out.insert(out.end(), more.begin(), more.end());
            held = std::max(held, 3.0f * peakOf(out));
        }
        EXPECT_LE(peak, held) << trial;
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

// Dropped into a rack with what it brings, removed, and brought back by undo: the rack reads as it did. Out of the
// rack the unit gives up its data, a cabinet only its slot; back in, it plays again.
TEST_P(AmpTypeTest, RemovedAndRestoredByUndo) {
    Component* c = instance.Rack().InsertNewComponent(GetParam().typeId, {}, false);
    ASSERT_NE(c, nullptr);
    MoveEveryParameter(*c, 0.2f);
    const std::string before = RackText(instance.Rack());
    const int count = instance.Rack().CountUserComponents();
    const DSP::EffectBase& data = c->GetAudio()->GetEmbeddedData();
    (void)instance.Rack().RemoveComponent(*c);
    EXPECT_LT(instance.Rack().CountUserComponents(), count);
    const bool cabinet = GetParam().typeId == kCabPanelType.typeId;
    EXPECT_EQ(data.GetLifecycle() == DSP::Lifecycle::None, !cabinet);
    ASSERT_TRUE(instance.database.GetUndoBuffer()->Undo());
    EXPECT_EQ(instance.Rack().CountUserComponents(), count);
    EXPECT_EQ(RackText(instance.Rack()), before);
    EXPECT_EQ(data.GetLifecycle(), DSP::Lifecycle::Prepared);
    const std::vector<float> out = Render(RackList(instance.Rack()), 16);
    EXPECT_TRUE(AllFinite(out));
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Registered, AmpTypeTest, ::testing::ValuesIn(RegisteredTypes()), TypeCaseName());

} // namespace
} // namespace MV::TAV::COMP::Test
