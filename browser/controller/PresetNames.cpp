/*
 * Checks preset names and counts a taken name up until it is free. CheckPresetName judges the text
 * alone and gives the first problem it meets, which DescribePresetNameProblem turns into words for
 * the user. NextFreePresetName asks its callback about each candidate and uses ReadWholeInteger
 * and ToText to renumber the ending. No state is kept between calls.
 */
#include "browser/controller/PresetNames.h"

#include <cstdint>
#include <optional>

namespace MV::TAV::GUI {

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// The value of a text that reads whole as a decimal integer the way a text stream reads one: blanks before, an
// optional sign, digits, blanks after. Blanks alone or a lone sign read as 0.
std::optional<std::int64_t> ReadWholeInteger(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Leaves room for one more digit and for the caller's plus one: the largest result is
        // 9223372036854775799, eight below INT64_MAX.
        if (value > (INT64_MAX - 9) / 10) return std::nullopt;
        value = value * 10 + (text[i] - u'0');
    }
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i != text.size()) return std::nullopt;
    return negative ? -value : value;
}

std::u16string ToText(std::int64_t value) {
    const std::string narrow = std::to_string(value);
    return {narrow.begin(), narrow.end()};
}

} // namespace

PresetNameProblem CheckPresetName(std::u16string_view name) {
    bool blank = true;
    for (char16_t c : name)
        blank = blank && IsBlank(c);
    // An empty name leaves blank true and ends here, so front() below has a character to read.
    if (blank) return PresetNameProblem::Empty;
    if (name.size() > kMaxPresetNameLength) return PresetNameProblem::TooLong;
    for (char16_t c : name) {
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) return PresetNameProblem::Separator;
    }
    if (name.front() == u'.') return PresetNameProblem::Reserved;
    return PresetNameProblem::None;
}

std::u16string DescribePresetNameProblem(PresetNameProblem problem) {
    switch (problem) {
    case PresetNameProblem::None:
        return {};
    case PresetNameProblem::Empty:
        return u"Please give the preset a name.";
    case PresetNameProblem::TooLong:
        return u"The preset name is too long.";
    case PresetNameProblem::Separator:
        return u"A preset name cannot contain a slash, a backslash or a control character.";
    case PresetNameProblem::Reserved:
        return u"A preset name cannot begin with a full stop.";
    // Not an answer of CheckPresetName, which sees no other names.
    case PresetNameProblem::Taken:
        return u"Another preset has this name already.";
    }
    return {};
}

std::u16string NextFreePresetName(const std::u16string& name, const std::function<bool(const std::u16string&)>& taken) {
    std::u16string candidate = name;
    while (taken(candidate)) {
        // The longest suffix that reads whole, grown from the end until one does not.
        std::size_t suffix = 0;
        std::int64_t value = 0;
        for (std::size_t length = 1; length <= candidate.size(); ++length) {
            const auto read = ReadWholeInteger(std::u16string_view(candidate).substr(candidate.size() - length));
            // Every ending of a readable text reads too, so the first failure ends the search.
            if (!read) break;
            suffix = length;
            value = *read;
        }
        std::int64_t number = 1;
        if (suffix > 0) {
            candidate.resize(candidate.size() - suffix);
            number = value + 1;
        }
        // "Bass 9" loses " 9" and becomes "Bass10", "Pad-3" becomes "Pad-2", "Lead" becomes
        // "Lead1". The loop ends only when taken answers false.
        candidate += ToText(number);
    }
    return candidate;
}

} // namespace MV::TAV::GUI
