// The catalogue as stored racks, sounds and presets know it: every type's id, name, category, file name, pictures
// and view forms, in the order the component box lists them. A changed id or name loses the components of every
// saved sound, so the table below is written out in full rather than derived from the code it checks.

#include "host/catalogue/Catalogue.h"
#include "tests/host/support/HostTools.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace MV;

namespace {

// One expected type. The first test finds its descriptor by number, so the position in the
// registration order is checked as well as the values. The last three groups come from two places:
// names, file name and pictures are compared with the registry's descriptor, while forms are
// compared with what a freshly created component answers.
struct CatalogueRow {
    // The value one less is the index into the registry's list: 1 reads element 0 and 94 reads
    // element 93. A type inserted in the middle moves the number of every row after it.
    int number; // place in the registration order, from 1
    int typeId;
    // Has to be unique in the table, because the first test also looks the type up by this text
    // and expects this row's own id back.
    const char16_t* name;
    const char16_t* category;
    // Not a key: several types share a file name, for instance Hot Plex and Plex, and CrossOver,
    // Container and TrackMixer. The types of the Hidden category expect an empty one.
    const char16_t* cidFileName;
    int picture;
    int largePicture;
    int forms[4]; // small, mid, big, live; -2 where the form depends on the rack or a setting
};

// Marks a form the test leaves uncompared. It must differ from every number a row really expects.
// -1 would not do, since AmpAnalyser's row expects -1 for its small, mid and big forms and those
// are compared.
constexpr int kDepends = -2;

// The numbers run from 1 to 94 without a gap, in step with the rows, and the types of one category
// stand together. The ids are in no numeric order, so a row's place can't be worked out from its
// id. A newly registered type needs a row here, or the size check in the first test fails.
constexpr CatalogueRow kCatalogue[] = {
    {1, 100000, u"Control Room", u"Amps", u"ControlRoom.cid", 465, 479, {93, 91, 86, 0}},
    {2, 88000, u"Matched Cabinet", u"Amps", u"Matched Cabinet.cid", 16, 1381, {547, 546, 534, 0}},
    {3, 11000, u"Cabinets & Mics", u"Amps", u"CabinetsAndMics.cid", 489, 509, {33, 59, 0, 0}},
    {4, 81000, u"Ultrasonic", u"Amps", u"Ultrasonic.cid", 1364, 1375, {500, 499, 494, 0}},
    {5, 16000, u"Zodivezar", u"Amps", u"Instant Zodivezar.cid", 498, 520, {80, 79, 76, 0}},
    {6, 91000, u"Hot Plex", u"Amps", u"Plexi.cid", 1084, 741, {568, 567, 562, 0}},
    {7, 56000, u"Lead 800", u"Amps", u"Lead800.cid", 865, 880, {359, 358, 353, 0}},
    {8, 101000, u"Jump", u"Amps", u"Lead800MK2.cid", 703, 692, {108, 105, 101, 0}},
    {9, 34000, u"Plex", u"Amps", u"Plexi.cid", 740, 741, {289, 298, 290, 0}},
    {10, 80000, u"Citrus", u"Amps", u"Citrus.cid", 1356, 1366, {493, 492, 487, 0}},
    {11, 38000, u"AC Box", u"Amps", u"AC Box.cid", 2, 1, {61, 94, 95, 0}},
    {12, 62000, u"Tweedman", u"Amps", u"Bassman.cid", 862, 826, {399, 398, 393, 0}},
    {13, 79000, u"Tweed Delight", u"Amps", u"Tweed Delight.cid", 1363, 1374, {486, 485, 480, 0}},
    {14, 30000, u"Twang Reverb", u"Amps", u"Twang Reverb.cid", 506, 529, {183, 181, 182, 0}},
    {15, 49000, u"Jazz Amp", u"Amps", u"JazzAmp.cid", 864, 879, {337, 336, 98, 0}},
    {16, 87000, u"High White", u"Amps", u"High White.cid", 1359, 1369, {527, 526, 521, 0}},
    {17, 54000, u"Bass Pro", u"Amps", u"SVT.cid", 868, 876, {352, 351, 346, 0}},
    {18, 96000, u"Brandwerk", u"Amps", u"Zodivezar mk2.cid", 498, 520, {593, 592, 587, 0}},
    {19, 42000, u"Cat", u"Distortion", u"Cat.cid", 639, 628, {77, 130, 104, 0}},
    {20, 15000, u"Zaduzuzi", u"Distortion", u"Zaduzuzi.cid", 500, 523, {75, 74, 71, 0}},
    {21, 17000, u"Distortion", u"Distortion", u"Distortion.cid", 494, 514, {85, 84, 81, 0}},
    {22, 43000, u"Big Fuzz", u"Distortion", u"Big Fuzz.cid", 640, 629, {190, 189, 138, 0}},
    {23, 41000, u"Fuzz", u"Distortion", u"Fuzz.cid", 795, 629, {56, 187, 188, 0}},
    {24, 84000, u"Sledgehammer", u"Distortion", u"Sledge Hammer.cid", 1376, 1372, {520, 519, 0, 0}},
    {25, 46000, u"MeZone", u"Distortion", u"MeZone.cid", 866, 881, {317, 316, 311, 0}},
    {26, 44000, u"Demon", u"Distortion", u"Demon.cid", 642, 562, {146, 113, 139, 0}},
    {27, 45000, u"TransAmp", u"Distortion", u"AmpVitamin.cid", 867, 877, {297, 239, 69, 0}},
    {28, 40000, u"Treble Booster", u"Distortion", u"Treble_Booster.cid", 32, 52, {50, 49, 0, 0}},
    {29, 65000, u"Gain Booster", u"Distortion", u"GainBooster.cid", 939, 938, {406, 405, 0, 0}},
    {30, 28000, u"Flanger", u"Mod", u"ChorusFlanger.cid", 490, 510, {173, 172, 169, 0}},
    {31, 29000, u"Ensemble", u"Mod", u"Ensemble.cid", 495, 516, {150, 36, 145, 0}},
    {32, 74000, u"Electric Lady", u"Mod", u"Electric Lady.cid", 1081, 1082, {452, 451, 447, 0}},
    {33, 75000, u"Phaser Nine", u"Mod", u"Phaser Nine.cid", 1099, 1100, {459, 458, 453, 0}},
    {34, 20000, u"Stoned Phaser", u"Mod", u"Stoned Phaser.cid", 502, 525, {178, 7, 175, 0}},
    {35, 31000, u"Rotator", u"Mod", u"Rotator.cid", 499, 522, {179, 185, 186, 0}},
    {36, 13000, u"Tremolo", u"Mod", u"Tremolo.cid", 505, 528, {48, 40, 39, 0}},
    {37, 85000, u"Ring Modulator", u"Mod", u"RingModulator.cid", 1361, 1371, {541, 540, 535, 0}},
    {38, 35000, u"Oktaver", u"Mod", u"Oktaver.cid", 724, 725, {292, 284, 291, 0}},
    {39, 37000, u"Pitch Pedal", u"Mod", u"Pitch Pedal.cid", 767, 768, {310, 309, 141, 0}},
    {40, 76000, u"Harmonic Synthesizer", u"Mod", u"Harmonic Synthesizer.cid", 1101, 1102, {464, 466, 0, 0}},
    {41, 25000, u"EQ Shelving", u"EQ", u"EQ_Shelf.cid", 690, 701, {155, 156, 256, 0}},
    {42, 26000, u"EQ Parametric", u"EQ", u"EQ_Parametric.cid", 689, 699, {160, 159, 163, 0}},
    {43, 32000, u"EQ Graphic", u"EQ", u"EQ_Graphic.cid", 688, 702, {197, 196, 237, 0}},
    {44, 86000, u"Custom EQ", u"EQ", u"Custom EQ.cid", 1357, 1367, {528, 529, 0, 0}},
    {45, 64000, u"Pro-Filter", u"EQ", u"ProFilter.cid", 993, 994, {412, 411, 0, 0}},
    {46, 47000, u"AutoFilter", u"EQ", u"AutoFilter.cid", 869, 878, {324, 323, 318, 0}},
    {47, 21000, u"Wahwah", u"EQ", u"WahWah Pedal.cid", 508, 531, {144, 143, 140, 0}},
    {48, 71000, u"Cry Wah", u"EQ", u"Cry Wah.cid", 1055, 1053, {432, 431, 0, 0}},
    {49, 72000, u"Real Wah", u"EQ", u"Real Wah.cid", 1365, 1370, {438, 437, 0, 0}},
    {50, 22000, u"Talk Wah", u"EQ", u"Talk Wah.cid", 504, 527, {133, 132, 174, 0}},
    {51, 14000, u"Volume Pedal", u"Vol", u"Volume Pedal.cid", 507, 530, {68, 67, 66, 0}},
    {52, 18000, u"Limiter", u"Vol", u"Limiter.cid", 693, 707, {102, 193, 0, 0}},
    {53, 19000, u"Noise Gate", u"Vol", u"Noise Gate.cid", 497, 519, {107, 106, 0, 0}},
    {54, 67000, u"Noise Reduction", u"Vol", u"Noise Reduction.cid", 1023, 1022, {245, 244, 275, 0}},
    {55, 48000, u"Stomp Compressor", u"Vol", u"CompPedal.cid", 863, 882, {331, 330, 325, 0}},
    {56, 24000, u"Tube Compressor", u"Vol", u"Tube Compressor.cid", 491, 512, {152, 58, 151, 0}},
    {57, 27000, u"Spring Reverb", u"Reverb & Delay", u"Spring Reverb.cid", 501, 524, {168, 167, 180, 0}},
    {58, 33000, u"Studio Reverb", u"Reverb & Delay", u"Studio Reverb.cid", 696, 697, {236, 103, 238, 0}},
    {59, 78000, u"Tape Echo", u"Reverb & Delay", u"Tape Echo.cid", 1362, 1373, {478, 479, 473, 0}},
    {60, 82000, u"Delay Man", u"Reverb & Delay", u"Delay Man.cid", 1358, 1368, {507, 506, 501, 0}},
    {61, 36000, u"PsycheDelay", u"Reverb & Delay", u"Psyche Delayic.cid", 776, 781, {305, 304, 299, 0}},
    {62, 23000, u"Quad Delay", u"Reverb & Delay", u"Quad Delay.cid", 493, 513, {149, 148, 177, 0}},
    {63, 94000, u"Grain Delay", u"Reverb & Delay", u"Grain Delay.cid", 1511, 1513, {576, 575, 570, 0}},
    {64, 95000, u"Octaverb", u"Reverb & Delay", u"FDN28 Reverb.cid", 1510, 1512, {583, 582, 577, 0}},
    {65, 97000, u"IceVerb", u"Reverb & Delay", u"Ice Verb.cid", 1515, 1514, {8, 6, 0, 0}},
    {66, 98000, u"Twin Delay", u"Reverb & Delay", u"DualDelay.cid", 4, 8, {26, 23, 20, 0}},
    {67, 53000, u"Loop Machine", u"Tools", u"LoopStation.cid", 15040, 15001, {22, 21, 3, 512}},
    {68, 7000, u"Split", u"Tools", u"Split.cid", 695, 704, {164, 0, 0, 0}},
    {69, 50000, u"CrossOver", u"Tools", u"CrossOver.cid", 900, 899, {338, 0, 0, 0}},
    {70, 90000, u"Container", u"Tools", u"CrossOver.cid", 900, 899, {556, 556, 83, 0}},
    {71, 93000, u"TrackMixer", u"Tools", u"CrossOver.cid", 900, 899, {557, 557, 557, 0}},
    {72, 59000, u"LFO", u"Modifiers", u"LFO.cid", 995, 988, {380, 379, 0, 0}},
    {73, 57000, u"Envelope", u"Modifiers", u"MultiStepEnvelope.cid", 15005, 987, {368, 367, 0, 0}},
    {74, 61000, u"Step Sequencer", u"Modifiers", u"Step Sequencer.cid", 15004, 15000, {392, 391, 413, 0}},
    {75, 68000, u"Analog Sequencer", u"Modifiers", u"Analog Sequencer.cid", 1048, 1047, {414, 345, 0, 0}},
    {76, 58000, u"Input Level", u"Modifiers", u"AmpFollower.cid", 998, 989, {374, 373, 0, 0}},
    {77, 10000, u"CabPanel", u"Hidden", u"", 489, 509, {0, kDepends, 0, 0}},
    {78, 2000, u"Audio In", u"Hidden", u"", 489, 509, {11, kDepends, 0, 0}},
    {79, 3000, u"Audio Out", u"Hidden", u"", 489, 509, {14, 13, 13, 0}},
    {80, 4000, u"Tuner", u"Hidden", u"", 489, 509, {184, 19, 176, 510}},
    {81, 6000, u"Stompel", u"Hidden", u"", 489, 509, {31, 31, 31, 0}},
    {82, 63000, u"Stompel 2", u"Hidden", u"", 489, 509, {400, 400, 400, 552}},
    {83, 83000, u"Stompel 3", u"Hidden", u"", 489, 509, {508, 508, 508, 509}},
    {84, 89000, u"SK", u"Hidden", u"", 489, 509, {kDepends, kDepends, kDepends, kDepends}},
    {85, 8000, u"Split B", u"Hidden", u"", 489, 509, {52, 0, 0, 0}},
    {86, 9000, u"Split Mix", u"Hidden", u"", 489, 489, {282, 54, 0, 0}},
    {87, 12000, u"Metronome", u"Hidden", u"", 489, 489, {28, 27, 46, 511}},
    {88, 51000, u"CrossOver B", u"Hidden", u"", 489, 489, {339, 0, 0, 0}},
    {89, 52000, u"CrossOver Mix", u"Hidden", u"", 489, 489, {340, 281, 0, 0}},
    {90, 55000, u"PresetVolumeComponent", u"Hidden", u"", 489, 489, {99, 0, 0, 0}},
    {91, 66000, u"AmpAnalyser", u"Hidden", u"", 489, 489, {-1, -1, -1, 0}},
    {92, 69000, u"TapeDeck 1", u"Hidden", u"", 489, 489, {417, 415, 415, 0}},
    {93, 70000, u"TapeDeck 2", u"Hidden", u"", 489, 489, {418, 445, 445, 0}},
    {94, 99000, u"GlobalFx", u"Hidden", u"", 489, 489, {0, 78, 0, 0}},
};

// The answers of the types that differ from an ordinary user effect's (not fixed, with a power switch, shown).
struct SpecialAnswers {
    // The key by which the last test creates the component, and by which it later leaves the type
    // out of its pass over the ordinary types.
    int typeId;
    bool fixed;
    bool powerSwitch;
    // Independent of the category named Hidden: Audio In (2000) is in that category and still
    // expects true here, while the Tuner (4000), in the same category, expects false.
    bool visible;
};

// The input and output strips stand at the ends of the rack; the loop machine is stored and placed among the
// user's components; the tape decks' power switch suspends their sync.
constexpr SpecialAnswers kSpecialAnswers[] = {
    {10000, false, false, false}, {2000, true, false, true},   {3000, true, false, true},   {4000, true, false, false},
    {6000, true, false, false},   {63000, true, false, false}, {83000, true, false, false}, {12000, true, true, true},
    {53000, false, true, true},   {55000, true, false, true},  {66000, true, false, false}, {69000, true, true, true},
    {70000, true, true, true},    {99000, true, false, false}, {7000, false, false, true},  {50000, false, false, true},
    {8000, false, false, true},   {9000, false, false, true},  {51000, false, false, true}, {52000, false, false, true},
};

// Makes table names printable in failure traces. Each UTF-16 unit is cut to one char, which keeps
// the text only while it is plain ASCII, as the names in the table are. The comparisons themselves
// use the original char16_t text, so nothing checked depends on this conversion.
std::string Narrow(std::u16string_view text) {
    return {text.begin(), text.end()};
}

// GoogleTest builds a new fixture for each test, so each one works on its own registry, filled in
// SetUp and shut down in TearDown, and no test sees what another did to it.
class Catalogue : public ::testing::Test {
protected:
    // The assertion comes first so that the registry is not filled when the libraries failed to
    // start. A fatal failure here also makes GoogleTest skip the test's body, so the bodies can
    // rely on a registry that has been set up.
    void SetUp() override {
        ASSERT_TRUE(libraries.started);
        registry->Setup();
    }
    // Runs after the body has returned, so the components the tests create, each held by a local
    // unique_ptr, are already destroyed when the registry shuts down.
    void TearDown() override { registry->Shutdown(); }

    // Declared before the registry on purpose of order: members are constructed from the top down
    // and destroyed in reverse, so this object exists before MakeCatalogue runs and outlives the
    // registry it returns.
    TEST::HostLibraries libraries;
    std::unique_ptr<TAV::DB::ComponentsDatabase> registry = HOST::MakeCatalogue();
};

} // namespace

// Walks the table rather than the registry, and for each row checks the descriptor, the lookup by
// name and a created component in turn.
TEST_F(Catalogue, EveryTypeKeepsItsIdNameFilesPicturesAndForms) {
    const auto& order = registry->GetDescriptorList();
    // Fatal because the rows index this list directly: with equal sizes, numbers 1 to 94 stay
    // within it. It also catches a registered type that has no row, which the loop over the table
    // would never visit.
    ASSERT_EQ(order.size(), std::size(kCatalogue));
    for (const CatalogueRow& row : kCatalogue) {
        SCOPED_TRACE(Narrow(row.name));
        const TAV::COMP::ComponentDescriptor* d = order[static_cast<std::size_t>(row.number - 1)];
        // Fatal, unlike the checks below it: with another type in this place, the remaining
        // comparisons would set one type's values against another's, and so would those of the
        // following rows after a shift. The test stops at the first row out of place, named by the
        // trace.
        ASSERT_EQ(d->typeId, row.typeId);
        EXPECT_EQ(d->displayName, row.name);
        EXPECT_EQ(d->category, row.category);
        EXPECT_EQ(d->cidFileName, row.cidFileName);
        EXPECT_EQ(d->pictureId, row.picture);
        EXPECT_EQ(d->largePictureId, row.largePicture);
        EXPECT_EQ(registry->FindTypeByName(row.name), row.typeId);

        // The form numbers are asked of a component, so one of each type is created. It is
        // destroyed at the end of its pass, before the next type's is made.
        const std::unique_ptr<TAV::COMP::Component> c = registry->CreateComponent(row.typeId);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetTypeId(), row.typeId);
        // The order must match that of CatalogueRow::forms, since the two arrays are compared by
        // index.
        const int forms[4] = {c->GetSmallFormNumber(), c->GetMidFormNumber(), c->GetBigFormNumber(),
                              c->GetLiveFormNumber()};
        for (int i = 0; i < 4; ++i)
            if (row.forms[i] != kDepends) {
                // The index in the message counts from small: 0 small, 1 mid, 2 big, 3 live. For
                // CabPanel, whose forms are {0, kDepends, 0, 0}, index 1 is passed over and 0, 2
                // and 3 are compared.
                EXPECT_EQ(forms[i], row.forms[i]) << "view size " << i;
            }
    }
}

// The expected order follows from the table: Amps begins at row 1, Distortion at 19, Mod at 30, EQ
// at 41, Vol at 51, Reverb & Delay at 57, Tools at 67, Modifiers at 72 and Hidden at 77. Moving a
// category's first type ahead of another category's changes this list too.
TEST_F(Catalogue, CategoriesComeInTheOrderOfTheirFirstType) {
    const std::u16string expected[] = {u"Amps",           u"Distortion", u"Mod",       u"EQ",    u"Vol",
                                       u"Reverb & Delay", u"Tools",      u"Modifiers", u"Hidden"};
    const auto& categories = registry->GetCategoryList();
    // Stops the test on a missing or extra category, so that the loop reads only positions that
    // exist.
    ASSERT_EQ(categories.size(), std::size(expected));
    for (unsigned i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(categories.at(i), expected[i]);
}

// Works in two passes: the listed types must give exactly their row's answers, then the rest of
// the catalogue must give the ordinary ones. A type that gains a special answer therefore fails
// the second pass until it has a row in kSpecialAnswers.
TEST_F(Catalogue, FixedHiddenAndSwitchlessTypesAnswerSo) {
    for (const SpecialAnswers& row : kSpecialAnswers) {
        SCOPED_TRACE(row.typeId);
        const std::unique_ptr<TAV::COMP::Component> c = registry->CreateComponent(row.typeId);
        ASSERT_NE(c, nullptr);
        // All three answers are compared even where a row states the ordinary ones, as that of
        // 53000 does (not fixed, power switch, visible).
        EXPECT_EQ(c->IsFixed(), row.fixed);
        EXPECT_EQ(c->HasPowerSwitch(), row.powerSwitch);
        EXPECT_EQ(c->IsVisible(), row.visible);
    }
    // Collects the ids of the first pass, so the second needs no list of ordinary types of its own
    // and takes in new catalogue rows by itself.
    std::set<int> special;
    for (const SpecialAnswers& row : kSpecialAnswers)
        special.insert(row.typeId);
    for (const CatalogueRow& row : kCatalogue) {
        // 89000 has no row in kSpecialAnswers and is left out by its id, so neither pass compares
        // its answers. With the 20 listed types also skipped, 73 of the 94 rows go on to the
        // checks below.
        if (special.contains(row.typeId) || row.typeId == 89000) continue;
        const std::unique_ptr<TAV::COMP::Component> c = registry->CreateComponent(row.typeId);
        SCOPED_TRACE(Narrow(row.name));
        EXPECT_FALSE(c->IsFixed());
        EXPECT_TRUE(c->HasPowerSwitch());
        EXPECT_TRUE(c->IsVisible());
    }
}
