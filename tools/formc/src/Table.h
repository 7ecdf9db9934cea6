#pragma once
// The readable tables the resource tools are fed: lines of words, '#' starting a comment, a word in double quotes
// keeping its spaces. Every line keeps its file and number, so that an error can point at it.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace MV::TOOLS {

struct TableLine {
    std::string file;
    int number = 0;
    int indent = 0;
    std::vector<std::string> words;
    std::vector<bool> quoted; // per word: it was written in double quotes
};

// An error in a table, told as "file:line: message".
class TableError : public std::runtime_error {
public:
    TableError(const TableLine& line, const std::string& message)
        : std::runtime_error(line.file + ":" + std::to_string(line.number) + ": " + message) {}
    TableError(const std::string& file, int number, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(number) + ": " + message) {}
};

// Splits text into its non-empty lines; an unclosed quote is an error on its line.
[[nodiscard]] std::vector<TableLine> ParseTable(std::string_view text, const std::string& file);
// Reads and splits a file; a file that cannot be read is an error at line 0.
[[nodiscard]] std::vector<TableLine> ReadTable(const std::string& path);
[[nodiscard]] std::string ReadFileBytes(const std::string& path);

// Numbers of a table: an integer, a decimal, a colour "RRGGBB" or "RRGGBBAA" (given as ARGB). Errors name the line.
[[nodiscard]] std::int32_t ToInt(const TableLine& line, const std::string& word);
[[nodiscard]] double ToNumber(const TableLine& line, const std::string& word);
[[nodiscard]] std::uint32_t ToColour(const TableLine& line, const std::string& word);
// "a,b" or "a..b".
[[nodiscard]] std::pair<double, double> ToPair(const TableLine& line, const std::string& word);

} // namespace MV::TOOLS
