#pragma once
// The key=value settings of one line of a form description, and the checks that every one is taken and well formed.

#include "tools/formc/src/Table.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace MV::TOOLS {

// No form is larger than this on either side, in pixels.
constexpr std::int32_t kMaxPixels = 16384;
// The most positions a stepped control or a switch value may take.
constexpr std::int32_t kMaxSteps = 1 << 20;

struct Setting {
    std::string value;
    bool bare = false; // a flag written without "="
    TableLine line;
    bool used = false;
};

// The settings of one control: its style's, then its own; each must be taken by the class, or it is an error.
class Settings {
public:
    // The words of `line` from `from` on; a later key replaces an earlier one.
    void Add(const TableLine& line, std::size_t from);
    void Merge(const Settings& other);
    // The setting, marked as taken; null when the line does not give it.
    Setting* Take(const std::string& key);
    std::optional<std::string> Text(const std::string& key);
    bool Flag(const std::string& key);
    std::optional<double> Number(const std::string& key);
    std::optional<std::pair<double, double>> Pair(const std::string& key);
    // A whole number in [low, high]: counts, ids, pixels.
    std::optional<std::int32_t> Whole(const std::string& key, std::int32_t low, std::int32_t high);
    // Two whole numbers of at most kMaxPixels in size: places and sizes.
    std::optional<std::pair<std::int32_t, std::int32_t>> WholePair(const std::string& key);
    const TableLine* LineOf(const std::string& key) const;
    // Throws for the first setting no one took, naming the class that has no such setting.
    void CheckAllUsed(const std::string& cls) const;

private:
    std::map<std::string, Setting> values_;
};

// The value among `choices` that the setting names, or an error that lists them.
template <class E>
E Choose(const Setting& s, std::initializer_list<std::pair<const char*, E>> choices) {
    std::string all;
    for (const auto& [name, value] : choices) {
        if (s.value == name) return value;
        all += all.empty() ? name : std::string(", ") + name;
    }
    throw TableError(s.line, "expected one of: " + all);
}

} // namespace MV::TOOLS
