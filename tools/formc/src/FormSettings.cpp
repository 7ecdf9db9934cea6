/*
 * Keeps settings by key, converts them on request and remembers which were asked for. Add and
 * Merge fill the map, the typed getters go through Take, which marks a setting as used, and
 * CheckAllUsed must come last, since whatever is unmarked by then counts as an error. Each setting
 * carries its own source line, so a bad value inherited from a style is reported at the style's
 * line.
 */
#include "tools/formc/src/FormSettings.h"

#include <cmath>

namespace MV::TOOLS {

void Settings::Add(const TableLine& line, std::size_t from) {
    for (std::size_t i = from; i < line.words.size(); ++i) {
        const std::string& w = line.words[i];
        // Split at the first "=" only: "text=a=b" gives the key "text" and the value "a=b".
        const std::size_t eq = w.find('=');
        Setting s;
        s.line = line;
        if (eq == std::string::npos) {
            s.bare = true;
            values_[w] = s;
        } else {
            s.value = w.substr(eq + 1);
            values_[w.substr(0, eq)] = s;
        }
    }
}

void Settings::Merge(const Settings& other) {
    // The used mark is copied too, so the source should be settings nothing was taken from, as
    // stored styles are.
    for (const auto& [k, v] : other.values_)
        values_[k] = v;
}

Setting* Settings::Take(const std::string& key) {
    auto found = values_.find(key);
    if (found == values_.end()) return nullptr;
    // Marked before the value is checked. The pointer stays valid while other keys are added,
    // because map nodes do not move.
    found->second.used = true;
    return &found->second;
}

std::optional<std::string> Settings::Text(const std::string& key) {
    Setting* s = Take(key);
    if (s == nullptr) return std::nullopt;
    // "hint" alone is an error, while "hint=" gives an empty text.
    if (s->bare) throw TableError(s->line, key + " needs a value");
    return s->value;
}

bool Settings::Flag(const std::string& key) {
    Setting* s = Take(key);
    if (s == nullptr) return false;
    // A bare word means yes. Giving "no" or "off" lets a control switch off a flag its style sets.
    if (s->bare || s->value == "yes" || s->value == "on") return true;
    if (s->value == "no" || s->value == "off") return false;
    throw TableError(s->line, key + " is yes or no");
}

std::optional<double> Settings::Number(const std::string& key) {
    Setting* s = Take(key);
    if (s == nullptr) return std::nullopt;
    return ToNumber(s->line, s->value);
}

std::optional<std::pair<double, double>> Settings::Pair(const std::string& key) {
    Setting* s = Take(key);
    if (s == nullptr) return std::nullopt;
    return ToPair(s->line, s->value);
}

std::optional<std::int32_t> Settings::Whole(const std::string& key, std::int32_t low, std::int32_t high) {
    Setting* s = Take(key);
    if (s == nullptr) return std::nullopt;
    const std::int32_t v = ToInt(s->line, s->value);
    // Both ends are allowed values.
    if (v < low || v > high)
        throw TableError(s->line, key + " is " + std::to_string(low) + " to " + std::to_string(high));
    return v;
}

std::optional<std::pair<std::int32_t, std::int32_t>> Settings::WholePair(const std::string& key) {
    const auto pair = Pair(key);
    if (!pair) return std::nullopt;
    const auto whole = [&](double v) {
        // Refuses 10.5 and 16385 but accepts -16384. The limit also keeps the cast below within
        // range.
        if (v != std::floor(v) || std::abs(v) > kMaxPixels)
            throw TableError(*LineOf(key), key + " takes whole numbers up to " + std::to_string(kMaxPixels));
        return static_cast<std::int32_t>(v);
    };
    return std::pair{whole(pair->first), whole(pair->second)};
}

const TableLine* Settings::LineOf(const std::string& key) const {
    auto found = values_.find(key);
    return found == values_.end() ? nullptr : &found->second.line;
}

void Settings::CheckAllUsed(const std::string& cls) const {
    // The map is sorted by key, so the error names the first unused key in that order, not the
    // first on the line.
    for (const auto& [k, v] : values_)
        if (!v.used) throw TableError(v.line, "a " + cls + " has no setting " + k);
}

} // namespace MV::TOOLS
