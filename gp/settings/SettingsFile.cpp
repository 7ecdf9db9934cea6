/*
 * Turns the bytes of a settings file into a list of lines and back, and edits the values in
 * between. Parse keeps a line either as a named value or as raw text, so comments and lines it
 * cannot read survive a rewrite by Serialize. QuoteText and UnquoteText have to stay inverse to
 * each other, or a saved text would be lost or changed at the next load. Lookups and edits work on
 * named values and pass over raw lines.
 */
#include "gp/settings/SettingsFile.h"

#include "gp/text/Convert.h"

#include <algorithm>
#include <charconv>

namespace MV::GP::DETAIL {

namespace {

constexpr std::string_view kNumberPrefix = "dword:";
constexpr std::string_view kTextPrefix = "string:";

void AppendHexEscape(std::string& out, char16_t unit) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xF];
}

// Quoted UTF-8 text; an unpaired surrogate is written as \uXXXX, so that every UTF-16 text comes back unchanged.
std::string QuoteText(std::u16string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        // Both halves of a surrogate pair are converted together into one UTF-8 sequence, and the
        // extra ++i skips the low half. A half on its own falls through to the escape below.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out += WStringToUtf8(text.substr(i, 2));
            ++i;
        } else if (c == u'"' || c == u'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == u'\n') {
            // Line breaks have to be escaped because Parse splits the file at them before it looks
            // at quotes.
            out += "\\n";
        } else if (c == u'\r') {
            out += "\\r";
        } else if (c == u'\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) {
            AppendHexEscape(out, c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += WStringToUtf8(text.substr(i, 1));
        }
    }
    out += '"';
    return out;
}

std::optional<std::u16string> UnquoteText(std::string_view quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
    quoted = quoted.substr(1, quoted.size() - 2);
    std::u16string out;
    std::size_t i = 0;
    while (i < quoted.size()) {
        const std::size_t special = quoted.find_first_of("\\\"", i);
        const std::string_view run = quoted.substr(i, special - i);
        if (!run.empty()) {
            const std::u16string wide = Utf8ToWString(run);
            // The run is not empty, so an empty result is taken as a failed conversion.
            if (wide.empty()) return std::nullopt;
            out += wide;
        }
        if (special == std::string_view::npos) break;
        // A bare quote inside the text, or a backslash as its last character, rejects the whole
        // value.
        if (quoted[special] == '"' || special + 1 >= quoted.size()) return std::nullopt;
        const char kind = quoted[special + 1];
        i = special + 2;
        switch (kind) {
        case '"':
        case '\\':
            out += static_cast<char16_t>(kind);
            break;
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        case 't':
            out += u'\t';
            break;
        case 'u': {
            unsigned value = 0;
            if (i + 4 > quoted.size()) return std::nullopt;
            const auto [end, error] = std::from_chars(quoted.data() + i, quoted.data() + i + 4, value, 16);
            if (error != std::errc() || end != quoted.data() + i + 4) return std::nullopt;
            out += static_cast<char16_t>(value);
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

bool ParseValue(std::string_view text, SettingValue& value) {
    if (text.starts_with(kNumberPrefix)) {
        text.remove_prefix(kNumberPrefix.size());
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value.number, 10);
        value.type = SettingValue::Type::Number;
        // The whole remainder has to be digits: dword:12x fails, and Parse then keeps the line as
        // raw text.
        return !text.empty() && error == std::errc() && end == text.data() + text.size();
    }
    if (text.starts_with(kTextPrefix)) {
        std::optional<std::u16string> unquoted = UnquoteText(text.substr(kTextPrefix.size()));
        if (!unquoted) return false;
        value.type = SettingValue::Type::Text;
        value.text = std::move(*unquoted);
        return true;
    }
    return false;
}

} // namespace

bool SettingsFile::IsValidName(std::string_view name) {
    // A leading '#' is refused so that a line such as #a=dword:1 stays a comment. '=' is refused
    // below because Parse splits at the first one.
    if (name.empty() || name.front() == '#' || name.front() == ' ' || name.back() == ' ') return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '='; });
}

void SettingsFile::Parse(std::string_view bytes) {
    lines_.clear();
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A last line without a line break is accepted; Serialize then adds the break.
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        // A value line may end in CR LF; any other line is kept byte for byte.
        std::string_view content = line;
        if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
        const std::size_t equals = content.find('=');
        SettingValue value;
        if (equals != std::string_view::npos && IsValidName(content.substr(0, equals)) &&
            ParseValue(content.substr(equals + 1), value))
            lines_.push_back({{}, std::string(content.substr(0, equals)), std::move(value)});
        else
            lines_.push_back({std::string(line), {}, std::nullopt});
    }
}

std::string SettingsFile::Serialize() const {
    std::string out;
    for (const Line& line : lines_) {
        if (!line.value) {
            out += line.raw;
        } else {
            out += line.name;
            out += '=';
            if (line.value->type == SettingValue::Type::Number) {
                char digits[16];
                // to_chars writes no terminating zero, so the digits are appended up to end.
                const auto [end, error] = std::to_chars(digits, digits + sizeof(digits), line.value->number);
                out += kNumberPrefix;
                out.append(digits, end);
            } else {
                out += kTextPrefix;
                out += QuoteText(line.value->text);
            }
        }
        out += '\n';
    }
    return out;
}

// The pointer leads into lines_ and must not be used after the next Parse, Set or removal.
const SettingValue* SettingsFile::Find(std::string_view name) const {
    // A name that a hand-edited file lists twice has the value of its last line.
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line)
        if (line->value && line->name == name) return &*line->value;
    return nullptr;
}

bool SettingsFile::Set(std::string_view name, SettingValue value) {
    if (!IsValidName(name)) return false;
    if (value.type == SettingValue::Type::Text) value.text = value.text.substr(0, value.text.find(u'\0'));
    auto first = std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.value && l.name == name; });
    if (first == lines_.end()) {
        lines_.push_back({{}, std::string(name), std::move(value)});
        return true;
    }
    // The first line keeps its place and later ones of that name go; otherwise Find, which
    // searches from the end, would return an old value. With a=1, b=2, a=3, setting a to 4 leaves
    // a=4, b=2.
    first->value = std::move(value);
    lines_.erase(
        std::remove_if(std::next(first), lines_.end(), [&](const Line& l) { return l.value && l.name == name; }),
        lines_.end());
    return true;
}

bool SettingsFile::Remove(std::string_view name) {
    const std::size_t before = lines_.size();
    // Removes all lines of the name, since an earlier duplicate would otherwise come back into
    // force.
    std::erase_if(lines_, [&](const Line& l) { return l.value && l.name == name; });
    return lines_.size() != before;
}

std::size_t SettingsFile::RemoveKey(std::string_view key) {
    if (key.empty()) return 0;
    // The added backslash limits the match to whole levels: the key View removes View\Zoom, but
    // neither Viewer\Zoom nor View itself.
    const std::string prefix = std::string(key) + '\\';
    return std::erase_if(lines_, [&](const Line& l) { return l.value && l.name.starts_with(prefix); });
}

// Counts lines, so a name listed twice counts twice and raw lines do not count.
std::size_t SettingsFile::ValueCount() const {
    return static_cast<std::size_t>(
        std::count_if(lines_.begin(), lines_.end(), [](const Line& l) { return l.value.has_value(); }));
}

} // namespace MV::GP::DETAIL
