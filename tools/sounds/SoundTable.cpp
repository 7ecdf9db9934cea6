/*
 * Reads the text of the sounds' table into records, stopping at the first mistake. ParseSoundTable
 * cuts the text into lines and hands each to a Reader, which picks a method by the line's first
 * word and fills the last record in the caller's vector. A "sound" line closes the record before
 * it and opens the next, and Finish closes the last one, so the check for required fields runs
 * once per sound. Names of components and parameters are taken as written here; whether they exist
 * shows only when the rack is built.
 */
#include "tools/sounds/SoundTable.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace MV::TOOLS {

namespace {

constexpr float kLowestVolumeDb = -20.0f;
constexpr float kHighestVolumeDb = 20.0f;

// The '\r' is in the set so that a table with Windows line ends reads the same.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Empty parts are kept, so "a||b" gives three, and the callers can report the gap. There is at
// least one part, which makes front() valid even for an empty text. The parts are views into the
// caller's text.
std::vector<std::string_view> Split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = s.find(separator);
        parts.push_back(Trim(s.substr(0, at)));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

// Numbers are read the same under any locale; a gain may carry its sign ("+3.5").
bool ParseFloat(std::string_view text, float& value) {
    text = Trim(text);
    // from_chars takes a minus sign but no plus, so the plus is dropped first.
    if (text.size() > 1 && text.front() == '+') text.remove_prefix(1);
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, value);
    return !text.empty() && ec == std::errc{} && ptr == last && std::isfinite(value);
}

// Holds the state between lines: the sound being filled, the names used so far and the line number
// for errors. After a false result it is not meant to go on.
class Reader {
public:
    Reader(std::string_view file, std::vector<FactorySound>& out, std::string& error)
        : file(file)
        , sounds(out)
        , error(error) {}

    bool Line(std::string_view raw, int number) {
        line = number;
        std::string_view text = Trim(raw);
        // A '#' starts a comment only at the beginning of a line, so "Name#2" further in is left
        // whole.
        if (text.empty() || text.front() == '#') return true;
        const auto space = text.find_first_of(" \t");
        const std::string_view key = text.substr(0, space);
        const std::string_view rest = space == std::string_view::npos ? std::string_view{} : Trim(text.substr(space));
        // This comes before the test for an open sound, because it is the one field that may stand
        // outside a record.
        if (key == "sound") return StartSound(rest);
        if (sounds.empty() || !open) return Fail("\"" + std::string(key) + "\" before the first \"sound\"");
        // Fetched anew for each line, since adding a sound can move the vector's elements.
        FactorySound& s = sounds.back();
        if (key == "author") return Text(s.author, rest, key);
        if (key == "comment") return Text(s.comment, rest, key);
        if (key == "tags") return Tags(s, rest);
        if (key == "volume") return Volume(s, rest);
        if (key == "rack") return Component(s, rest, Placement::Rack);
        if (key == "in") return Component(s, rest, Placement::Container);
        if (key == "mod") return Modulation(s, rest);
        return Fail("unknown field \"" + std::string(key) + "\"");
    }

    bool Finish() { return CloseSound(); }

private:
    bool Fail(const std::string& what) {
        error = std::string(file) + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    bool StartSound(std::string_view name) {
        // The sound before is checked first, so its missing fields are reported ahead of any
        // mistake in the new name.
        if (!CloseSound()) return false;
        if (name.empty()) return Fail("a sound needs a name");
        // The name becomes the sound's file name.
        if (name.find('/') != std::string_view::npos || name == "." || name == "..")
            return Fail("a sound's name is a file name: no '/'");
        // Names are compared exactly, case included, over the whole table.
        if (!names.insert(std::string(name)).second) return Fail("a second sound called \"" + std::string(name) + "\"");
        FactorySound s;
        s.name = name;
        s.line = line;
        sounds.push_back(std::move(s));
        open = true;
        return true;
    }

    bool CloseSound() {
        if (!open) return true;
        open = false;
        const FactorySound& s = sounds.back();
        const int at = line;
        line = s.line;
        if (s.author.empty()) return Fail("\"" + s.name + "\" has no author");
        if (s.tags.empty()) return Fail("\"" + s.name + "\" has no tags");
        if (s.components.empty()) return Fail("\"" + s.name + "\" has no components");
        line = at;
        return true;
    }

    bool Text(std::string& field, std::string_view rest, std::string_view key) {
        // A field counts as given once it is not empty, which is why an empty text is refused
        // below.
        if (!field.empty()) return Fail("a second \"" + std::string(key) + "\"");
        if (rest.empty()) return Fail("\"" + std::string(key) + "\" without a text");
        field = rest;
        return true;
    }

    bool Tags(FactorySound& s, std::string_view rest) {
        // Split trims the parts, so spaces round the slashes do not matter, but a level cannot
        // contain a slash. Several "tags" lines add up.
        const std::vector<std::string_view> levels = Split(rest, '/');
        if (levels.size() != 3) return Fail("tags are three levels: First / Second / Third");
        std::array<std::string, 3> path;
        for (std::size_t i = 0; i < 3; ++i) {
            if (levels[i].empty()) return Fail("a tag level is empty");
            path[i] = levels[i];
        }
        s.tags.push_back(std::move(path));
        return true;
    }

    bool Volume(FactorySound& s, std::string_view rest) {
        // The unit is optional: "+3.5 dB" and "+3.5" both give 3.5. Both limits are allowed
        // values.
        if (rest.ends_with("dB")) rest = Trim(rest.substr(0, rest.size() - 2));
        float db = 0.0f;
        if (!ParseFloat(rest, db) || db < kLowestVolumeDb || db > kHighestVolumeDb)
            return Fail("the volume is a number of dB from -20 to +20");
        s.volumeDb = db;
        return true;
    }

    bool Component(FactorySound& s, std::string_view rest, Placement placement) {
        // "Delay | Time=0.5 | Mode=Chorus" gives the type Delay and two settings, which are later
        // applied in this order. A trailing '|' leaves an empty part without '=' and is refused.
        const std::vector<std::string_view> parts = Split(rest, '|');
        if (parts.front().empty()) return Fail("a component line needs the type's name");
        SoundComponent c;
        c.type = parts.front();
        c.placement = placement;
        c.line = line;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            // The first '=' splits, so a value may contain another one.
            const auto equals = parts[i].find('=');
            if (equals == std::string_view::npos) return Fail("a setting is written \"Long name=value\"");
            const std::string_view name = Trim(parts[i].substr(0, equals));
            const std::string_view value = Trim(parts[i].substr(equals + 1));
            if (name.empty() || value.empty()) return Fail("a setting is written \"Long name=value\"");
            c.settings.push_back({std::string(name), std::string(value)});
        }
        s.components.push_back(std::move(c));
        return true;
    }

    bool Modulation(FactorySound& s, std::string_view rest) {
        // The first arrow and the last '=' bound the target. In "LFO:2 -> Tremolo/Intensity = 0.5"
        // they stand at 6 and 27, so the target is the 27 - 6 - 2 = 19 characters from 8, trimmed.
        // Refusing an '=' before the arrow also keeps that length from going below zero.
        const auto arrow = rest.find("->");
        const auto equals = rest.rfind('=');
        if (arrow == std::string_view::npos || equals == std::string_view::npos || equals < arrow)
            return Fail("a connection is written \"Modulator -> Type name/Long name = amount\"");
        SoundModulation m;
        m.line = line;
        std::string_view source = Trim(rest.substr(0, arrow));
        // Without a colon the output stays 1. The last colon counts, and what follows it has to be
        // a whole number.
        if (const auto colon = source.rfind(':'); colon != std::string_view::npos) {
            const std::string_view number = Trim(source.substr(colon + 1));
            const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), m.output);
            if (ec != std::errc{} || ptr != number.data() + number.size() || m.output < 1)
                return Fail("a modulator's output counts from 1: \"LFO:2\"");
            source = Trim(source.substr(0, colon));
        }
        m.source = source;
        m.target = Trim(rest.substr(arrow + 2, equals - arrow - 2));
        if (m.source.empty() || m.target.find('/') == std::string::npos)
            return Fail("a connection is written \"Modulator -> Type name/Long name = amount\"");
        if (!ParseFloat(rest.substr(equals + 1), m.amount) || m.amount < -1.0f || m.amount > 1.0f || m.amount == 0.0f)
            return Fail("a connection's amount lies from -1 to 1 and is not 0");
        s.modulations.push_back(std::move(m));
        return true;
    }

    std::string_view file;
    std::vector<FactorySound>& sounds;
    std::string& error;
    std::set<std::string> names;
    int line = 0;
    bool open = false;
};

} // namespace

bool ParseSoundTable(std::string_view text, std::string_view fileName, std::vector<FactorySound>& out,
                     std::string& error) {
    // After a failure the vector still holds the sounds read up to that point, the last perhaps
    // incomplete, so callers should use it only on success.
    out.clear();
    Reader reader(fileName, out, error);
    int number = 0;
    for (;;) {
        ++number;
        const auto end = text.find('\n');
        if (!reader.Line(text.substr(0, end), number)) return false;
        // The test comes after the line is read, so a last line without a line end counts too.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return reader.Finish();
}

bool ReadSoundTable(const std::string& path, std::vector<FactorySound>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSoundTable(text.str(), path, out, error);
}

} // namespace MV::TOOLS
