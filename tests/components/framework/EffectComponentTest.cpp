// The drive pedals as complete component types: created by type id, parameters with their defaults from the
// table, state written and read back through XML and through a chunk, damaged state refused, parameter edits
// undone through the undo history, and the bypass and power paths.

#include "support/Rig.h"
#include "tests/components/framework/support/StoredForms.h"
#include "tests/components/framework/support/TypeNames.h"

#include "components/effects/delays/DelayMan.h"
#include "components/effects/delays/DualDelay.h"
#include "components/effects/delays/PsycheDelayic.h"
#include "components/effects/delays/SpaceTape.h"
#include "components/effects/delays/TQ6Delay.h"
#include "components/effects/distortion/Demon.h"
#include "components/effects/distortion/SansAmp.h"
#include "components/effects/distortion/Zaduzuzi.h"
#include "components/effects/dynamics/TubeCompressor.h"
#include "components/effects/eq/EQ_Param.h"
#include "components/effects/eq/EQ_Shelf.h"
#include "components/effects/filters/AutoFilter.h"
#include "components/effects/modulation/OrangePhaser.h"
#include "components/effects/modulation/PhaserBT.h"
#include "components/effects/modulation/Rotator.h"
#include "components/effects/pitch/Whammy.h"
#include "components/effects/reverbs/StudioReverb.h"
#include "components/framework/ParameterUndoRecord.h"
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
    std::u16string category;
};

void PrintTo(const TypeCase& c, std::ostream* out) {
    PrintTypeCase(c.name, c.typeId, out);
}

// Every type the registry knows goes through the same properties.
std::vector<TypeCase> RegisteredTypes() {
    TestRegistry registry;
    registry.Setup();
    std::vector<TypeCase> types;
    for (const auto* d : registry.GetDescriptorList())
        types.push_back({d->typeId, d->displayName, d->category});
    return types;
}

// Every parameter moved off its default, so that a round trip that dropped one shows.
void MoveEveryParameter(Component& c, float seed) {
    float v = seed;
    for (const auto& p : c.GetAudio()->GetParameters()) {
        v = v + 0.137f;
        if (v > 1.0f) v -= 1.0f;
        if (p->GetShortId() == u"Pwr") continue;
        if (p->IsBool())
            p->SetValueBool(!p->GetValueBool());
        else
            p->SetNormalized(v);
    }
}

// The parameters that start away from the usual defaults; their types' own tests say where.
bool HasOwnDefault(int typeId, std::u16string_view shortId) {
    static const std::pair<int, std::u16string_view> kOwn[] = {
        {kSansAmpType.typeId, u"CM"},    {kOrangePhaserType.typeId, u"n"}, {kOrangePhaserType.typeId, u"c"},
        {kPhaserBTType.typeId, u"Not"},  {kPhaserBTType.typeId, u"CS"},    {kRotatorType.typeId, u"CTn"},
        {kRotatorType.typeId, u"Wt"},    {kWhammyType.typeId, u"W"},       {kWhammyType.typeId, u"F"},
        {kAutoFilterType.typeId, u"UD"}, {kAutoFilterType.typeId, u"o"},   {kAutoFilterType.typeId, u"e"},
    };
    // Types whose defaults are their own throughout.
    constexpr int kTypes[] = {kTubeCompressorType.typeId, kEQ_ShelfType.typeId,      kEQ_ParamType.typeId,
                              kStudioReverbType.typeId,   kSpaceTapeType.typeId,     kDualDelayType.typeId,
                              kTQ6DelayType.typeId,       kPsycheDelayicType.typeId, kDelayManType.typeId};
    if (std::find(std::begin(kTypes), std::end(kTypes), typeId) != std::end(kTypes)) return true;
    return std::find(std::begin(kOwn), std::end(kOwn), std::pair{typeId, shortId}) != std::end(kOwn);
}

class EffectComponentTest : public ::testing::TestWithParam<TypeCase> {
protected:
    Instance instance;
};

TEST_P(EffectComponentTest, CreatedByTypeIdWithTheTableDefaults) {
    const TypeCase& t = GetParam();
    std::unique_ptr<Component> c = instance.Make(t.typeId);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetTypeId(), t.typeId);
    EXPECT_EQ(c->GetDatabase(), &instance.database);
    EXPECT_EQ(*instance.Registry().GetTypeName(t.typeId), t.name);
    EXPECT_EQ(c->GetViewMode(), ViewMode::Mid);
    const auto& params = c->GetAudio()->GetParameters();
    ASSERT_GE(params.size(), 2u);
    EXPECT_EQ(params[0]->GetShortId(), u"Pwr");
    EXPECT_TRUE(params[0]->GetValueBool());
    // A stereo-capable type has its "Stereo" switch second; a plain one has none and ignores a request for stereo.
    const bool stereo = params[1]->GetShortId() == u"CASSt";
    EXPECT_EQ(c->IsStereoCapable(), stereo);
    if (stereo) {
        EXPECT_EQ(params[1]->GetFlags(), ParameterFlag::kTwoState | ParameterFlag::kStored);
        EXPECT_FALSE(params[1]->GetValueBool());
    } else {
        EXPECT_EQ(c->GetAudio()->FindParameterById(u"CASSt"), nullptr);
        c->SetStereo(true);
        EXPECT_FALSE(c->IsStereoCapable());
    }
    for (std::size_t i = stereo ? 2 : 1; i < params.size(); ++i) {
        SCOPED_TRACE(std::string(params[i]->GetShortId().begin(), params[i]->GetShortId().end()));
        if (params[i]->GetLongName() == u"Lamp" || params[i]->GetLongName() == u"Meter") {
            EXPECT_FALSE(params[i]->HasFlag(ParameterFlag::kStored));
            EXPECT_FALSE(params[i]->HasFlag(ParameterFlag::kAutomatable));
            continue;
        }
        if (!params[i]->HasFlag(ParameterFlag::kStored)) continue; // buttons and gate lamps, told by their types
        EXPECT_TRUE(params[i]->HasFlag(ParameterFlag::kAutomatable));
        EXPECT_FLOAT_EQ(params[i]->GetValueFloat(), params[i]->GetDefaultFloat());
        // Switches and selectors start at their lowest position, knobs at the centre, unless the type says
        // otherwise; its own test tells where.
        if (!HasOwnDefault(t.typeId, params[i]->GetShortId())) {
            EXPECT_FLOAT_EQ(params[i]->GetNormalized(), params[i]->IsFloat() ? 0.5f : 0.0f);
        }
    }
}

// Runs one control step and one block of a unit in place over a stereo pair, as the engine does, with scratch
// buffers of its own.
class BlockRunner {
public:
    static constexpr int kFrames = 128;
    BlockRunner() {
        for (auto& s : scratchStore) {
            s.assign(kFrames, 0.0f);
            scratch.buffers.push_back(s.data());
        }
    }
    void Run(Component& c, float* left, float* right) {
        float* io[2] = {left, right};
        c.GetAudio()->RunControl();
        c.GetAudio()->RunProcess(io, 2, kFrames, scratch);
    }

private:
    std::vector<float> scratchStore[4];
    AudioBufferSet scratch;
};

// A running unit's output for a fixed stereo input: two sines, different in each channel, in phases of about a
// seventh of a second that are loud enough to drive every pedal and limiter, nearly silent (for gates, holds and
// releases), and in between. `midway`, if given, runs before the first block and again before block 8: the writes that
// reach a unit as it starts and as it plays.
std::vector<float> Render(Component& c, int blocks = 24, const std::function<void(Component&)>& midway = {}) {
    constexpr float kPhaseLevels[] = {0.9f, 0.001f, 0.4f, 0.05f};
    constexpr int kFrames = BlockRunner::kFrames;
    BlockRunner runner;
    std::vector<float> l(kFrames), r(kFrames), out;
    for (int b = 0; b < blocks; ++b) {
        for (int n = 0; n < kFrames; ++n) {
            const float t = static_cast<float>(b * kFrames + n);
            const float envelope = b < 8 ? 0.05f + 0.5f * static_cast<float>(b) / 8.0f : kPhaseLevels[(b / 48) % 4];
            l[n] = envelope * (std::sin(0.031f * t) + 0.3f * std::sin(0.41f * t));
            r[n] = envelope * (std::sin(0.047f * t) + 0.3f * std::sin(0.29f * t));
        }
        if ((b == 0 || b == 8) && midway) midway(c);
        runner.Run(c, l.data(), r.data());
        out.insert(out.end(), l.begin(), l.end());
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

bool AllFinite(const std::vector<float>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](float v) { return std::isfinite(v); });
}

TEST_P(EffectComponentTest, RendersFiniteAudioAtDefaultsAndAtRandomSettings) {
    {
        std::unique_ptr<Component> c = instance.Make(GetParam().typeId);
        c->SwitchOnAudio(false);
        EXPECT_TRUE(AllFinite(Render(*c)));
    }
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 12; ++trial) {
        std::unique_ptr<Component> c = instance.Make(GetParam().typeId);
        c->SwitchOnAudio(false);
        for (const auto& p : c->GetAudio()->GetParameters())
            if (p->HasFlag(ParameterFlag::kStored) && p->GetShortId() != u"Pwr")
                p->SetNormalized(trial < 2 ? static_cast<float>(trial) : unit(random));
        ASSERT_TRUE(AllFinite(Render(*c))) << trial;
    }
}

// Every stored parameter reaches the sound: from the defaults, or failing that from some other setting, moving it
// from one end to the other, or to its centre, changes the output.
TEST_P(EffectComponentTest, EveryStoredParameterChangesTheSound) {
    std::unique_ptr<Component> probe = instance.Make(GetParam().typeId);
    std::vector<std::u16string> ids;
    for (const auto& p : probe->GetAudio()->GetParameters())
        if (p->HasFlag(ParameterFlag::kStored) && p->GetShortId() != u"Pwr") ids.push_back(p->GetShortId());

    // The parameter under test is set first: a sync switch changes how the times set after it are read.
    auto renderWith = [&](const std::vector<float>& base, const std::u16string& id, float v) {
        std::unique_ptr<Component> c = instance.Make(GetParam().typeId);
        c->GetAudio()->FindParameterById(id)->SetNormalized(v);
        std::size_t k = 0;
        for (const auto& p : c->GetAudio()->GetParameters()) {
            if (!p->HasFlag(ParameterFlag::kStored) || p->GetShortId() == u"Pwr") continue;
            if (!base.empty() && p->GetShortId() != id) p->SetNormalized(base[k]);
            ++k;
        }
        c->SwitchOnAudio(false);
        // Long enough for the latest first echo: the longest pre-delay and delay together.
        return Render(*c, GetParam().category == u"Reverb & Delay" ? 1600 : 200);
    };
    // The tape motor's acceleration shapes only the glide to a new speed; the tape echo's own test hears it.
    const bool actsOnChangesOnly = GetParam().typeId == kSpaceTapeType.typeId;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const std::u16string& id : ids) {
        if (actsOnChangesOnly && id == u"a") continue;
        SCOPED_TRACE(std::string(id.begin(), id.end()));
        bool heard = false;
        std::vector<float> base; // empty: the defaults
        for (int attempt = 0; attempt < 6 && !heard; ++attempt) {
            // A rotation's two ends are the same turn: the centre differs from them.
            const std::vector<float> low = renderWith(base, id, 0.0f);
            heard = low != renderWith(base, id, 1.0f) || low != renderWith(base, id, 0.5f);
            base.clear();
            for (std::size_t k = 0; k < ids.size(); ++k)
                base.push_back(unit(random));
        }
        EXPECT_TRUE(heard);
    }
}

// A playing component sounds as it did when each of its parameters is written with its own default, and when a
// saved sound of its defaults is loaded into it, and a component made before the host's rate is known (as a sound
// loaded into a running rack is) sounds as one made at that rate, bit for bit: a write that resets a state or jumps
// a glide, or a set-up that keeps what was worked out for another rate, shows here.
TEST_P(EffectComponentTest, DefaultsWrittenOrReloadedLeaveTheSoundAlone) {
    const int typeId = GetParam().typeId;
    const int blocks = GetParam().category == u"Reverb & Delay" ? 800 : 300;
    auto render = [&](const std::function<void(Component&)>& midway, bool late = false) {
        const float rate = instance.database.GetSampleRate();
        if (late) instance.database.SetSampleRate(1.0f);
        std::unique_ptr<Component> c = instance.Make(typeId);
        instance.database.SetSampleRate(rate);
        c->SwitchOnAudio(false);
        if (late) c->GetAudio()->SetupData(rate, instance.database.GetBlockSize());
        return Render(*c, blocks, midway);
    };
    const std::vector<float> fresh = render({});
    const auto bytes = Chunk(*instance.Make(typeId));
    const std::string text = Xml(*instance.Make(typeId));
    const std::pair<const char*, std::function<void(Component&)>> writes[] = {
        {"every value written again",
         [](Component& c) {
             for (const auto& p : c.GetAudio()->GetParameters())
                 if (p->HasFlag(ParameterFlag::kStored) && p->GetShortId() != u"Pwr") p->Reapply();
         }},
        {"reloaded from a chunk", [&](Component& c) { ASSERT_TRUE(ReadChunk(c, bytes)); }},
        {"reloaded from XML", [&](Component& c) { ASSERT_TRUE(ReadXml(c, text)); }},
        {"prepared at its rate after switching on", {}},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        EXPECT_EQ(write ? render(write) : render({}, true), fresh);
    }
}

// The peak of a playing unit over `blocks` blocks of two tones at -24 dBFS; `before` runs ahead of each block.
float TonePeak(Component& c, int blocks, const std::function<void(int)>& before = {}) {
    constexpr int kFrames = BlockRunner::kFrames;
    BlockRunner runner;
    std::vector<float> l(kFrames), r(kFrames);
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b) {
        if (before) before(b);
        for (int n = 0; n < kFrames; ++n) {
            const float t = static_cast<float>(b * kFrames + n);
            l[n] = 0.063f * std::sin(0.0288f * t);
            r[n] = 0.063f * std::sin(0.163f * t);
        }
        runner.Run(c, l.data(), r.data());
        for (int n = 0; n < kFrames; ++n)
            peak = std::max({peak, std::fabs(l[n]), std::fabs(r[n])});
    }
    return peak;
}

std::vector<ParameterBase*> StoredOf(Component& c) {
    std::vector<ParameterBase*> stored;
    for (const auto& p : c.GetAudio()->GetParameters())
        if (p->HasFlag(ParameterFlag::kStored) && p->GetShortId() != u"Pwr") stored.push_back(p.get());
    return stored;
}

// Writes to a playing unit never take it past full scale, nor 10 dB past what the settings it went through reach
// when each is held from the start (a glide passes settings in between, and a detector lags a jump): a write that
// leaves a ramp, a phase or a filter state out of range shows here.
TEST_P(EffectComponentTest, PeakNeverAboveFullScaleUnderRandomWrites) {
    constexpr int kSegment = 64;
    std::mt19937 random(23);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 3; ++trial) {
        std::unique_ptr<Component> c = instance.Make(GetParam().typeId);
        c->SwitchOnAudio(false);
        const std::vector<ParameterBase*> stored = StoredOf(*c);
        std::vector<std::vector<float>> visited;
        const float peak = TonePeak(*c, 8 * kSegment, [&](int b) {
            if (b % kSegment != 0) return;
            for (int k = 0; k < 3 && !stored.empty(); ++k)
                stored[random() % stored.size()]->SetNormalized(unit(random));
            visited.emplace_back();
            for (ParameterBase* p : stored)
                visited.back().push_back(p->GetNormalized());
        });
        float held = 1.0f;
        for (const std::vector<float>& values : visited) {
            std::unique_ptr<Component> h = instance.Make(GetParam().typeId);
            const std::vector<ParameterBase*> own = StoredOf(*h);
            for (std::size_t k = 0; k < own.size(); ++k)
                own[k]->SetNormalized(values[k]);
            h->SwitchOnAudio(false);
            held = std::max(held, 3.0f * TonePeak(*h, 2 * kSegment));
        }
        EXPECT_LE(peak, held) << trial;
    }
}

TEST_P(EffectComponentTest, XmlStateReadsBackIdentical) {
    std::unique_ptr<Component> a = instance.Make(GetParam().typeId);
    MoveEveryParameter(*a, 0.05f);
    a->SetViewMode(ViewMode::Big);
    a->SetVisible(false);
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
    EXPECT_EQ(b->GetViewMode(), ViewMode::Big);
    EXPECT_FALSE(b->IsVisible());
    EXPECT_EQ(Xml(*b), text);
}

TEST_P(EffectComponentTest, ChunkStateReadsBackIdentical) {
    std::unique_ptr<Component> a = instance.Make(GetParam().typeId);
    MoveEveryParameter(*a, 0.3f);
    a->SetName(u"Crunch");
    a->SetViewMode(ViewMode::Small);
    const auto bytes = Chunk(*a);

    std::unique_ptr<Component> b = instance.Make(GetParam().typeId);
    ASSERT_TRUE(ReadChunk(*b, bytes));
    EXPECT_EQ(Values(*b), Values(*a));
    EXPECT_TRUE(b->GetUuid() == a->GetUuid());
    EXPECT_EQ(b->GetName(), u"Crunch");
    EXPECT_EQ(b->GetViewMode(), ViewMode::Small);
    EXPECT_EQ(Chunk(*b), bytes);
}

TEST_P(EffectComponentTest, DamagedChunksAreRefusedAndChangeNothing) {
    std::unique_ptr<Component> source = instance.Make(GetParam().typeId);
    MoveEveryParameter(*source, 0.6f);
    const auto bytes = Chunk(*source);
    std::unique_ptr<Component> target = instance.Make(GetParam().typeId);
    const std::vector<float> before = Values(*target);
    const DB::Uuid uuid = target->GetUuid();

    // Every cut short of the whole chunk is refused.
    for (std::size_t n = 0; n < bytes.size(); n += 3) {
        const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(ReadChunk(*target, cut)) << n;
        ASSERT_EQ(Values(*target), before) << n;
        ASSERT_TRUE(target->GetUuid() == uuid);
    }
    // Random damage may be refused or read; it never crashes and never leaves a value that is not a number.
    std::mt19937 random(7);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<unsigned char> damaged = bytes;
        for (int k = 0; k < 3; ++k)
            damaged[random() % damaged.size()] ^= static_cast<unsigned char>(1u << (random() % 8));
        const bool read = ReadChunk(*target, damaged);
        for (float v : Values(*target))
            ASSERT_TRUE(std::isfinite(v));
        if (!read) {
            ASSERT_EQ(Values(*target), before);
        } else {
            ASSERT_TRUE(ReadChunk(*target, Chunk(*instance.Make(GetParam().typeId))));
        }
    }
}

const ParameterBase& LastStored(const Component& c) {
    const auto& params = c.GetAudio()->GetParameters();
    auto it = std::find_if(params.rbegin(), params.rend(), [](const auto& p) {
        return p->HasFlag(ParameterFlag::kStored) && p->GetShortId() != u"Pwr";
    });
    return **it;
}

TEST_P(EffectComponentTest, DamagedXmlIsSkippedWithoutHarm) {
    std::unique_ptr<Component> c = instance.Make(GetParam().typeId);
    const std::vector<float> before = Values(*c);
    GP::XmlDocument doc;
    GP::XmlNode root;
    ASSERT_TRUE(doc.Create("component"));
    ASSERT_TRUE(doc.GetRootElement(root));
    GP::XmlNode gui, view, audio, params, p;
    ASSERT_TRUE(root.AppendElement(u"component-gui", nullptr, &gui) && gui.AppendElement(u"view", nullptr, &view));
    view.SetAttribute(u"view-mode", u"77");
    view.SetAttribute(u"stored-view-mode", u"-3");
    ASSERT_TRUE(root.AppendElement(u"component-audio", nullptr, &audio));
    ASSERT_TRUE(audio.AppendElement(u"parameters", nullptr, &params));
    params.SetAttribute(u"num-parameters", u"4000000000");
    for (const char16_t* value : {u"nan", u"inf", u"garbage"}) {
        ASSERT_TRUE(params.AppendElement(u"parameter", nullptr, &p));
        p.SetAttribute(u"id", LastStored(*c).GetShortId());
        p.SetAttribute(u"value", value);
        GP::XmlNode base;
        ASSERT_TRUE(p.AppendElement(u"base-parameters", nullptr, &base));
        base.SetAttribute(u"remote-min", u"nan");
        base.SetAttribute(u"remote-max", u"1");
    }
    root.SetAttribute(u"uuid", u"not base64!");
    const DB::Uuid uuid = c->GetUuid();
    c->ReadState(root);
    EXPECT_EQ(Values(*c), before);
    EXPECT_EQ(c->GetViewMode(), ViewMode::Mid);
    EXPECT_TRUE(c->GetUuid() == uuid);
    EXPECT_FLOAT_EQ(LastStored(*c).GetRemoteMin(), 0.0f);
}

TEST_P(EffectComponentTest, ResetToDefaultsLeavesPowerAlone) {
    std::unique_ptr<Component> c = instance.Make(GetParam().typeId);
    c->GetAudio()->FindParameterById(u"Pwr")->SetValueBool(false);
    MoveEveryParameter(*c, 0.4f);
    c->GetAudio()->ResetToDefaults();
    for (const auto& p : c->GetAudio()->GetParameters()) {
        p->Poll();
        if (p->GetShortId() == u"Pwr" || !p->HasFlag(ParameterFlag::kStored)) continue;
        EXPECT_FLOAT_EQ(p->GetValueFloat(), p->GetDefaultFloat());
    }
    EXPECT_FALSE(c->GetAudio()->FindParameterById(u"Pwr")->GetValueBool());
}

INSTANTIATE_TEST_SUITE_P(Registered, EffectComponentTest, ::testing::ValuesIn(RegisteredTypes()), TypeCaseName());

TEST(EffectUndoTest, ParameterEditsUndoMergeAndRedo) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kZaduzuziType.typeId);
    auto& drive = static_cast<FloatParameter&>(*c->GetAudio()->FindParameterByName(u"Drive"));
    auto& power = static_cast<BoolParameter&>(*c->GetAudio()->FindParameterByName(u"On/Off"));
    PM::UndoBuffer& undo = *instance.database.GetUndoBuffer();
    DB::ComponentsDatabase& subscriber = instance.Registry();

    auto submit = [&](std::unique_ptr<PM::UndoCommand> command) {
        ASSERT_TRUE(subscriber.PerformCommand(std::move(command), DB::AudioChange::Parameters));
    };
    auto record = std::make_unique<GUI::ParameterUndoRecord<float>>(drive, 0.7f);
    EXPECT_EQ(record->GetTypeId(), 17268);
    EXPECT_EQ(record->GetName(), u"Zaduzuzi Drive");
    submit(std::move(record));
    submit(std::make_unique<GUI::ParameterUndoRecord<float>>(drive, 0.9f));
    EXPECT_FLOAT_EQ(drive.GetValue(), 0.9f);
    EXPECT_EQ(undo.UndoStepCount(), 1); // the second edit merged into the first

    ASSERT_TRUE(undo.Undo());
    EXPECT_FLOAT_EQ(drive.GetValue(), 0.5f);
    ASSERT_TRUE(undo.Redo());
    EXPECT_FLOAT_EQ(drive.GetValue(), 0.9f);

    // The power switch: execute, undo, redo toggle it three times.
    submit(std::make_unique<GUI::ParameterUndoRecord<bool>>(power, false));
    EXPECT_FALSE(power.GetValue());
    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(power.GetValue());
    ASSERT_TRUE(undo.Redo());
    EXPECT_FALSE(power.GetValue());
    EXPECT_EQ(undo.UndoStepCount(), 2);
}

TEST(EffectPowerTest, AChunkSavedWhileBypassedLoadsSwitchedOn) {
    Instance instance;
    std::unique_ptr<Component> a = instance.Make(kZaduzuziType.typeId);
    a->SwitchOnAudio(false);
    ASSERT_TRUE(a->GetAudio()->GetEmbeddedData().IsOn());
    a->EnterBypass();
    EXPECT_TRUE(a->GetAudio()->GetEmbeddedData().IsOff());
    const auto bytes = Chunk(*a);
    a->LeaveBypass();
    EXPECT_TRUE(a->GetAudio()->GetEmbeddedData().IsOn());

    std::unique_ptr<Component> b = instance.Make(kZaduzuziType.typeId);
    ASSERT_TRUE(ReadChunk(*b, bytes));
    EXPECT_TRUE(b->GetAudio()->GetEmbeddedData().IsOn());

    // Switched off by the user, it stays off after the bypass and after a reload.
    a->GetAudio()->FindParameterById(u"Pwr")->SetValueBool(false);
    a->EnterBypass();
    a->LeaveBypass();
    EXPECT_FALSE(a->GetAudio()->GetEmbeddedData().IsOn());
    ASSERT_TRUE(ReadChunk(*b, Chunk(*a)));
    EXPECT_FALSE(b->GetAudio()->GetEmbeddedData().IsOn());
}

TEST(EffectPresetTest, PresetsApplyByFormatAndFailuresAreReported) {
    Instance instance;
    std::unique_ptr<Component> a = instance.Make(kDemonType.typeId);
    MoveEveryParameter(*a, 0.2f);
    ComponentPreset preset{u"Scooped", PresetFormat::Chunk, {}};
    for (unsigned char b : Chunk(*a))
        preset.data.push_back(static_cast<std::byte>(b));

    std::unique_ptr<Component> b = instance.Make(kDemonType.typeId);
    const DB::Uuid uuid = b->GetUuid();
    b->SetViewMode(ViewMode::Small);
    ASSERT_TRUE(b->ApplyPreset(preset));
    EXPECT_EQ(Values(*b), Values(*a));
    EXPECT_EQ(b->GetName(), u"Scooped");
    EXPECT_TRUE(b->GetUuid() == uuid); // a preset keeps the instance's identity and view
    EXPECT_EQ(b->GetViewMode(), ViewMode::Small);

    std::unique_ptr<Component> c = instance.Make(kDemonType.typeId);
    const std::vector<float> before = Values(*c);
    ComponentPreset broken = preset;
    broken.data.resize(broken.data.size() / 2);
    EXPECT_FALSE(c->ApplyPreset(broken));
    broken.format = PresetFormat::Xml;
    EXPECT_FALSE(c->ApplyPreset(broken));
    broken.format = static_cast<PresetFormat>(7);
    EXPECT_FALSE(c->ApplyPreset(broken));
    EXPECT_EQ(Values(*c), before);
    EXPECT_TRUE(c->GetName().empty());
}

// The stereo unit around the overdrive: mono runs the left object on the channel pair exactly as the bare effect
// runs it; stereo with equal channels gives equal outputs once the right object has faded in.
TEST(StereoUnitTest, MonoMatchesTheBareEffectAndStereoKeepsAMonoSourceCentred) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kZaduzuziType.typeId);
    c->SwitchOnAudio(false);
    c->GetAudio()->FindParameterById(u"Dr")->SetValueFloat(0.8f);
    DSP::Zaduzuzi reference;
    ASSERT_TRUE(reference.Initialize());
    reference.Prepare(instance.database.GetSampleRate(), instance.database.GetBlockSize());
    reference.SwitchOn(false);
    reference.setParamDrive(0.8f);

    constexpr int kFrames = 128;
    std::vector<float> scratchStore[4];
    AudioBufferSet scratch;
    for (auto& s : scratchStore) {
        s.assign(kFrames, 0.0f);
        scratch.buffers.push_back(s.data());
    }
    std::vector<float> l(kFrames), r(kFrames), rl(kFrames), rr(kFrames);
    float t = 0.0f;
    auto block = [&] {
        for (int n = 0; n < kFrames; ++n, t += 1.0f) {
            l[n] = rl[n] = 0.4f * std::sin(0.031f * t);
            r[n] = rr[n] = 0.3f * std::sin(0.047f * t);
        }
        float* io[2] = {l.data(), r.data()};
        c->GetAudio()->RunControl();
        c->GetAudio()->RunProcess(io, 2, kFrames, scratch);
    };
    for (int b = 0; b < 20; ++b) {
        block();
        const float* in[2] = {rl.data(), rr.data()};
        float* out[2] = {rl.data(), rr.data()};
        reference.ProcessControl();
        reference.Process(in, out, kFrames);
        ASSERT_EQ(l, rl) << b;
        ASSERT_EQ(r, rr) << b;
    }

    // Both objects from the same start: the right one is switched on with the left.
    std::unique_ptr<Component> s = instance.Make(kZaduzuziType.typeId);
    s->SetStereo(true);
    s->SwitchOnAudio(false);
    for (int b = 0; b < 20; ++b) {
        for (int n = 0; n < kFrames; ++n)
            l[n] = r[n] = 0.4f * std::sin(0.031f * static_cast<float>(b * kFrames + n));
        float* io[2] = {l.data(), r.data()};
        s->GetAudio()->RunControl();
        s->GetAudio()->RunProcess(io, 2, kFrames, scratch);
    }
    for (int n = 0; n < kFrames; ++n)
        ASSERT_NEAR(l[n], r[n], 1e-6f) << n;
}

// Whatever the scratch buffers held before a block (what earlier blocks left there) must not reach the output: mono,
// stereo, the right object fading out after a switch back to mono, and stereo again (which hears the state the
// fading object was left in). One unit runs on scratch filled with NaN before every block, the other on clean
// scratch; both see the same input and must agree to the bit.
TEST(StereoUnitTest, StaleScratchNeverReachesTheOutput) {
    Instance instance;
    constexpr int kFrames = 64;
    struct Side {
        std::unique_ptr<Component> unit;
        std::vector<float> store[4];
        AudioBufferSet scratch;
        std::vector<float> l = std::vector<float>(kFrames), r = std::vector<float>(kFrames);
    } sides[2];
    for (Side& side : sides) {
        side.unit = instance.Make(kZaduzuziType.typeId);
        side.unit->GetAudio()->FindParameterById(u"Dr")->SetValueFloat(0.7f);
        side.unit->SwitchOnAudio(false);
        for (auto& s : side.store) {
            s.assign(kFrames, 0.0f);
            side.scratch.buffers.push_back(s.data());
        }
    }
    int block = 0;
    auto run = [&](int blocks) {
        for (int b = 0; b < blocks; ++b, ++block) {
            for (std::size_t i = 0; i < 2; ++i) {
                Side& side = sides[i];
                for (auto& s : side.store)
                    std::fill(s.begin(), s.end(), i == 0 ? std::nanf("") : 0.0f);
                for (int n = 0; n < kFrames; ++n) {
                    const float t = static_cast<float>(block * kFrames + n);
                    side.l[n] = 0.4f * std::sin(0.031f * t);
                    side.r[n] = 0.3f * std::sin(0.047f * t);
                }
                float* io[2] = {side.l.data(), side.r.data()};
                side.unit->GetAudio()->RunControl();
                side.unit->GetAudio()->RunProcess(io, 2, kFrames, side.scratch);
            }
            ASSERT_EQ(sides[0].l, sides[1].l) << block;
            ASSERT_EQ(sides[0].r, sides[1].r) << block;
            ASSERT_TRUE(std::all_of(sides[0].r.begin(), sides[0].r.end(), [](float x) { return std::isfinite(x); }));
        }
    };
    auto stereo = [&](bool on) {
        for (Side& side : sides)
            side.unit->SetStereo(on);
    };
    run(4);
    stereo(true);
    run(30);
    stereo(false);
    run(6); // part of the right object's fade
    stereo(true);
    run(30);
    stereo(false);
    run(30);
}

TEST(DemonTest, ItsOwnFacts) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kDemonType.typeId);
    const ParameterBase& lamp = *c->GetAudio()->FindParameterById(u"L");
    EXPECT_TRUE(lamp.HasFlag(ParameterFlag::kTwoState));
    EXPECT_FALSE(lamp.HasFlag(ParameterFlag::kStored));
    EXPECT_TRUE(c->GetAudio()->FindParameterById(u"S")->IsBool());
    EXPECT_EQ(c->GetAudio()->FindParameterById(u"V")->GetVersionStamp(), 411161022);
    EXPECT_EQ(c->GetCurrentFormNumber(), 113);
    EXPECT_NE(c->GetCurrentView(), nullptr);
    EXPECT_EQ(c->GetCurrentView(), c->GetMidView());
}

} // namespace
} // namespace MV::TAV::COMP::Test
