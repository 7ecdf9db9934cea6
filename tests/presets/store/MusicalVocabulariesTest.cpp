/*
 * Checks the fixed word lists for instruments, effects and genres: how long each one is, that
 * setting them up twice changes nothing, and which list a membership question is answered from.
 * The element and the instrument or effect flag together choose that list, and the text must then
 * match an entry exactly.
 */
#include "presets/store/MusicalVocabularies.h"

#include <gtest/gtest.h>

using namespace MV::PM::PRS;

TEST(MusicalVocabularies, ListsHoldTheirValuesOnce) {
    InitMusicalVocabularies();
    const std::pair<MusicalVocabulary, std::size_t> sizes[] = {
        {MusicalVocabulary::InstrumentCategories, 18},
        {MusicalVocabulary::InstrumentTypes, 19},
        {MusicalVocabulary::InstrumentTimbres, 19},
        {MusicalVocabulary::InstrumentArticulations, 19},
        {MusicalVocabulary::EffectCategories, 20},
        {MusicalVocabulary::EffectTypes, 20},
        {MusicalVocabulary::EffectTimbres, 19},
        {MusicalVocabulary::EffectArticulations, 15},
        {MusicalVocabulary::Genres, 18},
    };
    for (const auto& [vocabulary, size] : sizes)
        EXPECT_EQ(GetMusicalVocabulary(vocabulary).size(), size) << static_cast<int>(vocabulary);
    const auto* first = &GetMusicalVocabulary(MusicalVocabulary::Genres);
    // A second call must neither append to the lists nor move them, so the address and the 18
    // entries are compared with those from before.
    InitMusicalVocabularies();
    EXPECT_EQ(&GetMusicalVocabulary(MusicalVocabulary::Genres), first);
    EXPECT_EQ(first->size(), 18u);
}

TEST(MusicalVocabularies, MembershipFollowsElementAndKind) {
    struct Case {
        MusicalElement element;
        const char16_t* value;
        bool instrument;
        bool effect;
    };
    // Delay is an effect category but no instrument category, and Tempo-synced is a type for
    // effects but an articulation for instruments. A wrong case, a trailing space and an empty
    // text all fail to match. Genres have a single list, so both answers agree there.
    const Case cases[] = {
        {MusicalElement::Instrument, u"Other", true, true},
        {MusicalElement::Instrument, u"Delay", false, true},
        {MusicalElement::Instrument, u"Piano/Keys", true, false},
        {MusicalElement::Instrument, u"piano/keys", false, false},
        {MusicalElement::Instrument, u"Piano/Keys ", false, false},
        {MusicalElement::Instrument, u"", false, false},
        {MusicalElement::Timbre, u"Bright", true, true},
        {MusicalElement::Timbre, u"Metallic", true, true},
        {MusicalElement::Type, u"Granular", true, true},
        {MusicalElement::Type, u"Tempo-synced", false, true},
        {MusicalElement::Articulation, u"Tempo-synced", true, false},
        {MusicalElement::Articulation, u"Lead", true, true},
        {MusicalElement::Genre, u"Rock", true, true},
        {MusicalElement::Genre, u"Delay", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value, c.value + std::char_traits<char16_t>::length(c.value)));
        EXPECT_EQ(IsMusicalVocabularyMember(c.element, true, c.value), c.instrument);
        EXPECT_EQ(IsMusicalVocabularyMember(c.element, false, c.value), c.effect);
    }
}
