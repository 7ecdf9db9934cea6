/*
 * Keeps nine fixed sets of descriptive words for sounds and tells whether a text belongs to the
 * one that applies. A query goes from the element and the instrument flag through VocabularyFor to
 * an enumerator, which GetMusicalVocabulary uses as an index into one static array, and ends in an
 * exact set lookup. The sets do not change once built, so a returned reference can be kept while
 * the program runs.
 */
#include "presets/store/MusicalVocabularies.h"

#include <array>
#include <initializer_list>

namespace MV::PM::PRS {

namespace {

using Vocabulary = std::set<std::u16string, std::less<>>;
// A tenth list would not compile with this size, while one list too few would leave an empty set
// at the end that matches nothing.
constexpr std::size_t kVocabularyCount = 9;

// The set drops repeats and sorts by UTF-16 code unit, so iterating the first list gives Bass
// before Piano/Keys, whatever the written order.
Vocabulary Make(std::initializer_list<const char16_t*> values) {
    Vocabulary set;
    for (const char16_t* value : values)
        set.emplace(value);
    return set;
}

// Built on first use; the order of each list is the order in which its values were first collected.
const std::array<Vocabulary, kVocabularyCount>& Vocabularies() {
    // A list's position is the numeric value of its MusicalVocabulary enumerator, so moving one or
    // inserting one in the middle gives other enumerators the wrong words. A local static is
    // initialized once even when several threads arrive together.
    static const std::array<Vocabulary, kVocabularyCount> lists = {
        Make({u"Piano/Keys", u"Organ", u"Synth", u"Guitar", u"Plucked Strings", u"Bass", u"Drums", u"Percussion",
              u"Mallet Instruments", u"Flute", u"Reed Instruments", u"Brass", u"Bowed Strings", u"Vocal",
              u"Soundscapes", u"Sound Effects", u"Multitrack", u"Other"}),
        Make({u"Acoustic", u"Electric", u"Analog", u"Digital", u"Synthetic", u"Sample-based", u"FM", u"Additive",
              u"Physical Model", u"Solo/Single", u"Ensemble/Kit", u"Small", u"Big", u"Dry", u"Processed", u"Layered",
              u"Sequence/Loop", u"Surround", u"Granular"}),
        Make({u"High", u"Low", u"Distorted", u"Clean", u"Fat", u"Thin", u"Hard", u"Soft", u"Muted", u"Detuned",
              u"Dissonant", u"Noisy", u"Wooden", u"Exotic", u"Bright", u"Dark", u"Warm", u"Cold", u"Metallic"}),
        Make({u"Slow Attack", u"Decaying", u"Sustained", u"Long Release", u"Percussive", u"Long/Evolving", u"Pulsating",
              u"Echoing", u"Pad", u"Monophonic", u"Chord", u"Glide/Pitch Mod", u"Sweep/Filter Mod", u"Arpeggiated",
              u"Tempo-synced", u"Expressive", u"Multiple", u"Randomized", u"Lead"}),
        Make({u"Delay",
              u"Chorus",
              u"Phaser/Flanger",
              u"Reverb",
              u"Filter/EQ",
              u"Dynamics",
              u"Enhancer",
              u"Vocoder",
              u"Distortion",
              u"Resonator",
              u"Lo-Fi",
              u"Pitch Shift",
              u"Gate/NR",
              u"Panning",
              u"Re-Sampler",
              u"Amp Simulator",
              u"Speaker Simulator",
              u"Restoration",
              u"Combination",
              u"Other"}),
        Make({u"Tempo-synced",
              u"Side-chain",
              u"Gated",
              u"Tuned/MIDI",
              u"Envelope Follower",
              u"Random",
              u"LFO",
              u"Step",
              u"Impulse Response",
              u"Overdriven",
              u"Vintage",
              u"Multi-band",
              u"Selective",
              u"Adaptive",
              u"Channel strip",
              u"Parallel",
              u"Chain",
              u"Stereo",
              u"Mono",
              u"Granular"}),
        Make({u"Long", u"Short", u"Fast", u"Slow", u"Intense", u"Discreet", u"Nasty/Evil", u"Enhancing", u"Coloring",
              u"Neutral", u"Alienating", u"Clean-up", u"Ambience", u"Spacious", u"Bright", u"Dark", u"Warm", u"Cold",
              u"Metallic"}),
        Make({u"Acoustic Piano", u"Electric Piano", u"Organ", u"Pads/Strings", u"Guitar", u"Bass", u"Drums/Percussion",
              u"Brass/Woodwinds", u"Vocal", u"Sequences", u"Loops", u"Experimental", u"Surround", u"Mastering", u"Lead",
              u"Lead"}),
        Make({u"Avantgarde", u"Orchestral/Classical", u"Film Music", u"Ambient/Electronica", u"Drum&Bass/Breaks",
              u"House", u"Techno/Electro", u"Industrial", u"Dance/Trance", u"HipHop/Downbeat", u"Funk/Soul",
              u"Reggae/Dub", u"Latin/Afro-Cuban", u"Rock", u"Pop", u"Jazz", u"Folk/Country", u"Ethnic/World"}),
    };
    return lists;
}

} // namespace

// Calling this early moves the cost of building the sets away from the first lookup; leaving it
// out changes no result.
void InitMusicalVocabularies() {
    (void)Vocabularies();
}

// The index is not range-checked, so the enumerator's value must lie between 0 and 8.
const std::set<std::u16string, std::less<>>& GetMusicalVocabulary(MusicalVocabulary vocabulary) {
    return Vocabularies()[static_cast<std::size_t>(vocabulary)];
}

MusicalVocabulary VocabularyFor(MusicalElement element, bool instrumentSound) {
    switch (element) {
    case MusicalElement::Instrument:
        return instrumentSound ? MusicalVocabulary::InstrumentCategories : MusicalVocabulary::EffectCategories;
    case MusicalElement::Type:
        return instrumentSound ? MusicalVocabulary::InstrumentTypes : MusicalVocabulary::EffectTypes;
    case MusicalElement::Timbre:
        return instrumentSound ? MusicalVocabulary::InstrumentTimbres : MusicalVocabulary::EffectTimbres;
    case MusicalElement::Articulation:
        return instrumentSound ? MusicalVocabulary::InstrumentArticulations : MusicalVocabulary::EffectArticulations;
    // Genres are the same for instruments and effects, so the flag plays no part; a value outside
    // the cases also reaches the return below.
    case MusicalElement::Genre:
        break;
    }
    return MusicalVocabulary::Genres;
}

// Case and the whole text count: "Organ" can match where "organ" cannot, and "Piano" does not
// match "Piano/Keys".
bool IsMusicalVocabularyMember(MusicalElement element, bool instrumentSound, std::u16string_view value) {
    if (value.empty()) return false;
    const auto& set = GetMusicalVocabulary(VocabularyFor(element, instrumentSound));
    // The transparent std::less<> lets find compare the view directly, without building a string
    // for it.
    return set.find(value) != set.end();
}

} // namespace MV::PM::PRS
