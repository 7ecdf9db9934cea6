#pragma once
// A message format with numbered placeholders ("%1%", "%2%" ...), as translators write them: a translation may
// put the arguments in another order or leave one out. "%%" is a percent sign; a '%' that starts no placeholder
// stands for itself. A parsed format is immutable, so one object may serve several threads at once.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace MV::GP {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PositionalFormat {
public:
    explicit PositionalFormat(std::u16string_view format);

    // Throws FormatError when a placeholder names an argument that is not given; unused arguments are ignored.
    [[nodiscard]] std::u16string Format(std::initializer_list<std::u16string_view> arguments) const;

    template <typename... Args>
    [[nodiscard]] std::u16string operator()(const Args&... arguments) const {
        return Format({std::u16string_view(arguments)...});
    }

private:
    struct Segment {
        std::u16string text; // literal text, when argument is 0
        unsigned argument;   // 1-based argument number, 0 for literal text
    };
    std::vector<Segment> segments_;
};

} // namespace MV::GP
