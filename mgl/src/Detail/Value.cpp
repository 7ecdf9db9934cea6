/*
 * Converts, limits and compares numbers that carry a kind, and turns them into text and back. The
 * number is held as a double, and the kind decides how it is read. In conversions and comparisons
 * the kind of the object called governs, and the other operand is read to suit it. Text is an
 * extra kind that the numeric code treats as 0 and the alphanumeric class handles before falling
 * back to it.
 */
#include "mgl/src/Detail/Value.h"

#include "gp/text/Case.h"
#include "gp/text/Convert.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace MV::MGL {

namespace {

// Relies on the enum order: Float to Double are 0 to 4, and Text lies outside.
bool IsKnownNumber(ValueKind kind) {
    return kind >= ValueKind::Float && kind <= ValueKind::Double;
}

// to_chars ignores the locale. Even a double with 17 digits, sign and exponent takes about 24
// characters, so the buffer cannot run out.
std::u16string Decimal(double v, int significant) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, significant);
    return GP::Utf8ToWString(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

} // namespace

double Value::GetAsDouble() const {
    return IsKnownNumber(kind_) ? number_ : 0.0;
}

std::int32_t Value::GetAsInt() const {
    if (IsInteger()) return static_cast<std::int32_t>(number_);
    if (kind_ != ValueKind::Float && kind_ != ValueKind::Double) return 0;
    // NaN is the only value unequal to itself. It would pass both range checks below and reach a
    // cast that is undefined for it.
    if (!(number_ == number_)) return 0;
    const double r = std::nearbyint(number_);
    // The limits are applied before the cast, because converting a double outside the integer
    // range is undefined.
    if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

Value Value::GetMinimum(ValueKind kind) {
    Value v;
    switch (kind) {
    case ValueKind::Float:
        // The negated maximum is needed because numeric_limits<float>::min() is the smallest
        // positive normal value, not the lowest.
        v.Store(kind, -std::numeric_limits<float>::max());
        break;
    case ValueKind::Integer:
        v.Store(kind, std::numeric_limits<std::int32_t>::min());
        break;
    case ValueKind::Note:
        v.Store(kind, 0);
        break;
    case ValueKind::Channel:
        // The lowest channel is 1, although SetChannel also accepts 0.
        v.Store(kind, 1);
        break;
    case ValueKind::Double:
        v.Store(kind, -std::numeric_limits<double>::max());
        break;
    default:
        v.Store(kind, 0);
        break;
    }
    return v;
}

Value Value::GetMaximum(ValueKind kind) {
    Value v;
    switch (kind) {
    case ValueKind::Float:
        v.Store(kind, std::numeric_limits<float>::max());
        break;
    case ValueKind::Integer:
        v.Store(kind, std::numeric_limits<std::int32_t>::max());
        break;
    case ValueKind::Note:
        v.Store(kind, kHighestNote);
        break;
    case ValueKind::Channel:
        v.Store(kind, kHighestChannel);
        break;
    case ValueKind::Double:
        v.Store(kind, std::numeric_limits<double>::max());
        break;
    default:
        v.Store(kind, 0);
        break;
    }
    return v;
}

// Goes through the setters, so a float 200.0 becomes note 127. A text source gives 0, and a target
// of kind Text stays unchanged.
void Value::ConvertFrom(const Value& other) {
    switch (kind_) {
    case ValueKind::Float:
        SetFloat(static_cast<float>(other.GetAsDouble()));
        break;
    case ValueKind::Integer:
        SetInt(other.GetAsInt());
        break;
    case ValueKind::Note:
        SetNote(other.GetAsInt());
        break;
    case ValueKind::Channel:
        SetChannel(other.GetAsInt());
        break;
    case ValueKind::Double:
        SetDouble(other.GetAsDouble());
        break;
    default:
        break;
    }
}

// The outcome can depend on which side is asked: Integer 2 is not less than Float 2.4, since that
// rounds to 2, yet Float 2.4 is greater than Integer 2.
bool Value::IsGreater(const Value& other) const {
    switch (kind_) {
    case ValueKind::Float:
        return static_cast<float>(number_) > static_cast<float>(other.GetAsDouble());
    case ValueKind::Integer:
    case ValueKind::Note:
    case ValueKind::Channel:
        return GetAsInt() > other.GetAsInt();
    case ValueKind::Double:
        return number_ > other.GetAsDouble();
    default:
        return false;
    }
}

bool Value::IsLess(const Value& other) const {
    switch (kind_) {
    case ValueKind::Float:
        return static_cast<float>(number_) < static_cast<float>(other.GetAsDouble());
    case ValueKind::Integer:
    case ValueKind::Note:
    case ValueKind::Channel:
        return GetAsInt() < other.GetAsInt();
    case ValueKind::Double:
        return number_ < other.GetAsDouble();
    default:
        return false;
    }
}

const std::u16string& AlphaNumericalValue::UpdateText() {
    switch (GetKind()) {
    case ValueKind::Float:
        // Nine digits are enough to get the same float back, so 0.1f shows as 0.100000001.
        text_ = Decimal(static_cast<float>(RawNumber()), 9);
        break;
    case ValueKind::Double:
        text_ = Decimal(RawNumber(), 17);
        break;
    case ValueKind::Integer:
    case ValueKind::Note:
    case ValueKind::Channel:
        // The largest Int32 has ten digits, so no integer is rounded or given an exponent.
        text_ = Decimal(GetAsInt(), 10);
        break;
    default:
        break;
    }
    return text_;
}

float AlphaNumericalValue::GetAsFloat() const {
    if (GetKind() != ValueKind::Text) return static_cast<float>(GetAsDouble());
    const std::string utf8 = GP::WStringToUtf8(text_);
    const char* first = utf8.data();
    const char* last = first + utf8.size();
    // from_chars skips neither blanks nor a plus sign, so both are stepped over here. It stops at
    // the first character that does not belong to the number: " +1.5 dB" gives 1.5.
    while (first != last && (*first == ' ' || *first == '\t'))
        ++first;
    if (first != last && *first == '+') ++first;
    float v = 0.0f;
    const auto result = std::from_chars(first, last, v);
    return result.ec == std::errc() ? v : 0.0f;
}

void AlphaNumericalValue::Assign(const AlphaNumericalValue& other) {
    if (GetKind() != ValueKind::Text) {
        ConvertFrom(other);
        return;
    }
    // UpdateText changes its object, so it runs on a copy and the source stays as it is.
    AlphaNumericalValue copy(other);
    text_ = copy.UpdateText();
}

bool AlphaNumericalValue::IsGreater(const AlphaNumericalValue& other) const {
    // The other's stored text is compared without being refreshed, so a numeric operand needs
    // UpdateText first.
    if (GetKind() == ValueKind::Text) return GP::CompareWStringsLocale(text_, other.text_, false) > 0;
    return Value::IsGreater(other);
}

bool AlphaNumericalValue::IsLess(const AlphaNumericalValue& other) const {
    if (GetKind() == ValueKind::Text) return GP::CompareWStringsLocale(text_, other.text_, false) < 0;
    return Value::IsLess(other);
}

} // namespace MV::MGL
