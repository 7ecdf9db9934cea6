// Splits, crossovers, containers and the track mixer in a running rack: what each lane carries, how the mixers
// sum the lanes by their law, the crossover's bands against the filter's mathematics, nested groups and
// containers, and the mixer's tracks and volumes. The lanes hold fixed-gain components, so that every expected
// value follows from the mix law alone.

#include "components/framework/ComponentType.h"
#include "components/modulators/tools/Container.h"
#include "components/modulators/tools/SplitParts.h"
#include "components/modulators/tools/Tools.h"
#include "components/modulators/tools/TrackMixer.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/system/Version.h"
#include "rack/undo/UndoBuffer.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <thread>

using namespace MV;
using namespace MV::TAV::COMP;
using TAV::AUDIO::DatabaseRackModel;

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 64;

// Multiplies by its "Gain" knob, 0..1.
class GainData final : public MV::DSP::PlainEffect {
public:
    void setGain(float g) { gain = g; }
    int Process(const float* const* in, float* const* out, int frames) {
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < frames; ++n)
                out[c][n] = in[c][n] * gain;
        return 0;
    }
    void ProcessControl() {}

private:
    float gain = 1.0f;
};

inline constexpr ParameterRow<GainData> kGainRows[] = {knob(u"Gain", u"G", &GainData::setGain).Default(1.0f)};
inline constexpr ComponentTypeRow kGainType{.typeId = 1000, .displayName = u"Gain", .category = u"Vol"};
class GainComponent final : public TypedComponent<kGainType, EffectAudio<GainData, kGainRows>> {};

class Registry final : public TAV::DB::ComponentsDatabase {
public:
    void RegisterComponentTypes() override {
        RegisterDescriptor(MakeDescriptor<GainComponent>());
        RegisterTools(*this);
        RegisterSplitParts(*this);
        RegisterCrossOverParts(*this);
        RegisterGlobalFx(*this);
    }
};

// A rack of the tools and gains only: no stages, so the chain's output is the lanes' mix itself.
struct Player {
    TAV::AUDIO::TolvarAudioClassTV instrument;
    DatabaseRackModel* model;

    Player() {
        auto m = std::make_unique<DatabaseRackModel>(std::make_unique<Registry>());
        model = m.get();
        instrument.SetRackModel(std::move(m));
        EXPECT_TRUE(instrument.Initialize(nullptr, {2, 2}));
        instrument.SetSampleRate(kRate);
    }
    TAV::DB::Rack& rack() { return model->GetRack(); }
    Component* Insert(int type) { return model->InsertComponent(type); }
    // A gain in front of the reference (a lane ends at the part that follows it).
    Component* GainBefore(Component* reference, float gain) {
        Component* c = rack().InsertComponent(model->GetRegistry().CreateComponent(kGainType.typeId), true, reference,
                                              false, true);
        SetValue(c, u"G", gain);
        return c;
    }
    static void SetValue(Component* c, std::u16string_view id, float v) {
        c->GetAudio()->FindParameterById(id)->SetValueFloat(v);
    }
    // Left and right in, the last frames of left and right out, after the ramps have settled.
    struct Out {
        std::vector<float> left, right;
    };
    Out Play(const std::vector<float>& left, const std::vector<float>& right) {
        instrument.RebuildChain();
        EXPECT_TRUE(instrument.WaitUntilSettled(5000));
        instrument.Activate();
        Out out{std::vector<float>(left.size()), std::vector<float>(left.size())};
        DSP::TransportInfo transport;
        for (std::size_t at = 0; at < left.size(); at += kBlock) {
            const int n = static_cast<int>(std::min<std::size_t>(kBlock, left.size() - at));
            const float* in[2] = {left.data() + at, right.data() + at};
            float* outs[2] = {out.left.data() + at, out.right.data() + at};
            instrument.Render(in, outs, n, {}, transport);
        }
        return out;
    }
};

std::vector<float> Tone(double hz, std::size_t frames, double amplitude = 0.5) {
    std::vector<float> v(frames);
    for (std::size_t n = 0; n < frames; ++n)
        v[n] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(n) / kRate));
    return v;
}

// Frames after the 20 ms ramps and the chain's 10 ms fade.
constexpr std::size_t kSettled = 4800;
constexpr std::size_t kFrames = 9600;

// The low band of the state-variable filter b += f (x - b - l), l += f b at e^{jw}:
// H(z) = f^2 / ((1 - z^-1)(1 - (1 - f) z^-1) + f^2 z^-1).
std::complex<double> LowBand(double f, double hz) {
    const std::complex<double> zi = std::polar(1.0, -2.0 * std::numbers::pi * hz / kRate);
    return f * f / ((1.0 - zi) * (1.0 - (1.0 - f) * zi) + f * f * zi);
}

double PeakRatio(const std::vector<float>& out, const std::vector<float>& in) {
    double o = 0.0, i = 0.0;
    for (std::size_t n = kSettled; n < out.size(); ++n) {
        o = std::max(o, std::fabs(static_cast<double>(out[n])));
        i = std::max(i, std::fabs(static_cast<double>(in[n])));
    }
    return o / i;
}

// The largest difference from expected * in over the settled frames.
double Deviation(const std::vector<float>& out, const std::vector<float>& in, double expected) {
    double d = 0.0;
    for (std::size_t n = kSettled; n < out.size(); ++n)
        d = std::max(d, std::fabs(out[n] - expected * in[n]));
    return d;
}

class SplitRouting : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | 1)); }
    void TearDown() override { GP::ExitXmlLibrary(); }
};

// The split mix law: lane A left (1 - x)(1 - pan A) k, right (1 - x) pan A k; lane B left x (1 - pan B) s k,
// right x pan B s k, with k = 2 and s = -1 for an inverted lane B.
TEST_F(SplitRouting, ASplitSendsBothLanesTheInputAndTheMixerSumsThemByItsLaw) {
    struct Case {
        float crossfade, panA, panB;
        bool invert;
    };
    const Case cases[] = {{0.5f, 0.5f, 0.5f, false}, {0.0f, 0.5f, 0.5f, false}, {1.0f, 0.5f, 0.5f, false},
                          {0.5f, 0.0f, 1.0f, false}, {0.25f, 0.5f, 0.5f, true}, {0.5f, 0.8f, 0.3f, false}};
    constexpr float kLaneA = 0.5f, kLaneB = 0.25f;
    for (const Case& k : cases) {
        Player p;
        Component* head = p.Insert(kSplitAType.typeId);
        ASSERT_NE(head, nullptr);
        Component* b = head->next;
        Component* mix = b->next;
        p.GainBefore(b, kLaneA);
        p.GainBefore(mix, kLaneB);
        Player::SetValue(mix, u"XFade", k.crossfade);
        Player::SetValue(mix, u"PanA", k.panA);
        Player::SetValue(mix, u"PanB", k.panB);
        mix->GetAudio()->FindParameterById(u"iP")->SetValueBool(k.invert);
        const auto left = Tone(200.0, kFrames), right = Tone(300.0, kFrames, 0.3);
        const auto out = p.Play(left, right);
        const double s = k.invert ? -1.0 : 1.0;
        const double aL = (1 - k.crossfade) * (1 - k.panA) * 2, aR = (1 - k.crossfade) * k.panA * 2;
        const double bL = k.crossfade * (1 - k.panB) * s * 2, bR = k.crossfade * k.panB * s * 2;
        SCOPED_TRACE(testing::Message() << "crossfade " << k.crossfade << " pans " << k.panA << "/" << k.panB);
        EXPECT_LT(Deviation(out.left, left, aL * kLaneA + bL * kLaneB), 1e-5);
        EXPECT_LT(Deviation(out.right, right, aR * kLaneA + bR * kLaneB), 1e-5);
    }
}

TEST_F(SplitRouting, DualMonoSendsTheLeftChannelDownLaneAAndTheRightDownLaneB) {
    Player p;
    Component* head = p.Insert(kSplitAType.typeId);
    Component* mix = head->next->next;
    p.GainBefore(head->next, 0.5f);        // lane A
    Player::SetValue(mix, u"XFade", 0.0f); // lane A only: lane A's left and right at 2 x 0.5 and 2 x 0.5
    mix->GetAudio()->FindParameterById(u"DM")->SetValueBool(true);
    const auto left = Tone(200.0, kFrames), right = Tone(300.0, kFrames, 0.3);
    auto out = p.Play(left, right);
    EXPECT_LT(Deviation(out.left, left, 0.5), 1e-5);
    EXPECT_LT(Deviation(out.right, left, 0.5), 1e-5); // lane A carries the left input on both sides

    Player::SetValue(mix, u"XFade", 1.0f); // lane B only
    out = p.Play(left, right);
    EXPECT_LT(Deviation(out.left, right, 1.0), 1e-5);
    EXPECT_LT(Deviation(out.right, right, 1.0), 1e-5);
}

TEST_F(SplitRouting, ACrossoverDividesAtItsFrequencyAndItsBandsAddUpToTheInput) {
    // The knob for 500 Hz: note 69 + 12 log2(500 / 440) on the knob's law 79.726295 x + 39.4868.
    const double corner = 500.0;
    const double kCoefficient = 6.283 * corner / kRate;
    const float knob = static_cast<float>((69.0 + 12.0 * std::log2(corner / 440.0) - 39.4868) / 79.726295);
    {
        // Empty lanes at centred controls give the input back; an inverted high band gives low - high.
        Player p;
        Component* head = p.Insert(kCrossOverAType.typeId);
        Component* mix = head->next->next;
        Player::SetValue(mix, u"f", knob);
        // Low enough that low - high, which peaks at twice the input, stays within the rack's full scale.
        const auto in = Tone(corner, kFrames, 0.2);
        auto out = p.Play(in, in);
        EXPECT_LT(Deviation(out.left, in, 1.0), 1e-5);
        mix->GetAudio()->FindParameterById(u"iP")->SetValueBool(true);
        out = p.Play(in, in);
        // low - high = 2 low - x.
        EXPECT_NEAR(PeakRatio(out.left, in), std::abs(2.0 * LowBand(kCoefficient, corner) - 1.0), 0.01);
    }
    // The low band alone (lane B silenced, lane A at crossfade 0.5 and gain 4 x 0.25): near a second-order low-pass
    // with Q = 1, whose gain is 0 dB at the corner and falls 12 dB an octave above it.
    for (const double r : {0.125, 1.0, 2.0, 8.0}) {
        Player p;
        Component* head = p.Insert(kCrossOverAType.typeId);
        Component* mix = head->next->next;
        Player::SetValue(mix, u"f", knob);
        p.GainBefore(mix, 0.0f);
        const auto in = Tone(corner * r, kFrames);
        const auto out = p.Play(in, in);
        SCOPED_TRACE(testing::Message() << "at " << r << " x the corner");
        EXPECT_NEAR(20.0 * std::log10(PeakRatio(out.left, in)),
                    20.0 * std::log10(std::abs(LowBand(kCoefficient, corner * r))), 0.1);
        const double analog = 1.0 / std::sqrt((1 - r * r) * (1 - r * r) + r * r);
        EXPECT_NEAR(20.0 * std::log10(PeakRatio(out.left, in)), 20.0 * std::log10(analog), 1.0);
    }
}

TEST_F(SplitRouting, AGroupNestedInALaneRunsInsideItAndTheHeadsAreNumbered) {
    Player p;
    auto* outer = static_cast<SplitBaseA*>(p.Insert(kSplitAType.typeId));
    Component* outerB = outer->next;
    Component* outerMix = outerB->next;
    // Lane A of the outer group holds a second split: its lanes at 0.5 and 0.25, mixed to 0.375.
    auto* inner = static_cast<SplitBaseA*>(
        p.rack().InsertComponent(p.model->GetRegistry().CreateComponent(kSplitAType.typeId), true, outerB, false));
    ASSERT_EQ(inner->next->next->next, outerB);
    p.GainBefore(inner->GetPartner(), 0.5f);
    p.GainBefore(inner->GetMixPartner(), 0.25f);
    p.GainBefore(outerMix, 0.1f);
    const auto in = Tone(250.0, kFrames);
    const auto out = p.Play(in, in);
    EXPECT_LT(Deviation(out.left, in, 0.5 * 0.375 + 0.5 * 0.1), 1e-5);
    EXPECT_EQ(outer->GetNestingDepth(), 1);
    EXPECT_EQ(outer->GetOrdinal(), 1);
    EXPECT_EQ(inner->GetNestingDepth(), 2);
    EXPECT_EQ(inner->GetOrdinal(), 2);
    // The outer parts find the outer head past the nested group; the inner ones the inner head.
    EXPECT_EQ(SplitBaseA::FindMatchingPartner(outerB), outer);
    EXPECT_EQ(SplitBaseA::FindMatchingPartner(outerMix), outer);
    EXPECT_EQ(SplitBaseA::FindMatchingPartner(inner->GetPartner()), inner);
    EXPECT_EQ(SplitBaseA::FindMatchingPartner(inner->GetMixPartner()), inner);
}

TEST_F(SplitRouting, AContainerRunsItsChainInOrderAndOnlyWhileItIsOn) {
    Player p;
    auto* box = static_cast<Combinator*>(p.Insert(kContainerType.typeId));
    Component* first = box->InsertContained(p.model->GetRegistry().CreateComponent(kGainType.typeId), nullptr);
    Player::SetValue(first, u"G", 0.5f);
    // A container inside the container, with a split inside that: lane A at 0.2, lane B at 1.
    auto* nested =
        static_cast<Combinator*>(box->InsertContained(p.model->GetRegistry().CreateComponent(90000), nullptr));
    Component* head = nested->InsertContained(p.model->GetRegistry().CreateComponent(kSplitAType.typeId), nullptr);
    ASSERT_NE(head, nullptr);
    Component* b = nested->InsertContained(std::unique_ptr<Component>(head->GetDependent(0)), nullptr);
    nested->InsertContained(std::unique_ptr<Component>(head->GetDependent(1)), nullptr);
    Player::SetValue(nested->InsertContained(p.model->GetRegistry().CreateComponent(kGainType.typeId), b), u"G", 0.2f);
    EXPECT_TRUE(p.rack().ContainsComponent(*b));

    const auto in = Tone(250.0, kFrames);
    auto out = p.Play(in, in);
    EXPECT_LT(Deviation(out.left, in, 0.5 * (0.5 * 0.2 + 0.5 * 1.0)), 1e-5);
    box->GetAudio()->FindParameterByName(u"On/Off")->SetValueBool(false);
    out = p.Play(in, in);
    EXPECT_LT(Deviation(out.left, in, 1.0), 1e-6);
}

TEST_F(SplitRouting, TheTrackMixerSumsItsTracksByTheirVolumes) {
    Player p;
    auto* mixer = static_cast<TrackMixer*>(p.Insert(kTrackMixerType.typeId));
    ASSERT_EQ(mixer->GetTrackCount(), 4);
    const auto in = Tone(250.0, kFrames, 0.2); // four tracks summed stay within the rack's full scale
    auto out = p.Play(in, in);
    EXPECT_LT(Deviation(out.left, in, 4.0), 1e-5); // track 0 and three copies, unnormalised

    Component* g = mixer->GetTrackContainer(1)->InsertContained(p.model->GetRegistry().CreateComponent(1000), nullptr);
    Player::SetValue(g, u"G", 0.5f);
    mixer->SetTrackGain(0, 0.25f);
    mixer->SetTrackGain(2, 0.0f);
    out = p.Play(in, in);
    EXPECT_LT(Deviation(out.left, in, 0.25 + 0.5 + 0.0 + 1.0), 1e-5);
    EXPECT_LT(Deviation(out.right, in, 0.25 + 0.5 + 0.0 + 1.0), 1e-5);
}

} // namespace

namespace {

// Groups, containers and their contents edited while the engine plays: the audio thread allocates nothing, the
// output stays finite, and undoing the rack's edits leaves the rack empty.
TEST_F(SplitRouting, GroupsAndContainersEditedWhilePlayingNeverAllocateOnTheAudioThreadThreads) {
    Player p;
    TAV::DB::Rack& rack = p.rack();
    p.instrument.RebuildChain();
    ASSERT_TRUE(p.instrument.WaitUntilSettled(5000));
    p.instrument.Activate();
    const auto tone = Tone(220.0, 48000);
    std::atomic<bool> done{false};
    std::atomic<std::size_t> allocations{0};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        std::vector<float> left(kBlock), right(kBlock);
        DSP::TransportInfo transport;
        std::size_t at = 0;
        while (!done.load()) {
            const float* in[2] = {tone.data() + at, tone.data() + at};
            float* outs[2] = {left.data(), right.data()};
            const TEST::AllocationGuard guard;
            p.instrument.Render(in, outs, kBlock, {}, transport);
            allocations += guard.Count();
            for (int n = 0; n < kBlock; ++n)
                if (!std::isfinite(left[static_cast<std::size_t>(n)])) finite = false;
            at = (at + kBlock) % (tone.size() - kBlock);
        }
    });
    std::mt19937 random(11);
    constexpr int kTypes[] = {kSplitAType.typeId, kCrossOverAType.typeId, kContainerType.typeId, kTrackMixerType.typeId,
                              kGainType.typeId};
    for (int edit = 0; edit < PM::UndoBuffer::kMaxSteps / 3; ++edit) { // at most three steps each
        Component* c = p.Insert(kTypes[random() % std::size(kTypes)]);
        if (auto* box = dynamic_cast<ComponentContainer*>(c)) {
            box->InsertContained(p.model->GetRegistry().CreateComponent(kGainType.typeId), nullptr);
            if (random() % 2 == 0) box->ClearContainer();
        } else if (auto* mixer = dynamic_cast<TrackMixer*>(c)) {
            mixer->GetTrackContainer(static_cast<int>(random() % 4))
                ->InsertContained(p.model->GetRegistry().CreateComponent(kGainType.typeId), nullptr);
            mixer->SetTrackGain(0, 0.5f);
        } else if (auto* head = dynamic_cast<SplitBaseA*>(c)) {
            (void)rack.InsertComponent(p.model->GetRegistry().CreateComponent(kGainType.typeId), true,
                                       head->GetPartner(), false);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    PM::UndoBuffer& undo = *p.model->GetDatabase().GetUndoBuffer();
    while (undo.CanUndo())
        ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(p.instrument.WaitUntilSettled(5000));
    done = true;
    audio.join();
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_TRUE(finite.load());
    EXPECT_EQ(rack.CountUserComponents(), 0);
    p.model->RunPendingWork();
}

} // namespace
