// The metronome: its clicks fall on the exact frame of each beat, free or following the host, in simple and
// compound signatures; a host tempo or meter of 0 changes nothing; its signature, sync and volume text.

#include "tests/components/modulators/modifiers/ModifierRig.h"

#include "components/modulators/tools/ClaveSounds.h"
#include "components/modulators/tools/Metronom.h"
#include "gp/storage/Stream.h"
#include "rack/database/Database.h"
#include "rack/databases/SoundDatabase.h"

#include "gp/text/Convert.h"
#include "media/stream/AudioFormatRegistry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace MV::TAV::COMP::Test {
namespace {

class MetronomTest : public ::testing::Test {
protected:
    static constexpr int kBlock = ModifierRig::kBlock;
    static constexpr int kRate = static_cast<int>(ModifierRig::kRate);

    void SetUp() override {
        metronome = rig.Rack().GetMetronome();
        ASSERT_NE(metronome, nullptr);
        metronome->SwitchOnAudio(false);
        P(u"Mu").SetValueBool(false);
        P(u"Vl").SetValueFloat(1.0f);
        for (auto& c : clickStore)
            c.assign(kBlock, 0.0f);
        click.buffers = {clickStore[0].data(), clickStore[1].data()};
    }
    ParameterBase& P(std::u16string_view id) { return *metronome->GetAudio()->FindParameterById(id); }
    MetronomAU& Unit() { return static_cast<MetronomAU&>(*metronome->GetAudio()); }
    MetronomAudioData& Data() { return Unit().GetData(); }

    // Runs `seconds` of blocks as the engine does, the host's record first; returns the click block's left channel.
    std::vector<float> Run(double seconds, DSP::TransportInfo* host) {
        std::vector<float> out;
        std::vector<float> io[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
        float* channels[2] = {io[0].data(), io[1].data()};
        const int blocks = static_cast<int>(seconds * kRate / kBlock);
        for (int b = 0; b < blocks; ++b) {
            const AudioThread::Scope audioThread;
            for (auto& c : clickStore)
                std::fill(c.begin(), c.end(), 0.0f);
            if (host != nullptr) Data().OnTimeInfo(host);
            Unit().RunControl();
            Unit().RunProcess(channels, 2, kBlock, click);
            out.insert(out.end(), clickStore[0].begin(), clickStore[0].end());
            if (host != nullptr && host->Playing())
                host->SetPosition(host->position + static_cast<double>(kBlock) / kRate * host->tempo / 60.0);
        }
        return out;
    }
    // Frames where a stroke starts: a sample after at least `quiet` silent ones.
    static std::vector<int> Onsets(const std::vector<float>& x, int quiet = 400) {
        std::vector<int> found;
        int silent = quiet;
        for (int n = 0; n < static_cast<int>(x.size()); ++n) {
            if (x[static_cast<std::size_t>(n)] != 0.0f && silent >= quiet) found.push_back(n);
            silent = x[static_cast<std::size_t>(n)] == 0.0f ? silent + 1 : 0;
        }
        return found;
    }
    // The stroke at frame `at` is the given clave at the "Volume" gain, to 16-bit precision.
    static void ExpectStroke(const std::vector<float>& x, int at, const ClaveRecipe& recipe) {
        const std::vector<float> stroke = RenderClave(recipe, kRate);
        const float gain = MetronomAudioData::VolumeGain(1.0f);
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR(x[static_cast<std::size_t>(at + i)], gain * stroke[static_cast<std::size_t>(i)],
                        gain * 1.5f / 32767.0f)
                << "frame " << at + i;
    }

    ModifierRig rig;
    Component* metronome = nullptr;
    std::vector<float> clickStore[2];
    AudioBufferSet click;
};

struct HostCase {
    float bpm;
    int numerator, denominator;
    int signature; // the list entry the host's meter selects
};

void PrintTo(const HostCase& c, std::ostream* out) {
    *out << c.bpm << " BPM in " << c.numerator << '/' << c.denominator;
}

class MetronomHostTest : public MetronomTest, public ::testing::WithParamInterface<HostCase> {};

TEST_P(MetronomHostTest, FollowingTheHostEachClickFallsOnTheFrameOfItsBeat) {
    const HostCase c = GetParam();
    P(u"Sn").SetValueBool(true);
    DSP::TransportInfo host;
    host.flags = DSP::TransportInfo::kPlaying | DSP::TransportInfo::kTempoValid | DSP::TransportInfo::kPositionValid |
                 DSP::TransportInfo::kMeterValid;
    host.tempo = c.bpm;
    host.numerator = c.numerator;
    host.denominator = c.denominator;
    host.SetPosition(0.0);
    const std::vector<float> x = Run(4.0, &host);
    ASSERT_EQ(Unit().CurrentSignatureIndex(), c.signature);
    const TimeSignature& s = kTimeSignatures[c.signature];
    const double frames = kRate * 60.0 / c.bpm / s.multiple;
    // The first click after a synced switch-on is held back; from the second on each sounding beat is heard.
    std::vector<int> expected;
    std::vector<bool> accented;
    for (int k = 1; k * frames < static_cast<double>(x.size()) - 100.0; ++k) {
        const int beat = k % s.numerator;
        if ((s.soundingMask & (1u << beat)) == 0) continue;
        expected.push_back(static_cast<int>(std::ceil(k * frames - 1e-6)));
        accented.push_back((s.accentMask & (1u << beat)) != 0);
    }
    ASSERT_EQ(Onsets(x), expected);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ExpectStroke(x, expected[i], accented[i] ? kHighClave : kLowClave);
}

INSTANTIATE_TEST_SUITE_P(SimpleAndCompound, MetronomHostTest,
                         ::testing::Values(HostCase{120.0f, 4, 4, 3}, HostCase{90.0f, 4, 4, 3},
                                           HostCase{120.0f, 6, 8, 22}, HostCase{90.0f, 6, 8, 22},
                                           HostCase{97.0f, 7, 4, 9}),
                         [](const auto& info) {
                             const HostCase& c = info.param;
                             return std::to_string(static_cast<int>(c.bpm)) + "Bpm" + std::to_string(c.numerator) +
                                    "Over" + std::to_string(c.denominator);
                         });

TEST_F(MetronomTest, FreeRunningItCountsItsOwnTempoFromBeatOne) {
    P(u"Sn").SetValueBool(false);
    P(u"Tmp").SetValueFloat(90.0f);
    Unit().SelectTimeSignature(6); // "5/4 (3+2)": beats 1 and 4 accented
    metronome->SwitchOffAudio(false);
    metronome->SwitchOnAudio(false);
    const std::vector<float> x = Run(4.0, nullptr);
    const int interval = kRate * 60 / 90;
    ASSERT_EQ(Data().Interval(), interval);
    const std::vector<int> onsets = Onsets(x);
    ASSERT_GE(onsets.size(), 5u);
    for (std::size_t k = 0; k < onsets.size(); ++k) {
        EXPECT_EQ(onsets[k], static_cast<int>(k) * interval);
        ExpectStroke(x, onsets[k], k % 5 == 0 || k % 5 == 3 ? kHighClave : kLowClave);
    }
}

// Muted across a beat, it keeps counting: unmuted, its next beats come where the clock has got to, one interval
// apart, not an interval late.
TEST_F(MetronomTest, MutedAcrossABeatItKeepsCounting) {
    P(u"Sn").SetValueBool(false);
    P(u"Tmp").SetValueFloat(90.0f);
    const auto seconds = [](int blocks) { return (blocks + 0.5) * kBlock / kRate; };
    const int interval = kRate * 60 / 90;
    metronome->SwitchOffAudio(false);
    metronome->SwitchOnAudio(false);
    P(u"Mu").SetValueBool(true);
    const std::vector<float> muted = Run(seconds(interval / kBlock + 2), nullptr);
    P(u"Mu").SetValueBool(false);
    const std::vector<float> after = Run(seconds(2 * interval / kBlock), nullptr);

    EXPECT_TRUE(std::all_of(muted.begin(), muted.end(), [](float v) { return v == 0.0f; }));
    std::vector<int> beats;
    for (int o : Onsets(after, interval / 2))
        if (o > interval / 2) beats.push_back(o + static_cast<int>(muted.size())); // past the stroke heard at once
    ASSERT_EQ(beats.size(), 2u);
    EXPECT_GT(beats[0], interval);
    EXPECT_LE(beats[0], 2 * interval);
    EXPECT_EQ(beats[1] - beats[0], interval);
}

// Muted for a while and unmuted, its beats stay on their grid, at whatever frame of a block the mute ended: free, on
// the grid it counts from switch-on; synced, on the host's beats.
struct MuteCase {
    bool synced;
    int mutedBlocks;
};

void PrintTo(const MuteCase& c, std::ostream* out) {
    *out << (c.synced ? "synced, " : "free, ") << c.mutedBlocks << " blocks muted";
}

class MetronomMuteTest : public MetronomTest, public ::testing::WithParamInterface<MuteCase> {};

TEST_P(MetronomMuteTest, UnmutedItsBeatsStayOnTheirGrid) {
    const MuteCase c = GetParam();
    P(u"Tmp").SetValueFloat(90.0f);
    P(u"Sn").SetValueBool(c.synced);
    metronome->SwitchOffAudio(false);
    metronome->SwitchOnAudio(false);
    DSP::TransportInfo host;
    host.flags = DSP::TransportInfo::kPlaying | DSP::TransportInfo::kTempoValid | DSP::TransportInfo::kPositionValid |
                 DSP::TransportInfo::kMeterValid;
    host.tempo = 90.0f;
    host.numerator = 4;
    host.denominator = 4;
    host.SetPosition(0.0);
    DSP::TransportInfo* record = c.synced ? &host : nullptr;
    const int interval = kRate * 60 / 90;
    std::vector<float> x = Run(1.5 * interval / kRate, record);
    P(u"Mu").SetValueBool(true);
    const std::vector<float> muted = Run((c.mutedBlocks + 0.5) * kBlock / kRate, record);
    x.insert(x.end(), muted.begin(), muted.end());
    const auto unmutedAt = static_cast<int>(x.size());
    P(u"Mu").SetValueBool(false);
    const std::vector<float> after = Run(3.0 * interval / kRate, record);
    x.insert(x.end(), after.begin(), after.end());
    int heard = 0;
    for (int o : Onsets(x, interval / 2)) {
        if (o <= unmutedAt) continue;
        EXPECT_EQ(o % interval, 0) << "stroke at frame " << o;
        ++heard;
    }
    EXPECT_GE(heard, 2);
}

INSTANTIATE_TEST_SUITE_P(FreeAndSynced, MetronomMuteTest,
                         ::testing::Values(MuteCase{false, 1}, MuteCase{false, 20}, MuteCase{true, 1},
                                           MuteCase{true, 20}),
                         [](const auto& info) {
                             return std::string(info.param.synced ? "Synced" : "Free") +
                                    std::to_string(info.param.mutedBlocks) + "BlocksMuted";
                         });

// A muted clock passes most of its blocks without its general step; each block of assorted lengths must leave it where
// the same clock sounding stands: on the same beat, with as many beats sounded, publishing the same position, through
// a tap series and a change of sounds. Unmuted, it then plays the same samples.
TEST(MetronomClock, MutedItCountsAsTheSameClockSounding) {
    ClickSounds sounds;
    const auto fill = [](ClickSounds::Sound& sound, int length, float level) {
        sound.left.assign(static_cast<std::size_t>(length), level);
        sound.right.assign(static_cast<std::size_t>(length), -level);
    };
    fill(sounds.click, 3000, 0.5f);
    fill(sounds.clack, 700, 0.25f);
    MetronomAudioData muted, sounding;
    for (MetronomAudioData* m : {&muted, &sounding}) {
        ASSERT_TRUE(m->Initialize());
        m->Prepare(48000.0f, 64);
        m->SetSounds(&sounds);
        m->setBPM(137.0f);
        m->SwitchOn(false);
    }
    muted.setMuted(true);
    sounding.setMuted(false);
    constexpr int kLongest = 1000;
    std::vector<float> store[4];
    for (auto& s : store)
        s.assign(kLongest, 0.0f);
    float* mutedClick[2] = {store[0].data(), store[1].data()};
    float* soundingClick[2] = {store[2].data(), store[3].data()};
    const int lengths[] = {1, 64, 37, 128, 1000, 3, 64, 64, 511, 2};
    const DSP::TransportInfo silentHost;
    // While one is muted it adds nothing, and only the clocks are compared; once both sound, their samples too.
    const auto run = [&](int blocks, bool bothSound) {
        for (int b = 0; b < blocks; ++b) {
            const int frames = lengths[b % static_cast<int>(std::size(lengths))];
            for (auto& s : store)
                std::fill(s.begin(), s.end(), 0.0f);
            (void)muted.Render(mutedClick, frames);
            (void)sounding.Render(soundingClick, frames);
            ASSERT_EQ(muted.CurrentBeat(), sounding.CurrentBeat()) << "block " << b;
            ASSERT_EQ(muted.LastSoundedBeats().count, sounding.LastSoundedBeats().count) << "block " << b;
            AUDIO::TransportClock::Reading m, s;
            ASSERT_TRUE(muted.ReadClock(silentHost, m));
            ASSERT_TRUE(sounding.ReadClock(silentHost, s));
            ASSERT_EQ(m.position, s.position) << "block " << b;
            if (!bothSound) continue;
            ASSERT_EQ(store[0], store[2]) << "block " << b;
            ASSERT_EQ(store[1], store[3]) << "block " << b;
        }
    };
    run(400, false);
    muted.onTap(true);
    sounding.onTap(true);
    run(300, false);
    fill(sounds.click, 1200, 0.5f);
    sounds.Replaced();
    run(300, false);
    // Unmuted a frame after a beat, it plays the rest of that beat's stroke.
    const std::uint32_t sounded = muted.LastSoundedBeats().count;
    ASSERT_GE(sounded, 8u);
    while (muted.LastSoundedBeats().count == sounded)
        run(1, false);
    muted.setMuted(false);
    run(200, true);
}

// As the rack's clock it publishes its tempo and its count in tempo beats, whatever the clicks per beat: at 120 BPM
// a second is two beats in 4/4 and in 6/8 alike. It stands in for the host while free, and while synced only as
// long as the host's record is empty.
TEST_F(MetronomTest, AsTheClockItCountsTempoBeatsAndStandsInForASilentHost) {
    P(u"Sn").SetValueBool(false);
    P(u"Tmp").SetValueFloat(120.0f);
    for (const int signature : {3, 22}) {
        SCOPED_TRACE(signature);
        Unit().SelectTimeSignature(signature);
        (void)Run(0.1, nullptr); // the settings reach the running clock with its next block
        DSP::TransportInfo before, after;
        ASSERT_TRUE(Data().FillClockTransport(DSP::TransportInfo{}, before));
        (void)Run(1.0, nullptr);
        ASSERT_TRUE(Data().FillClockTransport(DSP::TransportInfo{}, after));
        EXPECT_NEAR(after.position - before.position, 2.0, 1e-9);
        EXPECT_TRUE(after.Playing());
        EXPECT_FLOAT_EQ(after.tempo, 120.0f);
        EXPECT_EQ(after.numerator, kTimeSignatures[signature].numerator);
        EXPECT_EQ(after.denominator, kTimeSignatures[signature].denominator);
    }
    P(u"Sn").SetValueBool(true);
    (void)Run(0.1, nullptr);
    DSP::TransportInfo host, out;
    EXPECT_TRUE(Data().FillClockTransport(host, out));
    host.flags = DSP::TransportInfo::kTempoValid;
    EXPECT_FALSE(Data().FillClockTransport(host, out));
}

// In a chain, "Tempo" read from another thread is the clock's tempo after each control step: its own written
// tempo, the host's while synced, and the host's still after a write on the audio thread that the synced clock
// does not take.
TEST_F(MetronomTest, TempoReadFromAnotherThreadFollowsTheClockInAChain) {
    const auto shown = [&] { return P(u"Tmp").GetValueFloat(); };
    const auto actual = [&] {
        const AudioThread::Scope audioThread;
        return P(u"Tmp").GetValueFloat();
    };
    DSP::TransportInfo host;
    host.flags = DSP::TransportInfo::kPlaying | DSP::TransportInfo::kTempoValid;
    host.tempo = 90.0f;
    P(u"Sn").SetValueBool(false);
    Unit().OnChainAttached();
    P(u"Tmp").SetValueFloat(100.0f);
    (void)Run(0.1, nullptr);
    EXPECT_EQ(actual(), 100.0f);
    EXPECT_EQ(shown(), actual());
    P(u"Sn").SetValueBool(true);
    (void)Run(0.1, &host);
    EXPECT_EQ(actual(), 90.0f);
    EXPECT_EQ(shown(), actual());
    {
        const AudioThread::Scope audioThread;
        P(u"Tmp").SetValueFloat(150.0f);
    }
    (void)Run(0.1, &host);
    EXPECT_EQ(actual(), 90.0f);
    EXPECT_EQ(shown(), actual());
    Unit().ReleaseFromChain();
}

TEST_F(MetronomTest, AHostTempoOrMeterOfZeroKeepsTheLastGoodOnes) {
    P(u"Sn").SetValueBool(true);
    DSP::TransportInfo host;
    host.flags = DSP::TransportInfo::kPlaying;
    host.tempo = 100.0f;
    host.SetPosition(0.0);
    (void)Run(0.5, &host);
    const int interval = Data().Interval();
    EXPECT_EQ(interval, kRate * 60 / 100);
    for (const auto& [tempo, numerator, denominator] :
         {std::tuple{0.0f, 4, 4}, std::tuple{100.0f, 0, 4}, std::tuple{100.0f, 4, 0}, std::tuple{-5.0f, 0, 0}}) {
        host.tempo = tempo;
        host.numerator = numerator;
        host.denominator = denominator;
        const std::vector<float> x = Run(0.5, &host);
        EXPECT_EQ(Data().Interval(), interval);
        EXPECT_EQ(Data().Signature().numerator, 4);
        for (float v : x)
            ASSERT_TRUE(std::isfinite(v));
    }
    // A signature index past the list is refused rather than copied as zeros.
    Unit().SelectTimeSignature(kTimeSignatureCount);
    EXPECT_EQ(Data().Signature().numerator, 4);
}

TEST_F(MetronomTest, SyncAndCompoundSignaturesComeBackFromXmlAndChunk) {
    struct Case {
        int signature;
        bool sync;
    };
    for (const Case c : {Case{6, false}, Case{25, true}, Case{24, false}, Case{13, true}}) {
        SCOPED_TRACE(kTimeSignatures[c.signature].name.size());
        Unit().SelectTimeSignature(c.signature);
        P(u"Sn").SetValueBool(c.sync);

        GP::XmlDocument doc;
        ASSERT_TRUE(doc.Create("rack"));
        GP::XmlNode root;
        ASSERT_TRUE(doc.GetRootElement(root));
        metronome->WriteState(root);
        GP::MemoryStream out;
        ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
        metronome->WriteChunk(out);

        ModifierRig other;
        Component* copy = other.Rack().GetMetronome();
        auto& unit = static_cast<MetronomAU&>(*copy->GetAudio());
        GP::XmlNode element = root;
        ASSERT_TRUE(element.FirstChildElement());
        copy->ReadState(element);
        EXPECT_EQ(unit.CurrentSignatureIndex(), c.signature);
        EXPECT_EQ(unit.FindParameterById(u"Sn")->GetValueBool(), c.sync);

        unit.SelectTimeSignature(kDefaultSignature);
        unit.FindParameterById(u"Sn")->SetValueBool(!c.sync);
        GP::MemoryStream in;
        in.GetMemoryStorage().OpenReadOnly(out.GetMemoryStorage().GetBuffer(), out.GetMemoryStorage().GetPosition());
        ASSERT_TRUE(copy->ReadChunk(in));
        EXPECT_EQ(unit.CurrentSignatureIndex(), c.signature);
        EXPECT_EQ(unit.FindParameterById(u"Sn")->GetValueBool(), c.sync);
    }
}

TEST_F(MetronomTest, TempoAndSignatureTravelWithTheSoundUnlessTheMetronomeIsGlobal) {
    auto& front = static_cast<Metronom&>(*metronome);
    P(u"Sn").SetValueBool(false);
    P(u"Tmp").SetValueFloat(137.0f);
    Unit().SelectTimeSignature(9); // "7/4 (4+3)"
    GP::XmlDocument doc;
    ASSERT_TRUE(doc.Create("sound"));
    GP::XmlNode root;
    ASSERT_TRUE(doc.GetRootElement(root));
    front.WritePresetPartXml(root);
    GP::MemoryStream out;
    ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
    front.WritePresetPartChunk(out);

    for (const bool global : {false, true}) {
        SCOPED_TRACE(global);
        rig.Rack().GetDatabase()->GetSoundDatabase()->SetGlobalMetronome(global);
        P(u"Tmp").SetValueFloat(90.0f);
        Unit().SelectTimeSignature(kDefaultSignature);
        front.ReadPresetPartXml(root);
        EXPECT_FLOAT_EQ(P(u"Tmp").GetValueFloat(), global ? 90.0f : 137.0f);
        EXPECT_EQ(Unit().CurrentSignatureIndex(), global ? kDefaultSignature : 9);

        P(u"Tmp").SetValueFloat(90.0f);
        Unit().SelectTimeSignature(kDefaultSignature);
        GP::MemoryStream in;
        in.GetMemoryStorage().OpenReadOnly(out.GetMemoryStorage().GetBuffer(), out.GetMemoryStorage().GetPosition());
        front.ReadPresetPartChunk(in, 2);
        EXPECT_FLOAT_EQ(P(u"Tmp").GetValueFloat(), global ? 90.0f : 137.0f);
        EXPECT_EQ(Unit().CurrentSignatureIndex(), global ? kDefaultSignature : 9);
    }
}

TEST_F(MetronomTest, TempoAndVolumeTextsShowTheirOwnQuantities) {
    std::u16string text;
    MetronomTempoText(LinearValueConverter<float>(20.0f, 400.0f).ToNormalized(120.0f), text, nullptr);
    EXPECT_EQ(text, u"120.0 BPM");
    MetronomVolumeText(0.0f, text, nullptr);
    EXPECT_EQ(text, u"-Inf dB");
    MetronomVolumeText(0.5f, text, nullptr);
    EXPECT_EQ(text, u"-18.0dB");
    MetronomVolumeText(1.0f, text, nullptr);
    EXPECT_EQ(text, u" +6.0dB");
    // "Tempo" holds 20 .. 400 BPM.
    P(u"Sn").SetValueBool(false);
    P(u"Tmp").SetValueFloat(500.0f);
    EXPECT_FLOAT_EQ(P(u"Tmp").GetValueFloat(), 400.0f);
}

// A new metronome takes the strokes of its content folder where they are there and decode; the built-in ones
// stand in for a missing or broken file.
TEST(MetronomSounds, ANewMetronomeTakesTheContentFolderSoundsThatDecode) {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("metronome-" + std::to_string(getpid()));
    const std::filesystem::path folder = home / "Morvane" / "Tolvar" / "Metronome Content";
    std::filesystem::create_directories(folder);
    const std::vector<std::uint8_t> wave = ClaveWaveImage(ClaveSound::Low, static_cast<int>(ModifierRig::kRate));
    std::ofstream(folder / "hiclave.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));
    std::ofstream(folder / "lowclave.wav") << "not a sound";
    MEDIA::RegisterAudioFormats();
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string kept = before != nullptr ? before : "";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    {
        ModifierRig rig;
        const auto& unit = static_cast<const MetronomAU&>(*rig.Rack().GetMetronome()->GetAudio());
        EXPECT_EQ(GP::WStringToUtf8(unit.GetClickFile()), (folder / "hiclave.wav").string());
        EXPECT_TRUE(unit.GetClackFile().empty()); // the built-in stroke
    }
    if (before != nullptr)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(home);
}

} // namespace
} // namespace MV::TAV::COMP::Test
