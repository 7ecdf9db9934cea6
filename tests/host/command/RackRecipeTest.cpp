// The rack a command line asks for, and the messages that name what is wrong with it.

#include "host/command/RackRecipe.h"
#include "host/catalogue/Catalogue.h"

#include <gtest/gtest.h>

using namespace MV;

TEST(RackRecipe, AddsTypesByNameAndSetsTheNthComponentsParameters) {
    TAV::AUDIO::DatabaseRackModel rack(HOST::MakeCatalogue());
    std::string error;
    ASSERT_TRUE(HOST::ApplyRecipe(rack, {{"Demon", "Zaduzuzi", "Demon"}, {"Demon/Gain=0.25", "Demon#2/Gain=1"}}, error))
        << error;
    ASSERT_EQ(rack.GetRack().CountUserComponents(), 3);
    // The fixed stages are there to be set as well.
    ASSERT_TRUE(HOST::ApplyRecipe(rack, {{}, {"Audio Out/Master Volume=0.5"}}, error)) << error;
    EXPECT_EQ(rack.GetRack().GetAudioOut()->GetAudio()->FindParameterByName(u"Master Volume")->GetNormalized(), 0.5f);
    EXPECT_EQ(rack.GetUserComponent(0)->GetAudio()->FindParameterByName(u"Gain")->GetNormalized(), 0.25f);
    EXPECT_EQ(rack.GetUserComponent(2)->GetAudio()->FindParameterByName(u"Gain")->GetNormalized(), 1.0f);
}

TEST(RackRecipe, RefusalsNameTheCulprit) {
    struct Case {
        HOST::RackRecipe recipe;
        const char* culprit;
    };
    const Case cases[] = {
        {{{"Deamon"}, {}}, "\"Deamon\""},
        {{{"Audio Out"}, {}}, "part of every rack"},
        {{{"Demon"}, {"Demon-Gain=0.5"}}, "'Type name/Long name=value'"},
        {{{"Demon"}, {"Demon/Gain=1.5"}}, "from 0 to 1"},
        {{{"Demon"}, {"Demon/Gain=half"}}, "from 0 to 1"},
        {{{"Demon"}, {"Demon#0/Gain=0.5"}}, "counts from 1"},
        {{{"Demon"}, {"Demon#2/Gain=0.5"}}, "no \"Demon#2\""},
        {{{"Demon"}, {"Zaduzuzi/Gain=0.5"}}, "no \"Zaduzuzi\""},
        {{{"Demon"}, {"Demon/Gian=0.5"}}, "no parameter \"Gian\""},
    };
    for (const Case& c : cases) {
        TAV::AUDIO::DatabaseRackModel rack(HOST::MakeCatalogue());
        std::string error;
        EXPECT_FALSE(HOST::ApplyRecipe(rack, c.recipe, error));
        EXPECT_NE(error.find(c.culprit), std::string::npos) << error;
    }
}

// A stereo file's right channel reaches the rack only when the input stage takes it; the command says so otherwise.
TEST(RackRecipe, TheInputStageSaysWhetherItTakesTheRightChannel) {
    TAV::AUDIO::DatabaseRackModel rack(HOST::MakeCatalogue());
    EXPECT_FALSE(HOST::InputTakesRightChannel(rack));
    std::string error;
    ASSERT_TRUE(HOST::ApplyRecipe(rack, {{}, {"Audio In/Right Channel=1"}}, error)) << error;
    EXPECT_TRUE(HOST::InputTakesRightChannel(rack));
}
