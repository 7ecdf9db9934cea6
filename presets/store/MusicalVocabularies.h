#pragma once
// The fixed lists of musical descriptions that older sound-info documents may carry. Values outside a list are
// dropped while reading. Instrument and effect sounds have their own lists for the first four elements; the genres
// serve both. The lists are built once and are read-only afterwards, from any thread.

#include <set>
#include <string>
#include <string_view>

namespace MV::PM::PRS {

enum class MusicalElement { Instrument, Type, Timbre, Articulation, Genre };

enum class MusicalVocabulary {
    InstrumentCategories,
    InstrumentTypes,
    InstrumentTimbres,
    InstrumentArticulations,
    EffectCategories,
    EffectTypes,
    EffectTimbres,
    EffectArticulations,
    Genres,
};

// Builds the lists; later calls change nothing.
void InitMusicalVocabularies();

// Ordered by code units; each text once.
[[nodiscard]] const std::set<std::u16string, std::less<>>& GetMusicalVocabulary(MusicalVocabulary vocabulary);
[[nodiscard]] MusicalVocabulary VocabularyFor(MusicalElement element, bool instrumentSound);
// Exact, case-sensitive membership of a non-empty value.
[[nodiscard]] bool IsMusicalVocabularyMember(MusicalElement element, bool instrumentSound, std::u16string_view value);

} // namespace MV::PM::PRS
