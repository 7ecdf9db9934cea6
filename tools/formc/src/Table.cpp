/*
 * Splits table text into lines of words and converts single words to numbers, colours and pairs.
 * ReadTable loads a file's bytes and hands them to ParseTable; the converters are called later
 * with a line and a word, so that a bad value is reported at its place in the table. Failures are
 * thrown as TableError, and a converter accepts a word only when all of it was used up.
 */
#include "tools/formc/src/Table.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace MV::TOOLS {

std::vector<TableLine> ParseTable(std::string_view text, const std::string& file) {
    std::vector<TableLine> lines;
    int number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        ++number;
        TableLine line{file, number, 0, {}, {}};
        while (line.indent < static_cast<int>(raw.size()) && (raw[line.indent] == ' ' || raw[line.indent] == '\t'))
            ++line.indent;
        std::size_t i = 0;
        while (i < raw.size()) {
            const char c = raw[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
                continue;
            }
            // A '#' opens a comment only where a word would start; inside a word, as in a#b, it is
            // an ordinary character.
            if (c == '#') break;
            std::string word;
            bool quoted = false;
            // A word runs to the next space; a quoted part may hold spaces ("text=\"Low cut\"").
            while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t' && raw[i] != '\r') {
                if (raw[i] == '"') {
                    // The search stays within raw, so a quoted part cannot run on into the next
                    // line. An empty pair of quotes still makes a word, empty but marked as
                    // quoted.
                    const std::size_t close = raw.find('"', i + 1);
                    if (close == std::string_view::npos) throw TableError(line, "unclosed quote");
                    word.append(raw.substr(i + 1, close - i - 1));
                    quoted = true;
                    i = close + 1;
                } else {
                    word.push_back(raw[i++]);
                }
            }
            line.words.push_back(std::move(word));
            line.quoted.push_back(quoted);
        }
        // Blank and comment lines are dropped but were counted in number. Every line returned
        // therefore has a words[0], which Theme::Load reads without a check.
        if (!line.words.empty()) lines.push_back(std::move(line));
        if (end == text.size()) break;
    }
    return lines;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TableError(path, 0, "cannot read the file");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<TableLine> ReadTable(const std::string& path) {
    return ParseTable(ReadFileBytes(path), path);
}

std::int32_t ToInt(const TableLine& line, const std::string& word) {
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // An empty or overflowing word sets ec; the comparison with the end refuses a tail, as in
    // 12px, where parsing stops at the p.
    if (ec != std::errc() || end != word.data() + word.size()) throw TableError(line, "not a whole number: " + word);
    return v;
}

double ToNumber(const TableLine& line, const std::string& word) {
    double v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size()) throw TableError(line, "not a number: " + word);
    return v;
}

std::uint32_t ToColour(const TableLine& line, const std::string& word) {
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v, 16);
    if (ec != std::errc() || end != word.data() + word.size() || (word.size() != 6 && word.size() != 8))
        throw TableError(line, "not a colour (RRGGBB or RRGGBBAA): " + word);
    // Six digits are made opaque: 336699 becomes 0xFF336699. With eight, the alpha moves from the
    // low byte to the top: 33669980 becomes 0x80336699.
    if (word.size() == 6) return 0xFF000000u | v;
    return (v >> 8) | ((v & 0xFFu) << 24);
}

std::pair<double, double> ToPair(const TableLine& line, const std::string& word) {
    std::size_t split = word.find("..");
    std::size_t skip = 2;
    // The ".." form is tried first, so 0.5..2 splits at index 3 into 0.5 and 2. A word with
    // nothing before the dots falls through to the comma form. The order of the two numbers is not
    // checked.
    if (split == std::string::npos || split == 0) {
        split = word.find(',');
        skip = 1;
    }
    if (split == std::string::npos) throw TableError(line, "expected two numbers (a,b or a..b): " + word);
    return {ToNumber(line, word.substr(0, split)), ToNumber(line, word.substr(split + skip))};
}

} // namespace MV::TOOLS
