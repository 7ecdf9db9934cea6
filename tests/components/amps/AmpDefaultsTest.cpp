// The facts each amplifier type has of its own: the cabinet number its matched cabinet is set to, and the few
// parameters that do not start in the middle.

#include "support/AmpRig.h"

#include <gtest/gtest.h>

#include <string>

namespace MV::TAV::COMP::Test {
namespace {

TEST(AmpDefaultsTest, EachAmplifierSetsItsMatchedCabinetToItsOwnNumber) {
    struct Case {
        int typeId;
        int number;
    };
    const Case cases[] = {
        {81000, 13}, {16000, 14}, {56000, 15}, {101000, 24}, {34000, 16}, {80000, 17}, {38000, 20},
        {62000, 22}, {79000, 19}, {30000, 21}, {49000, 23},  {87000, 18}, {54000, 11}, {96000, 1},
    };
    // Every amplifier starts its cabinet in the middle of its "Master Volume"; the cabinet's own gain sets the level.
    for (const auto& [typeId, number] : cases) {
        SCOPED_TRACE(typeId);
        AmpInstance instance;
        Component* amp = instance.Rack().InsertNewComponent(typeId, {}, false);
        ASSERT_NE(amp, nullptr);
        ASSERT_NE(amp->next, nullptr);
        ComponentAudioBase& cabinet = *amp->next->GetAudio();
        EXPECT_EQ(cabinet.FindParameterById(u"Cab")->GetValueInt(), number);
        EXPECT_FLOAT_EQ(cabinet.FindParameterById(u"c")->GetValueFloat(), 0.0f);
        EXPECT_FLOAT_EQ(cabinet.FindParameterById(u"MV")->GetValueFloat(), 0.5f);
        EXPECT_FLOAT_EQ(cabinet.FindParameterById(u"a")->GetValueFloat(), 0.0f);
    }
}

struct DefaultCase {
    int typeId;
    std::u16string shortId;
    float value;
};

TEST(AmpDefaultsTest, TheParametersThatStartElsewhere) {
    const DefaultCase cases[] = {
        {38000, u"Dpt", 0.0f}, // the AC Box's tremolo starts still
        {81000, u"Ch", 1.0f},  // the lead channel
        {16000, u"Md", 0.0f},  // modern
        {96000, u"Md", 2.0f},  // the third mode
        {49000, u"Fx", 1.0f},  // neither vibrato nor chorus
        {54000, u"GE", 1.0f},  // the graphic equaliser in
        {56000, u"HG", 0.0f},
    };
    AmpInstance instance;
    for (const DefaultCase& t : cases) {
        SCOPED_TRACE(std::string(t.shortId.begin(), t.shortId.end()));
        std::unique_ptr<Component> c = instance.Make(t.typeId);
        ParameterBase& p = *c->GetAudio()->FindParameterById(t.shortId);
        EXPECT_FLOAT_EQ(p.GetValueFloat(), t.value);
        p.SetNormalized(0.6f);
        c->GetAudio()->ResetToDefaults();
        p.Poll();
        EXPECT_FLOAT_EQ(p.GetValueFloat(), t.value);
    }
}

struct TextCase {
    int typeId;
    std::u16string shortId;
    float normalised;
    std::u16string text;
};

TEST(AmpTextTest, ValuesReadInTheirUnits) {
    const TextCase cases[] = {
        {56000, u"Hz", 0.0f, u"50 Hz"},
        {56000, u"Hz", 1.0f, u"60 Hz"},
        {56000, u"PV", 0.5f, u"5.00"},
        {16000, u"Md", 0.5f, u"Vintage"},
        {96000, u"Md", 1.0f, u"III"},
        {49000, u"Fx", 0.0f, u"Vibrato"},
        {88000, u"MV", 1.0f, u" +9.0dB"},
        {88000, u"MV", 0.0f, u"-21.0dB"},
        {88000, u"c", 0.25f, u"A 75% / B 25%"},
        {100000, u"MV", 0.5f, u"-35.0dB"},
        {100000, u"F1", 1.0f, u" +0.0dB"},
        {100000, u"F2", 0.0f, u"-inf dB"},
        {100000, u"P1", 0.0f, u"L 100"},
        {100000, u"P1", 0.5f, u"C"},
        {100000, u"P1", 0.75f, u"R 50"},
        {100000, u"B", 1.0f, u"+15.0dB"},
        {100000, u"Set", 0.0f, u"AMERICAN 2X12"},
    };
    AmpInstance instance;
    for (const TextCase& t : cases) {
        SCOPED_TRACE(std::string(t.shortId.begin(), t.shortId.end()) + " " + std::to_string(t.normalised));
        std::unique_ptr<Component> c = instance.Make(t.typeId);
        ParameterBase* p = c->GetAudio()->FindParameterById(t.shortId);
        ASSERT_NE(p, nullptr);
        std::u16string text;
        p->GetTextFunction()(t.normalised, text, c.get());
        EXPECT_EQ(text, t.text);
    }
}

} // namespace
} // namespace MV::TAV::COMP::Test
