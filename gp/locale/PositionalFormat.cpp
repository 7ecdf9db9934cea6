/*
 * Splits a message format once into literal and argument segments, so that formatting is a single
 * pass of appends. The constructor scans from left to right and gathers literal text until a
 * complete placeholder forces it out as a segment of its own; Format then only reads segments_.
 */
#include "gp/locale/PositionalFormat.h"

namespace MV::GP {

namespace {
// Larger numbers are taken as literal text, so that a stray "%123456789%" cannot ask for a huge argument list.
constexpr unsigned kMaxArgument = 99;
} // namespace

PositionalFormat::PositionalFormat(std::u16string_view format) {
    std::u16string literal;
    std::size_t i = 0;
    while (i < format.size()) {
        const char16_t c = format[i];
        if (c != u'%') {
            literal += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            literal += u'%';
            i += 2;
            continue;
        }
        std::size_t j = i + 1;
        unsigned number = 0;
        // At most two digits are taken: in "%123%" the scan stops at the 3, which is no '%', so
        // the opening '%' becomes literal text.
        while (j < format.size() && j - i <= 2 && format[j] >= u'0' && format[j] <= u'9')
            number = number * 10 + static_cast<unsigned>(format[j++] - u'0');
        if (j > i + 1 && j < format.size() && format[j] == u'%' && number >= 1 && number <= kMaxArgument) {
            if (!literal.empty()) segments_.push_back({std::move(literal), 0});
            // A moved-from string has an unspecified value, so it is emptied before more text is
            // gathered in it.
            literal.clear();
            segments_.push_back({{}, number});
            i = j + 1;
        } else {
            // Only the '%' is consumed and scanning resumes right behind it, so "%x%1%" still
            // yields the text "%x" followed by argument 1.
            literal += u'%';
            ++i;
        }
    }
    if (!literal.empty()) segments_.push_back({std::move(literal), 0});
}

std::u16string PositionalFormat::Format(std::initializer_list<std::u16string_view> arguments) const {
    std::u16string result;
    for (const Segment& segment : segments_) {
        if (segment.argument == 0) {
            result += segment.text;
        } else if (segment.argument <= arguments.size()) {
            result += arguments.begin()[segment.argument - 1];
        } else {
            throw FormatError("the format names argument " + std::to_string(segment.argument) + " of " +
                              std::to_string(arguments.size()));
        }
    }
    return result;
}

} // namespace MV::GP
