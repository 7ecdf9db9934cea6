/*
 * Turns one parsed sound record into a live rack and then into a sound document. A Builder places
 * the components with their settings, connects the modulators and sets the volume, in that order,
 * and stops at the first failure with an error that carries the table's line. BuildSound runs it,
 * attaches the preset's name and order numbers, and passes the state through one write and read.
 * MakeSoundDocument has to follow it, since it writes out whatever state the instrument then
 * holds. OrderSounds works on the whole table and needs no instrument.
 */
#include "tools/sounds/SoundBuilder.h"

#include "components/framework/ContainerComponent.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/RackRecipe.h"
#include "presets/store/TagPath.h"
#include "rack/databases/RealTimeControlDB.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace MV::TOOLS {
namespace COMP = TAV::COMP;

namespace {

constexpr std::u16string_view kVendor = u"Morvane";
// Audio Out's "Preset Volume" spans -20 .. +20 dB over 0 .. 1.
constexpr std::u16string_view kPresetVolumeId = u"PV";
// These bounds have to agree with the limits the table's parser accepts: -20 dB then maps to 0,
// +20 dB to 1, and no volume falls outside the normalized range.
constexpr float kPresetVolumeLowestDb = -20.0f;
constexpr float kPresetVolumeRangeDb = 40.0f;
// Several tag paths under one attribute are joined so.
constexpr std::u16string_view kTagListSeparator = u"\t+\t";

std::u16string Wide(std::string_view text) {
    return GP::Utf8ToWString(std::string(text));
}

// The whole text has to be a number from 0 to 1. For "4x12 JUMP" from_chars reads the 4 and stops
// at the x, so ptr is not last and the caller goes on to the value texts.
bool IsPosition(std::string_view text, float& value) {
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, value);
    return ec == std::errc{} && ptr == last && std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}

// A text of nothing but spaces becomes empty; other white space is kept.
std::u16string TrimmedText(std::u16string text) {
    const auto first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return {};
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

// A selector's values are found by their texts: the grid is fine enough for any selector of the catalogue.
constexpr int kValueTextGrid = 1024;

// The position whose value text is the given one: the middle of the first run of positions that show it, or the
// end of the range where the run reaches it, so that the stored value sits well inside the step.
bool FindValueText(const COMP::ParameterBase& p, const std::u16string& wanted, float& position) {
    const COMP::TextFunction text = p.GetTextFunction();
    if (text == nullptr) return false;
    // These bound the first run of matching grid steps. Steps 342 to 682, for instance, give (342
    // + 682) / 2048 = 0.5.
    int first = -1, last = -1;
    for (int k = 0; k <= kValueTextGrid; ++k) {
        std::u16string shown;
        text(static_cast<float>(k) / kValueTextGrid, shown, p.GetOwner());
        const bool match = TrimmedText(shown) == wanted;
        if (match && first < 0) first = k;
        if (match) last = k;
        // Once its first run has ended, a text is not looked for again, so the same text shown
        // further up the range has no effect.
        if (!match && first >= 0) break;
    }
    if (first < 0) return false;
    // A run that covers the whole grid also lands here and gives 0.
    if (first == 0)
        position = 0.0f;
    else if (last == kValueTextGrid)
        position = 1.0f;
    else
        position = static_cast<float>(first + last) / (2.0f * kValueTextGrid);
    return true;
}

class Builder {
public:
    Builder(TAV::AUDIO::DatabaseRackModel& model, const FactorySound& sound, std::string_view file, std::string& error)
        : model(model)
        , rack(model.GetRack())
        , sound(sound)
        , file(file)
        , error(error) {}

    // Components go in before any connection, because Connect finds both its ends in `named`,
    // which the placing fills. `line` is kept current so that Fail names the right record; for the
    // volume it goes back to the sound's own line.
    bool Run() {
        for (const SoundComponent& c : sound.components) {
            line = c.line;
            COMP::Component* placed = c.placement == Placement::Rack ? PlaceInRack(c.type) : PlaceInContainer(c.type);
            if (placed == nullptr) return false;
            for (const SoundSetting& s : c.settings)
                if (!Apply(*placed, c.type, s)) return false;
        }
        for (const SoundModulation& m : sound.modulations) {
            line = m.line;
            if (!Connect(m)) return false;
        }
        line = sound.line;
        COMP::Component* out = rack.GetAudioOut();
        COMP::ParameterBase* volume =
            out && out->GetAudio() ? out->GetAudio()->FindParameterById(kPresetVolumeId) : nullptr;
        if (volume == nullptr) return Fail("the rack has no preset volume");
        // 0 dB gives (0 + 20) / 40 = 0.5, and +3.5 dB gives 0.5875.
        volume->SetNormalized((sound.volumeDb - kPresetVolumeLowestDb) / kPresetVolumeRangeDb);
        return true;
    }

private:
    // Gives back false so that a bool method can return it directly; methods that return a pointer
    // call it for the message and then return null.
    bool Fail(const std::string& what) {
        error = std::string(file) + ":" + std::to_string(line) + ": " + sound.name + ": " + what;
        return false;
    }

    // Zero stands for an unknown name. The error is already set then, so the callers just return
    // null.
    int TypeOf(const std::string& name) {
        const int typeId = model.GetRegistry().FindTypeByName(Wide(name));
        if (typeId == 0) (void)Fail("no component type is called \"" + name + "\"");
        return typeId;
    }

    void Remember(const std::string& name, COMP::Component* c) {
        named[name].push_back(c);
        claimed.insert(c);
    }

    // After the component of the line before, as the component box inserts it: with its companions and
    // dependents. A component that the rack holds already takes the settings instead: a fixed one, the companion
    // the line before brought (an amplifier's cabinet), or the lane of a split standing next in the chain. A
    // companion that no line names is passed over: the next component goes behind it.
    COMP::Component* PlaceInRack(const std::string& name) {
        const int typeId = TypeOf(name);
        if (typeId == 0) return nullptr;
        // A fixed component keeps its place and leaves the cursor alone, so the next line still
        // goes behind the last one placed in the chain. Pending companions stay pending too.
        if (COMP::Component* fixed = rack.GetComponentOfType(typeId); fixed != nullptr && fixed->IsFixed()) {
            Remember(name, fixed);
            return fixed;
        }
        // Companions can be taken only in the order they stand in the rack. If two are pending and
        // the line names the second, the front one does not match: the cursor moves to the second,
        // the list is emptied, and the line goes on to take or insert a component behind it.
        if (!companions.empty()) {
            COMP::Component* companion = companions.front();
            if (companion->GetTypeId() == typeId) {
                companions.erase(companions.begin());
                cursor = companion;
                Remember(name, cursor);
                return cursor;
            }
            cursor = companions.back();
            companions.clear();
        }
        // The test against `claimed` keeps two lines from putting their settings into one
        // component.
        if (cursor != nullptr && cursor->next != nullptr && cursor->next->GetTypeId() == typeId &&
            !claimed.contains(cursor->next)) {
            cursor = cursor->next;
            Remember(name, cursor);
            return cursor;
        }
        // The snapshot tells what the insert adds: from the new component on, everything up to the
        // first one already in this set came with it.
        std::set<COMP::Component*> before;
        for (COMP::Component* c = rack.GetFirst(); c != nullptr; c = c->next)
            before.insert(c);
        rack.ClearSelection();
        COMP::Component* c = model.InsertComponent(typeId);
        if (c == nullptr) {
            (void)Fail("\"" + name + "\" cannot be added to a rack");
            return nullptr;
        }
        // The new component with what it brought, at the default place; moved behind the cursor as one run.
        std::vector<COMP::Component*> run;
        // The run is gathered before anything moves, since moving changes the links this loop
        // follows.
        for (COMP::Component* r = c; r != nullptr && !before.contains(r); r = r->next)
            run.push_back(r);
        if (cursor != nullptr && c->previous != cursor) {
            COMP::Component* after = cursor;
            // Each part goes behind the one moved before it, which keeps the run's order. A
            // refused move shows in `previous`, which is then not the part it should follow.
            for (COMP::Component* r : run) {
                rack.MoveComponent(*r, after, true);
                if (r->previous != after) {
                    (void)Fail("\"" + name + "\" does not go there");
                    return nullptr;
                }
                after = r;
            }
        }
        std::set<COMP::Component*> dependents;
        for (int i = 0; i < c->GetDependentCount(); ++i)
            dependents.insert(c->GetDependent(i));
        // Sorting the run decides where the next line goes. For a head, a hidden part and a
        // visible cabinet, the cursor ends on the hidden part and the cabinet waits in
        // `companions`. Visible dependents neither move the cursor nor wait as companions. The
        // list is empty before this loop, because any leftovers were cleared above.
        cursor = c;
        for (std::size_t i = 1; i < run.size(); ++i) {
            if (!run[i]->IsVisible())
                cursor = run[i]; // a head's hidden parts stay with it
            else if (!dependents.contains(run[i]))
                companions.push_back(run[i]);
        }
        Remember(name, c);
        return c;
    }

    // The cursor does not move to the new component, so successive "in" lines fill the same
    // container, even if one of them adds a container itself.
    COMP::Component* PlaceInContainer(const std::string& name) {
        const int typeId = TypeOf(name);
        if (typeId == 0) return nullptr;
        // A container at the cursor wins over the remembered one. `lastContainer` is set by "in"
        // lines alone, so a container that received none is not remembered once the cursor has
        // left it.
        auto* box = dynamic_cast<COMP::ComponentContainer*>(cursor);
        if (box == nullptr) box = lastContainer;
        if (box == nullptr) {
            (void)Fail("\"in\" needs a Container on a \"rack\" line before it");
            return nullptr;
        }
        lastContainer = box;
        COMP::Component* c = box->InsertContained(model.GetRegistry().CreateComponent(typeId), nullptr);
        if (c == nullptr) {
            (void)Fail("\"" + name + "\" cannot go into a container");
            return nullptr;
        }
        Remember(name, c);
        return c;
    }

    // Counts among the components that lines have named, in line order, so "Delay#2" is entry 1 of
    // Delay's list. A companion that no line named is not found.
    COMP::Component* Find(const std::string& reference) {
        std::string name;
        int ordinal = 1;
        if (!HOST::SplitOrdinal(reference, name, ordinal)) {
            (void)Fail("the number after '#' counts from 1");
            return nullptr;
        }
        const auto found = named.find(name);
        if (found == named.end() || static_cast<int>(found->second.size()) < ordinal) {
            (void)Fail("the sound has no \"" + reference + "\"");
            return nullptr;
        }
        return found->second[static_cast<std::size_t>(ordinal - 1)];
    }

    bool Apply(COMP::Component& c, const std::string& type, const SoundSetting& s) {
        COMP::ParameterBase* p = c.GetAudio() ? c.GetAudio()->FindParameterByName(Wide(s.parameter)) : nullptr;
        if (p == nullptr) return Fail(type + " has no parameter \"" + s.parameter + "\"");
        float position = 0.0f;
        // A number is tried as a position first, so "1" means the end of the range even for a
        // selector that shows "1" as a value text. FindValueText overwrites whatever a rejected
        // number left in `position`.
        if (!IsPosition(s.value, position) && !FindValueText(*p, Wide(s.value), position))
            return Fail(type + "/" + s.parameter + ": \"" + s.value +
                        "\" is no position from 0 to 1 and none of its values");
        p->SetNormalized(position);
        return true;
    }

    bool Connect(const SoundModulation& m) {
        COMP::Component* source = Find(m.source);
        if (source == nullptr) return false;
        // The conditional yields a temporary vector, which the const reference keeps alive to the
        // end of the method. A source without audio simply has no outputs.
        const auto& outputs =
            source->GetAudio() ? source->GetAudio()->GetModulators() : std::vector<COMP::Modulator*>{};
        // The parser lets no output below 1 through, so `output - 1` is a valid index once this
        // test has passed.
        if (static_cast<int>(outputs.size()) < m.output)
            return Fail(m.source + " has no output " + std::to_string(m.output));
        // The first slash splits the target, so a parameter's name may hold a slash but a type's
        // name may not. The parser has made sure that there is one.
        const auto slash = m.target.find('/');
        COMP::Component* target = Find(m.target.substr(0, slash));
        if (target == nullptr) return false;
        COMP::ParameterBase* p =
            target->GetAudio() ? target->GetAudio()->FindParameterByName(Wide(m.target.substr(slash + 1))) : nullptr;
        if (p == nullptr) return Fail("no parameter " + m.target);
        TAV::DB::RealTimeControlDB* rt = model.GetDatabase().GetRealTimeControlDB();
        if (rt == nullptr) return Fail("the rack has no modulation");
        rt->GetModulation().SetConnection(*outputs[static_cast<std::size_t>(m.output - 1)], *p, m.amount);
        // A refusal is found by reading the amount back. The comparison is exact, so it relies on
        // the amount being stored unchanged.
        if (rt->GetModulation().GetAmount(*outputs[static_cast<std::size_t>(m.output - 1)], *p) != m.amount)
            return Fail("the connection to " + m.target + " was refused");
        return true;
    }

    // The model, sound and error are held by reference and the file name as a view, so all of them
    // have to outlive the Builder; BuildSound uses it as a temporary within one call.
    TAV::AUDIO::DatabaseRackModel& model;
    TAV::DB::Rack& rack;
    const FactorySound& sound;
    std::string_view file;
    std::string& error;
    int line = 0;
    COMP::Component* cursor = nullptr;        // the last component placed in the rack's chain
    std::vector<COMP::Component*> companions; // brought by the last insert, not yet named
    COMP::ComponentContainer* lastContainer = nullptr;
    std::set<COMP::Component*> claimed;
    std::map<std::string, std::vector<COMP::Component*>> named;
};

} // namespace

SoundInstrument::SoundInstrument(double sampleRate) {
    auto owned = std::make_unique<TAV::AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
    // The plain pointer is taken before ownership passes to `audio`, and it is valid only as long
    // as `audio` keeps this model.
    rack = owned.get();
    audio.SetRackModel(std::move(owned));
    // Callers have to check `ready` before they build, since a constructor cannot return the
    // failure.
    ready = audio.Initialize(nullptr, {1, 2});
    audio.SetSampleRate(sampleRate);
}

std::u16string TagPathText(const std::array<std::string, 3>& levels) {
    DB::TagPath path;
    path.SetLevels(DB::kRackPresetRoot, Wide(levels[0]), Wide(levels[1]), Wide(levels[2]));
    return path.ToText();
}

std::vector<SoundOrder> OrderSounds(const std::vector<FactorySound>& sounds) {
    // The last place given out under each path text; a new text starts at 0, so its first sound
    // gets 1.
    std::map<std::u16string, std::uint32_t> next;
    std::vector<SoundOrder> orders(sounds.size());
    for (std::size_t i = 0; i < sounds.size(); ++i)
        for (const auto& levels : sounds[i].tags) {
            DB::TagPath path;
            path.SetLevels(DB::kRackPresetRoot, Wide(levels[0]), Wide(levels[1]), Wide(levels[2]));
            // Every level of the path lists its sounds in the table's order; a sound takes one place under each.
            for (int depth = 1; depth <= 3; ++depth) {
                const std::u16string text = path.ToText(depth);
                // If the first sound has A/B/C and the second A/B/D, the second takes place 2
                // under A and under A/B, but place 1 under A/B/D. The test keeps a sound with both
                // tags from counting twice under A.
                if (!orders[i].contains(text)) orders[i].emplace(text, ++next[text]);
            }
        }
    return orders;
}

bool BuildSound(TAV::AUDIO::TolvarAudioClassTV& instrument, TAV::AUDIO::DatabaseRackModel& rack,
                const FactorySound& sound, const SoundOrder& order, std::string_view fileName, std::string& error) {
    // After a failure the rack keeps what was placed so far, so the instrument cannot be used for
    // another sound.
    if (!Builder(rack, sound, fileName, error).Run()) return false;
    PM::MGR::CurrentPreset current;
    current.name = Wide(sound.name);
    current.author = Wide(sound.author);
    current.comment = Wide(sound.comment);
    current.vendor = kVendor;
    current.ordering = order;
    instrument.SetCurrentPreset(std::move(current));
    // As a loaded sound starts: every value in place from the first frame instead of gliding there.
    GP::XmlDocument state;
    std::u16string message;
    // The read is tried only if the write succeeded, so after a failed write the message is empty.
    if (!instrument.WriteStateChunk(state) || !instrument.ReadStateChunk(state, message)) {
        error = std::string(fileName) + ":" + std::to_string(sound.line) + ": " + sound.name +
                ": the rack does not read back: " + GP::WStringToUtf8(message);
        return false;
    }
    return true;
}

bool MakeSoundDocument(TAV::AUDIO::TolvarAudioClassTV& instrument, const FactorySound& sound,
                       PM::PRS::PresetFormatVSD& out) {
    GP::XmlDocument state;
    if (!instrument.WriteStateChunk(state) || !out.SetFromInstrumentState(state)) return false;
    // Each tag is its leaf with the whole path as the user-set text; paths that share a leaf share the attribute.
    std::map<std::u16string, std::u16string> tags;
    // "A / B / Warm" and "C / D / Warm" become one attribute Warm that holds both paths. The paths
    // keep the table's order, while the attributes come out sorted by leaf.
    for (const auto& levels : sound.tags) {
        std::u16string& paths = tags[Wide(levels[2])];
        if (!paths.empty()) paths += kTagListSeparator;
        paths += TagPathText(levels);
    }
    for (const auto& [leaf, paths] : tags)
        (void)out.soundInfo.AddAttribute(leaf, paths);
    return true;
}

} // namespace MV::TOOLS
