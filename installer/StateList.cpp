#include "installer/StateList.h"

namespace MV::INSTALLER {

namespace {

constexpr char kSeparator = ',';
constexpr char kQuote = '"';

// A value that would not read back bare: one with a space (the installer's own rule), a comma (it would end the value)
// or a leading quote (it would open a quoted value).
bool NeedsQuotes(std::string_view value) {
    return value.find(' ') != std::string_view::npos || value.find(kSeparator) != std::string_view::npos ||
           (!value.empty() && value.front() == kQuote);
}

// The quoted value at the start of rest (its opening quote already removed): the text up to the first quote that is
// not followed by another. npos when there is no closing quote.
std::size_t FindClosingQuote(std::string_view rest) {
    std::size_t at = 0;
    while (true) {
        at = rest.find(kQuote, at);
        if (at == std::string_view::npos) return at;
        if (at + 1 == rest.size() || rest[at + 1] != kQuote) return at;
        at += 2;
    }
}

bool ReadInto(std::string_view rest, StateList& list) {
    while (!rest.empty()) {
        const std::size_t comma = rest.find(kSeparator);
        if (comma == std::string_view::npos || comma == 0) return false;
        std::string& value = list[std::string(rest.substr(0, comma))];
        rest.remove_prefix(comma + 1);
        if (rest.empty()) {
            value.clear();
            return true;
        }
        if (rest.front() == kQuote) {
            rest.remove_prefix(1);
            const std::size_t close = FindClosingQuote(rest);
            if (close == std::string_view::npos) return false;
            value.assign(rest.substr(0, close));
            rest.remove_prefix(close + 1);
            if (rest.empty()) return true;
            if (rest.front() != kSeparator) return false;
            rest.remove_prefix(1);
            if (rest.empty()) return false;
            continue;
        }
        const std::size_t end = rest.find(kSeparator);
        if (end == std::string_view::npos) {
            value.assign(rest);
            return true;
        }
        value.assign(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return true;
}

} // namespace

bool ReadStateList(std::string_view text, StateList& list) {
    list.clear();
    if (ReadInto(text, list)) return true;
    list.clear();
    return false;
}

bool ReadStateList(const char* text, StateList& list) {
    return ReadStateList(text != nullptr ? std::string_view(text) : std::string_view(), list);
}

std::string WriteStateList(const StateList& list) {
    std::string text;
    for (const auto& [name, value] : list) {
        if (!text.empty()) text += kSeparator;
        text += name;
        text += kSeparator;
        if (NeedsQuotes(value)) {
            text += kQuote;
            text += value;
            text += kQuote;
        } else {
            text += value;
        }
    }
    return text;
}

} // namespace MV::INSTALLER
