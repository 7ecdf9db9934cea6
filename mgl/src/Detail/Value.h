#pragma once
// A tagged number of value edits, list cells and menus: a float, an integer, a note number (0..127), a MIDI
// channel (0 omni, 1..16) or a double.

#include <cmath>
#include <cstdint>

namespace MV::MGL {

enum class ValueKind : std::int32_t { Float = 0, Integer = 1, Note = 2, Channel = 3, Double = 4 };

struct Value {
    ValueKind kind = ValueKind::Float;
    double number = 0.0; // a float is kept at Float32 precision, the integer kinds as whole numbers

    static Value MakeFloat(float v) { return {ValueKind::Float, static_cast<double>(v)}; }
    static Value MakeInteger(std::int32_t v, ValueKind kind = ValueKind::Integer) {
        return {kind, static_cast<double>(v)};
    }
    static Value MakeDouble(double v) { return {ValueKind::Double, v}; }

    [[nodiscard]] bool IsInteger() const {
        return kind == ValueKind::Integer || kind == ValueKind::Note || kind == ValueKind::Channel;
    }
    [[nodiscard]] double AsDouble() const { return number; }
    // Floats and doubles round to the nearest integer; NaN reads as 0.
    [[nodiscard]] std::int32_t AsInteger() const {
        if (!(number == number)) return 0;
        const double r = std::round(number);
        if (r >= 2147483647.0) return 2147483647;
        if (r <= -2147483648.0) return -2147483647 - 1;
        return static_cast<std::int32_t>(r);
    }
    friend bool operator==(const Value&, const Value&) = default;
};

} // namespace MV::MGL
