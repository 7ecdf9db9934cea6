#pragma once
// One settings file: named values, each a 32-bit number or a text, kept as UTF-8 lines
//     Name=dword:123
//     Name=string:"text with \" and \\ escaped"
// Numbers are plain decimal whatever the locale. Lines that are not values (comments, or anything this version does
// not understand) are kept as they stand and written back, so that a save loses nothing that was there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MV::GP::DETAIL {

struct SettingValue {
    enum class Type { Number, Text };
    Type type = Type::Number;
    std::uint32_t number = 0;
    std::u16string text;

    friend bool operator==(const SettingValue&, const SettingValue&) = default;
};

class SettingsFile {
public:
    // A value name: printable ASCII without '=', neither starting with '#' or a blank nor ending with a blank.
    [[nodiscard]] static bool IsValidName(std::string_view name);

    void Parse(std::string_view bytes);
    [[nodiscard]] std::string Serialize() const;

    [[nodiscard]] const SettingValue* Find(std::string_view name) const;
    // False for an invalid name. A text is stored up to its first zero character.
    [[nodiscard]] bool Set(std::string_view name, SettingValue value);
    bool Remove(std::string_view name);
    // Removes every value below the key: names that start with key + '\'. Returns the count removed.
    std::size_t RemoveKey(std::string_view key);
    [[nodiscard]] std::size_t ValueCount() const;

private:
    struct Line {
        std::string raw; // for a line that holds no value
        std::string name;
        std::optional<SettingValue> value;
    };
    std::vector<Line> lines_;
};

} // namespace MV::GP::DETAIL
