#include "mgl/src/Controls/ValueFormat.h"

#include "mgl/src/Detail/TextItem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace MV::MGL {

namespace {

// Width and precision beyond two digits are dropped: no number is shown wider.
constexpr int kMostConversionDigits = 2;

bool IsIntegerConversion(char c) {
    return c == 'd' || c == 'i' || c == 'o' || c == 'u' || c == 'x' || c == 'X';
}

bool IsFloatConversion(char c) {
    return c == 'e' || c == 'E' || c == 'f' || c == 'g' || c == 'G';
}

// Literal text of a format: "%%" is one percent sign.
void AppendLiteral(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
}

// Formats are stored narrow: UTF-8, or Windows-1252 in older resources.
std::u16string DecodeFormatted(const std::string& text) {
    return DETAIL::DecodeStoredText(text);
}

} // namespace

std::string FitValueFormat(std::string_view format, ValueKind kind) {
    const std::size_t percent = format.find('%');
    if (kind == ValueKind::Note || kind == ValueKind::Channel || percent == std::string_view::npos)
        return std::string(format);
    const bool integer = kind == ValueKind::Integer;
    enum class State { Start, Width, AfterDot, Precision, Length } state = State::Start;
    bool widthSeen = false;
    std::string out(format.substr(0, percent + 1));
    std::size_t i = percent + 1;
    for (; i < format.size(); ++i) {
        const char c = format[i];
        bool ends = false;
        switch (c) {
        case ' ':
        case '#':
        case '+':
        case '-':
            if (state == State::Start) out.push_back(c);
            break;
        case '.':
            if (state == State::Start || state == State::Width) {
                if (!integer) out.push_back(c);
                state = State::AfterDot;
            }
            break;
        case '0':
            if (state == State::Start || state == State::Width) {
                out.push_back(c);
            } else if (state == State::AfterDot || state == State::Precision) {
                if (!integer) out.push_back(c);
                state = State::Precision;
            }
            break;
        case 'L':
        case 'h':
        case 'l':
            if (state == State::Start || state == State::Width || state == State::Precision) {
                out.push_back(c);
                state = State::Length;
            }
            break;
        case 'C':
        case 'S':
        case 'c':
        case 'n':
        case 'p':
        case 's':
            if (state != State::AfterDot && state != State::Length) {
                out.push_back('?');
                ends = true;
            }
            break;
        case 'E':
        case 'G':
        case 'e':
        case 'f':
        case 'g':
            if (state != State::AfterDot) {
                out.push_back(integer ? 'd' : c);
                ends = true;
            }
            break;
        case 'X':
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
            if (state != State::AfterDot && state != State::Length) {
                if (integer)
                    out.push_back(c);
                else
                    out += widthSeen ? ".1f" : "f";
                ends = true;
            }
            break;
        default:
            if (c >= '1' && c <= '9') {
                if (state == State::Start) {
                    widthSeen = true;
                    state = State::Width;
                    out.push_back(c);
                } else if (state == State::Width) {
                    out.push_back(c);
                } else if (state == State::AfterDot || state == State::Precision) {
                    if (!integer) out.push_back(c);
                    state = State::Precision;
                }
                break;
            }
            out.push_back(c);
            ends = true;
            break;
        }
        if (ends) {
            ++i;
            break;
        }
    }
    out.append(format.substr(std::min(i, format.size())));
    return out;
}

std::u16string FormatNumber(std::string_view format, double number) {
    std::string out;
    std::size_t percent = std::string_view::npos;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        percent = i;
        break;
    }
    if (percent == std::string_view::npos) {
        AppendLiteral(out, format);
        return DecodeFormatted(out);
    }
    AppendLiteral(out, format.substr(0, percent));
    // The conversion: flags, at most two digits of width and of precision, no length modifier, one letter.
    std::string conversion = "%";
    std::size_t i = percent + 1;
    while (i < format.size() && std::string_view(" #+-0").find(format[i]) != std::string_view::npos)
        conversion.push_back(format[i++]);
    int digits = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        if (digits++ < kMostConversionDigits) conversion.push_back(format[i]);
        ++i;
    }
    if (i < format.size() && format[i] == '.') {
        conversion.push_back(format[i++]);
        digits = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            if (digits++ < kMostConversionDigits) conversion.push_back(format[i]);
            ++i;
        }
    }
    while (i < format.size() && (format[i] == 'l' || format[i] == 'h' || format[i] == 'L'))
        ++i;
    std::array<char, 128> buffer{};
    if (i < format.size() && IsFloatConversion(format[i])) {
        conversion.push_back(format[i++]);
        std::snprintf(buffer.data(), buffer.size(), conversion.c_str(), number);
        out += buffer.data();
    } else if (i < format.size() && IsIntegerConversion(format[i])) {
        conversion.push_back(format[i++]);
        const double r = std::isfinite(number) ? std::round(number) : 0.0;
        const int whole = static_cast<int>(std::clamp(r, -2147483648.0, 2147483647.0));
        std::snprintf(buffer.data(), buffer.size(), conversion.c_str(), whole);
        out += buffer.data();
    } else {
        // No conversion this formatter can feed: the text stands as it was written.
        out += format.substr(percent, i - percent);
    }
    AppendLiteral(out, format.substr(std::min(i, format.size())));
    return DecodeFormatted(out);
}

} // namespace MV::MGL
