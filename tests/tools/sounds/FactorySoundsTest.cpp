// Every factory sound of the table, built as the generator builds it, saved as a sound document, loaded into a new
// instrument and played with the generated guitar phrase. Each must stay clear of the output's limit, sit within
// 6 dB of the others, be heard at all, carry no mains hum, and sound plainly different from every other sound. The
// test prints every sound's figures and the preset volume that would put it at the middle of the others (or as near
// as its peaks allow, 1.5 dB clear of the limit the test sets them), so that the table can be tuned again when a
// component's level moves.

#include "../../support/RunningLibraries.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "gp/storage/MemoryStorage.h"
#include "gp/storage/Stream.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/OfflineRender.h"
#include "presets/sound/PresetFormatVSD.h"
#include "rack/databases/RealTimeControlDB.h"
#include "tools/sounds/SoundBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace MV::TOOLS {
namespace {

constexpr double kRate = 48000.0;
const std::string kTable = std::string(TOLVAR_SOURCE_DIR) + "/resources/sounds/factory.sounds";

// The limiter of the output stage holds the signal just below 0 dBFS; a sound that comes within 1 dB of it is
// being limited on its loudest notes, which is heard as clipping.
constexpr double kHighestPeakDb = -1.0;
// The printed volumes that centre a sound keep its peaks this far down.
constexpr double kCentringPeakDb = kHighestPeakDb - 1.5;
// The window of loudness: every sound within 6 dB of every other, and none so quiet it reads as silence.
constexpr double kLoudnessSpreadDb = 6.0;
constexpr double kSilentDb = -45.0;
// Mains hum, measured after the phrase has died away: the supply's ripple (100 and 120 Hz) and its neighbours
// (the 50 and 60 Hz fundamentals, and 150/180 and 200/240 Hz). -70 dBFS sits more than 50 dB below the level at which
// every sound plays (about -20 dBFS): under a quiet guitar's own noise, so not heard between the notes.
constexpr double kHumDb = -70.0;
constexpr double kMainsProducts[] = {50.0, 100.0, 150.0, 200.0, 60.0, 120.0, 180.0, 240.0};
// Two sounds are plainly different when their band levels (the spectrum's shape, loudness taken out), their tails,
// their width and the motion of their level differ by this much, as the root mean square over those figures in dB.
// For scale: a tenth of a turn of an amplifier's treble or gain moves one sound by 0.1 to 0.4 dB, another cabinet
// under the same amplifier by under 1 dB, a small room reverb added by nearly 3 dB.
constexpr double kLeastDistanceDb = 1.0;
// Silence after the phrase: the first part hears the tails, the last part the hum.
constexpr double kTailSeconds = 4.0;
constexpr double kHumWindowSeconds = 1.5;

double Db(double v) {
    return 20.0 * std::log10(std::max(v, 1e-9));
}

// A band-pass of a third of an octave, in double precision.
class ThirdOctave {
public:
    explicit ThirdOctave(double centre) {
        const double w = 2.0 * std::numbers::pi * centre / kRate;
        const double q = 4.318;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        a1 = -2.0 * std::cos(w) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double Energy(const std::vector<double>& x, std::size_t from, std::size_t to) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, sum = 0;
        for (std::size_t n = from; n < to; ++n) {
            const double y = b0 * (x[n] - x2) - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x[n];
            y2 = y1;
            y1 = y;
            sum += y * y;
        }
        return sum / static_cast<double>(to - from);
    }

private:
    double b0 = 0, a1 = 0, a2 = 0;
};

// The level in dBFS of a steady sine at the frequency, through a Hann window over the samples.
double ToneDb(const std::vector<double>& x, std::size_t from, std::size_t to, double hz) {
    double re = 0, im = 0, windowSum = 0;
    const double length = static_cast<double>(to - from);
    for (std::size_t n = from; n < to; ++n) {
        const double t = static_cast<double>(n - from);
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * t / length);
        const double phase = 2.0 * std::numbers::pi * hz * t / kRate;
        re += w * x[n] * std::cos(phase);
        im += w * x[n] * std::sin(phase);
        windowSum += w;
    }
    return Db(2.0 * std::hypot(re, im) / windowSum);
}

struct Figures {
    std::string name;
    float volumeDb = 0;
    double rmsDb = 0, peakDb = 0, humDb = 0, humHz = 0;
    std::vector<double> shape; // band levels less their mean, then the tails and the width
};

Figures Measure(const FactorySound& sound, const std::vector<std::vector<float>>& out, std::size_t phraseLength) {
    Figures f;
    f.name = sound.name;
    f.volumeDb = sound.volumeDb;
    const std::size_t length = out[0].size();
    std::vector<double> mid(length), side(length);
    double peak = 0, sum = 0;
    for (std::size_t n = 0; n < length; ++n) {
        const double l = out[0][n], r = out[1][n];
        peak = std::max({peak, std::fabs(l), std::fabs(r)});
        if (n < phraseLength) sum += l * l + r * r;
        mid[n] = 0.5 * (l + r);
        side[n] = 0.5 * (l - r);
    }
    f.peakDb = Db(peak);
    const double rms = std::sqrt(sum / (2.0 * static_cast<double>(phraseLength)));
    f.rmsDb = Db(rms);

    f.humDb = -1000;
    const std::size_t humFrom = length - static_cast<std::size_t>(kHumWindowSeconds * kRate);
    for (double hz : kMainsProducts)
        for (const auto& channel : {mid, side})
            if (const double db = ToneDb(channel, humFrom, length, hz); db > f.humDb) {
                f.humDb = db;
                f.humHz = hz;
            }

    std::vector<double> bands;
    for (double centre = 63.0; centre < 10000.0; centre *= std::pow(2.0, 1.0 / 3.0))
        bands.push_back(10.0 * std::log10(std::max(ThirdOctave(centre).Energy(mid, 0, phraseLength), 1e-18)));
    double mean = 0;
    for (double b : bands)
        mean += b;
    mean /= static_cast<double>(bands.size());
    for (double b : bands)
        f.shape.push_back(b - mean);
    // What follows the phrase (the reverb's and the delay's tails) and the width, as levels against the phrase's.
    const auto rmsOf = [](const std::vector<double>& x, std::size_t from, std::size_t to) {
        double s = 0;
        for (std::size_t n = from; n < to; ++n)
            s += x[n] * x[n];
        return std::sqrt(s / static_cast<double>(to - from));
    };
    const std::size_t half = static_cast<std::size_t>(0.5 * kRate);
    const double floorDb = -60.0;
    f.shape.push_back(std::max(floorDb, Db(rmsOf(mid, phraseLength, phraseLength + half)) - f.rmsDb));
    f.shape.push_back(std::max(floorDb, Db(rmsOf(mid, phraseLength + half, phraseLength + 4 * half)) - f.rmsDb));
    f.shape.push_back(std::max(floorDb, Db(rmsOf(side, 0, phraseLength)) - Db(rmsOf(mid, 0, phraseLength))));
    // How the level moves while the phrase plays: a clean amplifier keeps the picking's dynamics, a driven one
    // flattens them, a tremolo or a gate chops them. Levels of 20 ms frames in dB.
    const std::size_t frame = static_cast<std::size_t>(0.02 * kRate);
    std::vector<double> frames;
    for (std::size_t at = 0; at + frame <= phraseLength; at += frame)
        frames.push_back(std::max(floorDb, Db(rmsOf(mid, at, at + frame)) - f.rmsDb));
    double steps = 0;
    for (std::size_t i = 1; i < frames.size(); ++i)
        steps += std::fabs(frames[i] - frames[i - 1]);
    f.shape.push_back(steps / static_cast<double>(frames.size() - 1));
    std::sort(frames.begin(), frames.end());
    f.shape.push_back(frames[frames.size() * 95 / 100] - frames[frames.size() / 2]);
    f.shape.push_back(f.peakDb - f.rmsDb);
    return f;
}

double Distance(const Figures& a, const Figures& b) {
    double s = 0;
    for (std::size_t i = 0; i < a.shape.size(); ++i)
        s += (a.shape[i] - b.shape[i]) * (a.shape[i] - b.shape[i]);
    return std::sqrt(s / static_cast<double>(a.shape.size()));
}

// The sound as a file holds it: built, written as a sound document into memory, read back.
bool SaveAndLoad(const FactorySound& sound, const SoundOrder& order, PM::PRS::PresetFormatVSD& loaded,
                 std::string& error) {
    SoundInstrument instrument(kRate);
    if (!instrument.ready || !BuildSound(instrument.audio, *instrument.rack, sound, order, kTable, error)) return false;
    PM::PRS::PresetFormatVSD document;
    if (!MakeSoundDocument(instrument.audio, sound, document)) return false;
    constexpr std::size_t kInitialBytes = 16384;
    GP::MemoryStorage storage;
    if (!storage.OpenGrowable(GP::StorageMode::Write, kInitialBytes, kInitialBytes)) return false;
    GP::Stream stream(&storage);
    if (document.WriteToStream(stream, 0) != SND::SoundResult::Ok) return false;
    const auto* bytes = reinterpret_cast<const std::byte*>(storage.GetBuffer());
    const std::vector<std::byte> file(bytes, bytes + static_cast<std::size_t>(storage.Tell()));
    GP::MemoryStorage reading;
    reading.OpenReadOnly(file.data(), file.size());
    GP::Stream in(&reading);
    return loaded.ReadFromStream(in) == SND::SoundResult::Ok && !loaded.presetTree.document.IsEmpty();
}

TEST(FactorySounds, TheTableHoldsSixtySoundsTaggedSoThatEveryFirstLevelHoldsSeveral) {
    std::vector<FactorySound> sounds;
    std::string error;
    ASSERT_TRUE(ReadSoundTable(kTable, sounds, error)) << error;
    EXPECT_GE(sounds.size(), 60u);
    std::map<std::string, int> firstLevels;
    for (const FactorySound& s : sounds) {
        std::set<std::string> own;
        for (const auto& path : s.tags)
            own.insert(path[0]);
        for (const std::string& level : own)
            ++firstLevels[level];
    }
    for (const auto& [level, count] : firstLevels)
        EXPECT_GE(count, 3) << "the first-level tag " << level << " holds " << count;
}

TEST(FactorySounds, TheTableRefusesAMistakeWithItsLine) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"author A\n", "t:1: \"author\" before the first \"sound\""},
        {"sound A\nauthor B\ntags x / y / z\n", "t:1: \"A\" has no components"},
        {"sound A\nauthor B\nrack Demon\n", "t:1: \"A\" has no tags"},
        {"sound A\nauthor B\ntags x / y\n", "t:3: tags are three levels"},
        {"sound A\nauthor B\ntags x/y/z\nrack Demon\nsound A\n", "t:5: a second sound called \"A\""},
        {"sound A/B\n", "t:1: a sound's name is a file name"},
        {"sound A\nvolume 30 dB\n", "t:2: the volume is a number of dB from -20 to +20"},
        {"sound A\nrack Demon | Gain\n", "t:2: a setting is written"},
        {"sound A\nmod LFO -> Demon/Gain = 0\n", "t:2: a connection's amount lies from -1 to 1"},
        {"sound A\nmod LFO -> Gain = 0.5\n", "t:2: a connection is written"},
        {"sound A\nbogus x\n", "t:2: unknown field \"bogus\""},
    };
    for (const Case& c : cases) {
        std::vector<FactorySound> sounds;
        std::string error;
        EXPECT_FALSE(ParseSoundTable(c.text, "t", sounds, error)) << c.text;
        EXPECT_EQ(error.rfind(c.says, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST(FactorySounds, ARecordTheRackRefusesNamesItsLine) {
    const TEST::RunningLibraries libraries;
    ASSERT_TRUE(libraries.started);
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"rack Demonn", "t:4: S: no component type is called \"Demonn\""},
        {"rack Demon | Gian=0.5", "t:4: S: Demon has no parameter \"Gian\""},
        {"rack Demon | Scoop=maybe", "t:4: S: Demon/Scoop: \"maybe\" is no position"},
        {"rack Demon | Gain=1.5", "t:4: S: Demon/Gain: \"1.5\" is no position"},
        {"in Demon", "t:4: S: \"in\" needs a Container"},
        {"rack Demon\nmod LFO -> Demon/Gain = 0.5", "t:5: S: the sound has no \"LFO\""},
        {"rack LFO\nmod LFO:3 -> Demon/Gain = 0.5", "t:5: S: LFO has no output 3"},
    };
    for (const Case& c : cases) {
        std::vector<FactorySound> sounds;
        std::string error;
        ASSERT_TRUE(ParseSoundTable(std::string("sound S\nauthor A\ntags a / b / c\n") + c.text, "t", sounds, error))
            << error;
        SoundInstrument instrument(kRate);
        ASSERT_TRUE(instrument.ready);
        EXPECT_FALSE(BuildSound(instrument.audio, *instrument.rack, sounds[0], {}, "t", error)) << c.text;
        EXPECT_EQ(error.rfind(c.says, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST(FactorySounds, ARecordBuildsItsChainWithItsSettingsAndItsPlaceInTheLibrary) {
    const TEST::RunningLibraries libraries;
    ASSERT_TRUE(libraries.started);
    std::vector<FactorySound> sounds;
    std::string error;
    ASSERT_TRUE(ParseSoundTable("sound Two Lanes\nauthor Us\ncomment Both ways\ntags Effects / Parallel / Split\n"
                                "tags Effects / Parallel / Both\nvolume -4 dB\nrack Split\nrack Demon | Gain=0.7\n"
                                "rack Split B\nrack Lead 800 | High Gain=on\nrack Matched Cabinet | Cabinet=2x12 JAZZ\n"
                                "rack Split Mix\nrack Jump\nrack Container\nin Tremolo | Intensity=0.25\nrack LFO\n"
                                "mod LFO -> Tremolo/Intensity = 0.5\n",
                                "t", sounds, error))
        << error;
    PM::PRS::PresetFormatVSD loaded;
    ASSERT_TRUE(SaveAndLoad(sounds[0], OrderSounds(sounds)[0], loaded, error)) << error;
    EXPECT_EQ(loaded.soundInfo.name, u"Two Lanes");
    EXPECT_EQ(loaded.soundInfo.author, u"Us");
    EXPECT_EQ(loaded.soundInfo.comment, u"Both ways");
    EXPECT_EQ(loaded.soundInfo.userSet.at(u"Split"), TagPathText({"Effects", "Parallel", "Split"}));
    // Its place under each path and each level above them: the first sound there, counted once under "Effects".
    EXPECT_EQ(loaded.presetTree.ordering.at(TagPathText({"Effects", "Parallel", "Both"})), 1u);
    EXPECT_EQ(loaded.presetTree.ordering.at(u"RP://Effects"), 1u);
    EXPECT_EQ(loaded.presetTree.ordering.size(), 4u);

    SoundInstrument instrument(kRate);
    ASSERT_TRUE(instrument.ready);
    TAV::AUDIO::DatabaseRackModel& model = *instrument.rack;
    std::u16string message;
    ASSERT_TRUE(instrument.audio.ReadStateChunk(loaded.presetTree.document, message)) << GP::WStringToUtf8(message);
    std::vector<std::u16string> chain;
    TAV::COMP::Component* box = nullptr;
    for (TAV::COMP::Component* c = model.GetRack().GetFirst(); c != nullptr; c = c->next)
        if (c->IsUserComponent()) {
            chain.push_back(model.GetRegistry().GetDescriptor(c->GetTypeId())->displayName);
            if (c->GetInnerChainCount() == 1) box = c;
        }
    EXPECT_EQ(chain, (std::vector<std::u16string>{u"Split", u"Demon", u"Split B", u"Lead 800", u"Matched Cabinet",
                                                  u"Split Mix", u"Jump", u"Matched Cabinet", u"Container", u"LFO"}));
    const auto value = [&](const char16_t* type, const char16_t* parameter) {
        TAV::COMP::Component* c = model.GetRack().GetComponentOfType(model.GetRegistry().FindTypeByName(type));
        return c ? c->GetAudio()->FindParameterByName(parameter)->GetValueText() : u"(none)";
    };
    EXPECT_EQ(value(u"Matched Cabinet", u"Cabinet"), u"2x12 JAZZ");
    EXPECT_EQ(value(u"Lead 800", u"High Gain"), u"on");
    EXPECT_EQ(value(u"Audio Out", u"Preset Volume"), u" -4.0dB");
    ASSERT_NE(box, nullptr);
    TAV::COMP::Component* tremolo = box->GetInnerChain(0)->GetFirst();
    ASSERT_NE(tremolo, nullptr);
    EXPECT_FLOAT_EQ(tremolo->GetAudio()->FindParameterByName(u"Intensity")->GetNormalized(), 0.25f);
    EXPECT_EQ(model.GetDatabase().GetRealTimeControlDB()->GetModulation().CountConnections(), 1);
}

TEST(FactorySounds, EverySoundPlaysCleanlyLoudEnoughWithoutHumAndUnlikeTheOthers) {
    const TEST::RunningLibraries libraries;
    ASSERT_TRUE(libraries.started);
    std::vector<FactorySound> sounds;
    std::string error;
    ASSERT_TRUE(ReadSoundTable(kTable, sounds, error)) << error;
    const std::vector<SoundOrder> orders = OrderSounds(sounds);

    const std::vector<float> phrase =
        DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kRate), .peakDecibels = -12.0f});
    std::vector<std::vector<float>> input{phrase};
    input[0].resize(phrase.size() + static_cast<std::size_t>(kTailSeconds * kRate), 0.0f);

    std::vector<Figures> figures;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        SCOPED_TRACE(sounds[i].name);
        PM::PRS::PresetFormatVSD loaded;
        ASSERT_TRUE(SaveAndLoad(sounds[i], orders[i], loaded, error)) << error;
        SoundInstrument instrument(kRate);
        ASSERT_TRUE(instrument.ready);
        std::u16string message;
        ASSERT_TRUE(instrument.audio.ReadStateChunk(loaded.presetTree.document, message)) << GP::WStringToUtf8(message);
        std::vector<std::vector<float>> out;
        ASSERT_TRUE(HOST::RenderOffline(instrument.audio, input, kRate, {}, out, message))
            << GP::WStringToUtf8(message);
        figures.push_back(Measure(sounds[i], out, phrase.size()));
    }

    std::vector<double> levels;
    for (const Figures& f : figures)
        levels.push_back(f.rmsDb);
    std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2), levels.end());
    const double median = levels[levels.size() / 2];
    std::printf("%-26s %7s %7s %12s %8s %8s  %s\n", "sound", "RMS", "peak", "hum", "volume", "centred",
                "nearest sound");
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const Figures& f = figures[i];
        double nearest = 1e9;
        std::size_t other = i;
        for (std::size_t j = 0; j < figures.size(); ++j)
            if (j != i && Distance(f, figures[j]) < nearest) {
                nearest = Distance(f, figures[j]);
                other = j;
            }
        std::printf("%-26s %7.1f %7.1f %6.1f@%-4.0f %+8.1f %+8.1f  %s (%.1f dB)\n", f.name.c_str(), f.rmsDb, f.peakDb,
                    f.humDb, f.humHz, f.volumeDb, f.volumeDb + std::min(median - f.rmsDb, kCentringPeakDb - f.peakDb),
                    figures[other].name.c_str(), nearest);
    }

    double quietest = 1e9, loudest = -1e9;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const Figures& f = figures[i];
        SCOPED_TRACE(f.name);
        EXPECT_LT(f.peakDb, kHighestPeakDb);
        EXPECT_GT(f.rmsDb, kSilentDb);
        EXPECT_LT(f.humDb, kHumDb) << "at " << f.humHz << " Hz";
        quietest = std::min(quietest, f.rmsDb);
        loudest = std::max(loudest, f.rmsDb);
        for (std::size_t j = i + 1; j < figures.size(); ++j)
            EXPECT_GE(Distance(f, figures[j]), kLeastDistanceDb) << "beside " << figures[j].name;
    }
    EXPECT_LE(loudest - quietest, kLoudnessSpreadDb);
}

} // namespace
} // namespace MV::TOOLS
