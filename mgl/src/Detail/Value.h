#pragma once
// The value type of the editable and tabular controls. A Value is a tagged number: a float, an integer, a note
// number (0..127), a MIDI channel (0 omni, 1..16) or a double. An AlphaNumericalValue adds a text and a kind for
// plain text, and can give the text form of its number. Both are plain copyable records.

#include <cstdint>
#include <string>

namespace MV::MGL {

enum class ValueKind : std::int32_t { Float = 0, Integer = 1, Note = 2, Channel = 3, Double = 4, Text = 5 };

class Value {
public:
    static constexpr std::int32_t kHighestNote = 127;
    static constexpr std::int32_t kHighestChannel = 16;

    Value() = default;
    static Value MakeFloat(float v) {
        Value r;
        r.SetFloat(v);
        return r;
    }
    // An integer kind (integer, note or channel) with the value as given, unchecked.
    static Value MakeInteger(std::int32_t v, ValueKind kind = ValueKind::Integer) {
        Value r;
        r.kind_ = kind;
        r.number_ = v;
        return r;
    }
    static Value MakeDouble(double v) {
        Value r;
        r.SetDouble(v);
        return r;
    }

    void Reset() { *this = Value(); }
    void SetFloat(float v) { Store(ValueKind::Float, v); }
    void SetInt(std::int32_t v) { Store(ValueKind::Integer, v); }
    void SetDouble(double v) { Store(ValueKind::Double, v); }
    // Values above 127 become 127; nothing is raised.
    void SetNote(std::int32_t v) { Store(ValueKind::Note, v > kHighestNote ? kHighestNote : v); }
    // Clamped into 0..16.
    void SetChannel(std::int32_t v) {
        Store(ValueKind::Channel, v < 0 ? 0 : (v > kHighestChannel ? kHighestChannel : v));
    }

    [[nodiscard]] ValueKind GetKind() const { return kind_; }
    [[nodiscard]] bool IsInteger() const {
        return kind_ == ValueKind::Integer || kind_ == ValueKind::Note || kind_ == ValueKind::Channel;
    }
    // 0 for text and unknown kinds.
    [[nodiscard]] double GetAsDouble() const;
    // Floats and doubles round to the nearest integer, ties to even, within the Int32 range; NaN gives 0.
    [[nodiscard]] std::int32_t GetAsInt() const;
    // A value of that kind at its lowest or highest; payload 0 for text and unknown kinds.
    [[nodiscard]] static Value GetMinimum(ValueKind kind);
    [[nodiscard]] static Value GetMaximum(ValueKind kind);
    // Keeps this kind and takes the other's number, with the setters' limits.
    void ConvertFrom(const Value& other);
    // The payloads compared as this value's kind; false for text and unknown kinds.
    [[nodiscard]] bool IsGreater(const Value& other) const;
    [[nodiscard]] bool IsLess(const Value& other) const;

    friend bool operator==(const Value&, const Value&) = default;

protected:
    void Store(ValueKind kind, double number) {
        kind_ = kind;
        number_ = number;
    }
    [[nodiscard]] double RawNumber() const { return number_; }

private:
    ValueKind kind_ = ValueKind::Float;
    // Every payload (Float32, Int32, Float64) is held exactly as a double.
    double number_ = 0.0;
};

class AlphaNumericalValue : public Value {
public:
    AlphaNumericalValue() { Store(ValueKind::Text, 0.0); }
    explicit AlphaNumericalValue(std::u16string text)
        : text_(std::move(text)) {
        Store(ValueKind::Text, 0.0);
    }
    explicit AlphaNumericalValue(const Value& value)
        : Value(value) {}

    void SetText(std::u16string text) {
        Store(ValueKind::Text, RawNumber());
        text_ = std::move(text);
    }
    [[nodiscard]] const std::u16string& GetText() const { return text_; }
    // Refreshes the text from the number: floats with 9 significant digits, doubles with 17, integers in
    // decimal, always with a point and never grouped, whatever the locale. Text keeps its text.
    const std::u16string& UpdateText();
    // The number; text read as a number, 0 when it is not one.
    [[nodiscard]] float GetAsFloat() const;
    // Text takes the other's text form and stays text; other kinds take the other's number.
    void Assign(const AlphaNumericalValue& other);
    // Texts compare by the user's locale without case; numbers as Value.
    [[nodiscard]] bool IsGreater(const AlphaNumericalValue& other) const;
    [[nodiscard]] bool IsLess(const AlphaNumericalValue& other) const;

    friend bool operator==(const AlphaNumericalValue&, const AlphaNumericalValue&) = default;

private:
    std::u16string text_;
};

} // namespace MV::MGL
