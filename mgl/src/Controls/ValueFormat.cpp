/*
 * Shows a number through a stored printf-style format in two stages. FitValueFormat rewrites the
 * first conversion so that its letter suits the value's kind. FormatNumber takes the resulting
 * text apart again, builds a bounded conversion from it and hands only that to snprintf. It
 * chooses between an int and a double by the letter it finds, not by the kind, and shows a
 * conversion it cannot feed as plain text.
 */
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

// 'F', 'a' and 'A' are not listed, so "%F" is shown as written.
bool IsFloatConversion(char c) {
    return c == 'e' || c == 'E' || c == 'f' || c == 'g' || c == 'G';
}

// Literal text of a format: "%%" is one percent sign.
void AppendLiteral(std::string& out, std::string_view text) {
    // A single '%' is copied like any other character, so with "%d/%d" the second conversion
    // appears as the text "%d".
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
}

// Formats are stored narrow: UTF-8, or Windows-1252 in older resources.
std::u16string DecodeFormatted(const std::string& text) {
    return DETAIL::DecodeStoredText(text);
}

// Walks the one conversion of a format character by character and writes what a value of the kind can take:
// an integer kind keeps no precision and converts with its own letter, a float kind with a float letter, and a
// letter that takes no number becomes '?'.
class ConversionFitter {
public:
    ConversionFitter(std::string& out, bool integer)
        : out_(out)
        , integer_(integer) {}

    // True at the character that ends the conversion (it has been written).
    bool Take(char c) {
        switch (c) {
        case ' ':
        case '#':
        case '+':
        case '-':
            // Flags count only ahead of the width; later ones are dropped.
            if (state_ == State::Start) out_.push_back(c);
            return false;
        case '.':
            Dot();
            return false;
        case '0':
            Zero();
            return false;
        case 'L':
        case 'h':
        case 'l':
            LengthModifier(c);
            return false;
        case 'C':
        case 'S':
        case 'c':
        case 'n':
        case 'p':
        case 's':
            return NoNumberLetter();
        case 'E':
        case 'G':
        case 'e':
        case 'f':
        case 'g':
            return FloatLetter(c);
        case 'X':
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
            return IntegerLetter(c);
        default:
            if (c >= '1' && c <= '9') {
                Digit(c);
                return false;
            }
            // Any other character ends the conversion and is kept, so "%%" comes through whole.
            out_.push_back(c);
            return true;
        }
    }

private:
    // The parts of a conversion in reading order. The state decides whether a character is still
    // allowed and whether a digit belongs to the width or the precision.
    enum class State { Start, Width, AfterDot, Precision, Length };

    // An integer kind writes neither the dot nor the digits after it but still passes through the
    // states, so "%.2f" becomes "%d".
    void Dot() {
        if (state_ != State::Start && state_ != State::Width) return;
        if (!integer_) out_.push_back('.');
        state_ = State::AfterDot;
    }

    void Zero() {
        if (state_ == State::Start || state_ == State::Width) {
            // A leading zero is a flag and leaves the state at Start, so in "%05d" the 5 still
            // begins the width.
            out_.push_back('0');
        } else if (state_ == State::AfterDot || state_ == State::Precision) {
            if (!integer_) out_.push_back('0');
            state_ = State::Precision;
        }
    }

    void Digit(char c) {
        if (state_ == State::Start) {
            widthSeen_ = true;
            state_ = State::Width;
            out_.push_back(c);
        } else if (state_ == State::Width) {
            out_.push_back(c);
        } else if (state_ == State::AfterDot || state_ == State::Precision) {
            if (!integer_) out_.push_back(c);
            state_ = State::Precision;
        }
    }

    void LengthModifier(char c) {
        if (state_ != State::Start && state_ != State::Width && state_ != State::Precision) return;
        // The modifier is kept here and left out by FormatNumber, so "%lf" for a float kind prints
        // as "%f".
        out_.push_back(c);
        state_ = State::Length;
    }

    bool NoNumberLetter() {
        if (state_ == State::AfterDot || state_ == State::Length) return false;
        // The '?' makes this a conversion that FormatNumber does not feed: "%s" becomes "%?" and
        // is shown that way.
        out_.push_back('?');
        return true;
    }

    bool FloatLetter(char c) {
        if (state_ == State::AfterDot) return false;
        out_.push_back(integer_ ? 'd' : c);
        return true;
    }

    bool IntegerLetter(char c) {
        if (state_ == State::AfterDot || state_ == State::Length) return false;
        // A float kind turns an integer letter into 'f', with one decimal if a width was given:
        // "%5d" becomes "%5.1f", while "%d" becomes "%f" with the C default of six decimals.
        if (integer_)
            out_.push_back(c);
        else
            out_ += widthSeen_ ? ".1f" : "f";
        return true;
    }

    std::string& out_;
    const bool integer_;
    State state_ = State::Start;
    bool widthSeen_ = false;
};

} // namespace

std::string FitValueFormat(std::string_view format, ValueKind kind) {
    const std::size_t percent = format.find('%');
    if (kind == ValueKind::Note || kind == ValueKind::Channel || percent == std::string_view::npos)
        return std::string(format);
    std::string out(format.substr(0, percent + 1));
    ConversionFitter fitter(out, kind == ValueKind::Integer);
    std::size_t i = percent + 1;
    while (i < format.size() && !fitter.Take(format[i]))
        ++i;
    // Take has already written the character it stopped at, so the rest is copied from the one
    // after it. A format that ends inside its conversion has nothing left to copy.
    if (i < format.size()) ++i;
    out.append(format.substr(std::min(i, format.size())));
    return out;
}

std::u16string FormatNumber(std::string_view format, double number) {
    std::string out;
    std::size_t percent = std::string_view::npos;
    // Looks for the first '%' that does not open a "%%" pair: in "%%%d" the pair is skipped and
    // the conversion begins at the third character.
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
    // A '*' is accepted neither here nor below, so snprintf is never told to fetch a width or
    // precision from an argument that was not passed.
    while (i < format.size() && std::string_view(" #+-0").find(format[i]) != std::string_view::npos)
        conversion.push_back(format[i++]);
    int digits = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        // Digits over the limit are read but not passed on: "%123f" prints as "%12f".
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
    // The argument is a plain double or int, so a modifier such as 'l' kept before 'd' would make
    // snprintf read the wrong type.
    while (i < format.size() && (format[i] == 'l' || format[i] == 'h' || format[i] == 'L'))
        ++i;
    std::array<char, 128> buffer{};
    if (i < format.size() && IsFloatConversion(format[i])) {
        conversion.push_back(format[i++]);
        // Output longer than 127 characters is cut to fit the buffer: "%f" of 1e300 would need
        // over 300.
        std::snprintf(buffer.data(), buffer.size(), conversion.c_str(), number);
        out += buffer.data();
    } else if (i < format.size() && IsIntegerConversion(format[i])) {
        conversion.push_back(format[i++]);
        // Halves round away from zero, so 2.5 shows as 3 and -2.5 as -3; NaN and infinity show as
        // 0. The clamp must come before the cast, because converting a double outside the range of
        // int is undefined: 3e9 shows as 2147483647.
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
