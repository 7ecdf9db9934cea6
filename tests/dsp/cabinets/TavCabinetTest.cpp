// The filter cabinet's own facts: the cascade it plays, the distance delays, its slot bookkeeping and the fade that
// hides a change of cabinet.

#include "dsp/cabinets/TavCabinet.h"
#include "../support/Measure.h"
#include "dsp/cabinets/CabinetModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace MV::DSP::Test {
namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlock = 128;

struct Cabinet {
    TavCabinet c;
    Cabinet() {
        EXPECT_TRUE(c.Initialize());
        c.Prepare(kRate, kBlock);
        c.SetMasterVolume(0.7f); // 0 dB
    }
    void Slot(int i, int cabinet, int microphone = 0, int position = 0, float pan = 0.5f) {
        c.SetSlotOn(i, true);
        c.SetSlotCabinet(i, cabinet);
        c.SetSlotMicrophone(i, microphone);
        c.SetSlotMicPosition(i, position);
        c.SetSlotVolume(i, 0.5f); // 0 dB
        c.SetSlotPan(i, pan);
    }
};

std::vector<float> Noise(int frames, unsigned seed = 3) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(-0.3f, 0.3f);
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (auto& x : v)
        x = u(random);
    return v;
}

float MaxStep(const std::vector<float>& v, std::size_t from, std::size_t to) {
    float m = 0.0f;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i)
        m = std::max(m, std::fabs(v[i] - v[i - 1]));
    return m;
}

// One slot at distance 0: three frames of pipeline, then the analogue design through the bilinear transform
// (f maps to (fs / pi) tan(pi f / fs)), at the slot's gain. At the centre each side carries half of the doubled gain.
TEST(TavCabinet, PlaysTheDesignedCascadeThreeFramesLate) {
    for (int cabinet : {0, 11, 17, 23}) {
        Cabinet k;
        k.Slot(0, cabinet, 2, 1);
        k.c.SwitchOn(false);
        const auto out = Render(k.c, Impulse(8192));
        EXPECT_EQ(out[0], 0.0f);
        EXPECT_EQ(out[1], 0.0f);
        EXPECT_EQ(out[2], 0.0f);
        EXPECT_NE(out[3], 0.0f);
        const Cabinets::CabinetEntry& entry = Cabinets::Entry(cabinet, 2, 1);
        const double sign = cabinet == 23 ? -1.0 : 1.0;
        EXPECT_EQ(std::signbit(out[3]), std::signbit(sign * entry.gain)) << "the rotors play inverted";
        for (double hz : {60.0, 100.0, 300.0, 1000.0, 2500.0, 4000.0}) {
            const double analog = kRate / std::numbers::pi * std::tan(std::numbers::pi * hz / kRate);
            const double expected = Cabinets::Magnitude(entry, analog);
            const double got = MagnitudeAt(out, hz, kRate, 3);
            EXPECT_NEAR(20 * std::log10(got), 20 * std::log10(expected), 0.05) << cabinet << " at " << hz << " Hz";
        }
    }
}

TEST(TavCabinet, TheNearestMicrophoneSetsTheTime) {
    Cabinet k;
    k.Slot(0, 11);
    k.Slot(1, 12);
    k.c.SetSlotDistance(0, 0.5f);
    k.c.SetSlotDistance(1, 1.0f);
    EXPECT_EQ(k.c.SlotDelay(0), 0.0f);
    const float expected = std::floor(0.015f * kRate + 0.5f) - std::floor(0.00375f * kRate + 0.5f);
    EXPECT_EQ(k.c.SlotDelay(1), expected);
    // Heard as such: a click through the far slot alone (hard right) arrives that much later than through the near.
    k.c.SetSlotPan(0, 0.0f);
    k.c.SetSlotPan(1, 1.0f);
    k.c.SetSlotCabinet(1, 27);
    k.c.SetSlotCabinet(0, 27);
    k.c.SwitchOn(false);
    const auto left = Render(k.c, Impulse(2048), 0);
    const auto right = Render(k.c, Impulse(2048), 1);
    auto onset = [](const std::vector<float>& v) {
        std::size_t i = 0;
        while (i < v.size() && std::fabs(v[i]) < 1e-3f)
            ++i;
        return static_cast<float>(i);
    };
    EXPECT_EQ(onset(right) - onset(left), expected);
}

TEST(TavCabinet, ClampsSelectionsAndIgnoresSlotsThatDoNotExist) {
    Cabinet k;
    k.Slot(0, 99, 9, 9);
    EXPECT_EQ(k.c.SlotEntry(0), Cabinets::EntryIndex(27, 4, 4));
    // The direct box ignores microphone and position.
    for (int m = 0; m < 5; ++m)
        for (int p = 0; p < 5; ++p) {
            k.c.SetSlotMicrophone(0, m);
            k.c.SetSlotMicPosition(0, p);
            EXPECT_EQ(k.c.SlotEntry(0), Cabinets::EntryIndex(27, 0, 0));
        }
    for (int bad : {-1, 8, 1000}) {
        k.c.SetSlotOn(bad, true);
        k.c.SetSlotCabinet(bad, 3);
        k.c.SetSlotDistance(bad, 1.0f);
        k.c.SetSlotVolume(bad, 1.0f);
        EXPECT_FALSE(k.c.IsSlotOn(bad));
        EXPECT_EQ(k.c.SlotDelay(bad), -1.0f);
    }
    EXPECT_EQ(k.c.ActiveSlotCount(), 1);
    // Eight slots fit, and a NaN distance is no delay at all.
    for (int i = 0; i < 8; ++i)
        k.Slot(i, i);
    EXPECT_EQ(k.c.ActiveSlotCount(), 8);
    k.c.SetSlotDistance(3, std::nanf(""));
    k.c.SwitchOn(false);
    const auto out = Render(k.c, Noise(4096));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return std::isfinite(x); }));
}

// Slots 0 and 2 play right, slot 1 left: taking slot 1 out of the middle of the list leaves the right side as it
// was, sample for sample.
TEST(TavCabinet, SwitchingASlotOffLeavesTheOthersAlone) {
    const auto in = Noise(16 * kBlock);
    Cabinet with, without;
    with.Slot(0, 11, 0, 0, 1.0f);
    with.Slot(1, 5, 0, 0, 0.0f);
    with.Slot(2, 17, 2, 1, 1.0f);
    without.Slot(0, 11, 0, 0, 1.0f);
    without.Slot(2, 17, 2, 1, 1.0f);
    with.c.SwitchOn(false);
    without.c.SwitchOn(false);
    std::vector<float> a(in.size()), b(in.size()), scratchA(in.size()), scratchB(in.size());
    for (std::size_t done = 0; done < in.size(); done += kBlock) {
        if (done == 8 * kBlock) with.c.SetSlotOn(1, false);
        const float* ip[2] = {in.data() + done, in.data() + done};
        float* oa[2] = {scratchA.data() + done, a.data() + done};
        float* ob[2] = {scratchB.data() + done, b.data() + done};
        with.c.ProcessControl();
        with.c.Process(ip, oa, kBlock);
        without.c.ProcessControl();
        without.c.Process(ip, ob, kBlock);
    }
    EXPECT_EQ(with.c.ActiveSlotCount(), 2);
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_FLOAT_EQ(a[i], b[i]) << i;
}

// A new cabinet fades the slot out, swaps its filters and fades it back in: no step larger than the music's own.
TEST(TavCabinet, AChangeOfCabinetFadesWithoutAClick) {
    Cabinet k;
    k.Slot(0, 11);
    k.c.SwitchOn(false);
    const auto in = Sine(220.0, 0.5f, static_cast<int>(kRate), kRate);
    std::vector<float> out(in.size()), other(in.size());
    const std::size_t change = 40 * kBlock;
    for (std::size_t done = 0; done < in.size(); done += kBlock) {
        if (done == change) {
            k.c.SetSlotCabinet(0, 5);
            k.c.SetSlotMicrophone(0, 4);
        }
        const float* ip[2] = {in.data() + done, in.data() + done};
        float* op[2] = {out.data() + done, other.data() + done};
        k.c.ProcessControl();
        k.c.Process(ip, op, static_cast<int>(std::min<std::size_t>(kBlock, in.size() - done)));
    }
    EXPECT_EQ(k.c.SlotEntry(0), Cabinets::EntryIndex(5, 4, 0));
    const float steady = std::max(MaxStep(out, 20 * kBlock, change), MaxStep(out, change + 60 * kBlock, out.size()));
    EXPECT_LE(MaxStep(out, change, change + 60 * kBlock), 1.2f * steady);
    // It went quiet in between, and came back as the new cabinet at the new cabinet's level.
    float least = 1e9f;
    for (std::size_t i = change; i < change + 60 * kBlock; i += kBlock) {
        float block = 0.0f;
        for (std::size_t j = i; j < i + kBlock; ++j)
            block = std::max(block, std::fabs(out[j]));
        least = std::min(least, block);
    }
    float before = 0.0f;
    for (std::size_t i = change - 10 * kBlock; i < change; ++i)
        before = std::max(before, std::fabs(out[i]));
    EXPECT_LT(least, 0.1f * before);
    Cabinet fresh;
    fresh.Slot(0, 5, 4, 0);
    fresh.c.SwitchOn(false);
    const auto reference = Render(fresh.c, in);
    EXPECT_NEAR(MagnitudeAt(std::vector<float>(out.end() - 4800, out.end()), 220.0, kRate),
                MagnitudeAt(std::vector<float>(reference.end() - 4800, reference.end()), 220.0, kRate), 1e-2);
}

TEST(TavCabinet, TheRoomRingsOutBeforeItStops) {
    Cabinet k;
    k.Slot(0, 11);
    k.c.SetSlotPan(0, 0.0f); // the right side carries only the room
    k.c.SetSlotRoom(0, 1.0f);
    k.c.SwitchOn(false);
    auto in = Noise(24000);
    in.resize(72000, 0.0f);
    std::vector<float> left(in.size()), right(in.size());
    for (std::size_t done = 0; done < in.size(); done += kBlock) {
        if (done == 24000 / kBlock * kBlock) k.c.SetSlotRoom(0, 0.0f);
        const float* ip[2] = {in.data() + done, in.data() + done};
        float* op[2] = {left.data() + done, right.data() + done};
        k.c.ProcessControl();
        k.c.Process(ip, op, static_cast<int>(std::min<std::size_t>(kBlock, in.size() - done)));
    }
    auto peak = [&](std::size_t from, std::size_t to) {
        float m = 0.0f;
        for (std::size_t i = from; i < to; ++i)
            m = std::max(m, std::fabs(right[i]));
        return m;
    };
    EXPECT_GT(peak(12000, 24000), 0.01f);
    EXPECT_GT(peak(24000 + 2400, 24000 + 4800), 1e-4f) << "the tail is cut";
    EXPECT_EQ(peak(60000, 72000), 0.0f) << "the room never stops";
}

TEST(TavCabinet, ALongHostBlockStillRampsOverOneBlock) {
    TavCabinet c;
    ASSERT_TRUE(c.Initialize());
    c.Prepare(kRate, 8192); // 170 ms: 50 ms rounds to no block at all
    c.SetSlotOn(0, true);
    c.SetSlotVolume(0, 0.5f);
    c.SwitchOn(true);
    const auto out = Render(c, Sine(300.0, 0.5f, 3 * 8192, kRate), 0, nullptr, 8192);
    EXPECT_TRUE(c.IsOn());
    // The first block fades in from the dry signal; the second is fully wet.
    Cabinet wet;
    wet.c.SetMasterVolume(0.5f);
    wet.c.Prepare(kRate, 8192);
    wet.Slot(0, 0);
    wet.c.SetMasterVolume(0.5f);
    wet.c.SwitchOn(false);
    const auto reference = Render(wet.c, Sine(300.0, 0.5f, 3 * 8192, kRate), 0, nullptr, 8192);
    for (std::size_t i = 8192; i < out.size(); ++i)
        ASSERT_NEAR(out[i], reference[i], 1e-5f) << i;
}

TEST(TavCabinet, ValueTexts) {
    EXPECT_EQ(TavCabinet::FormatCabinetName(0.0f), u"1x12 TWEED ALNICO");
    EXPECT_EQ(TavCabinet::FormatCabinetName(1.0f), u"D.I.-BOX");
    EXPECT_EQ(TavCabinet::FormatCabinetName(15.0f / 27.0f), u"4x12 ZODIVEZAR");
    EXPECT_EQ(TavCabinet::FormatCabinetName(1.5f), u"");
    EXPECT_EQ(TavCabinet::FormatCabinetName(std::nanf("")), u"");
    EXPECT_EQ(TavCabinet::FormatMasterVolume(0.5f), u" -6.0dB");
    EXPECT_EQ(FormatGainPlusMinus20dB(1.0f), u"+20.0dB");
    EXPECT_EQ(TavCabinet::FormatToneGain(0.0f), u"-15.0dB");
    EXPECT_EQ(TavCabinet::FormatDistance(1.0f), u"5.00 m");
    EXPECT_EQ(TavCabinet::FormatSize(0.5f), u"+0.0%");
    EXPECT_EQ(TavCabinet::FormatSize(0.0f), u"-30.0%");
}

} // namespace
} // namespace MV::DSP::Test
