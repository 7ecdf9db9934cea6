#pragma once
// The typed value of one attribute of a sound: nothing, a 32-bit integer, a text, an ordered list of texts or a
// date-time. The alternative's index is part of the stored form (it picks the value table), so the order of the
// alternatives is fixed. Lists are shared by reference count and copied on the first change.

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace MV::DB {

// A list shared by reference count between copies; a change first makes the list private (copy on write).
template <typename T>
class SharedList {
public:
    SharedList() = default;
    explicit SharedList(std::vector<T> items)
        : items_(std::make_shared<std::vector<T>>(std::move(items))) {}

    [[nodiscard]] std::size_t size() const { return items_ ? items_->size() : 0; }
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] const T& operator[](std::size_t index) const { return (*items_)[index]; }
    [[nodiscard]] const std::vector<T>& Items() const { return items_ ? *items_ : Empty(); }
    [[nodiscard]] auto begin() const { return Items().begin(); }
    [[nodiscard]] auto end() const { return Items().end(); }

    void Add(T item) { Writable().push_back(std::move(item)); }
    std::vector<T>& Writable() {
        if (!items_)
            items_ = std::make_shared<std::vector<T>>();
        else if (items_.use_count() > 1)
            items_ = std::make_shared<std::vector<T>>(*items_);
        return *items_;
    }

    friend bool operator==(const SharedList& a, const SharedList& b) { return a.Items() == b.Items(); }
    friend auto operator<=>(const SharedList& a, const SharedList& b) {
        return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static const std::vector<T>& Empty() {
        static const std::vector<T> empty;
        return empty;
    }
    std::shared_ptr<std::vector<T>> items_;
};

using TextList = SharedList<std::u16string>;

// Microseconds since the start of the Julian day count: the day number times 86 400 000 000 plus the microseconds
// since midnight. Stored as its 8 bytes, low 32-bit word first.
struct DateTime {
    static constexpr std::int64_t kNotADateTime = 0x7FFFFFFFFFFFFFFE;
    static constexpr std::int64_t kMicrosecondsPerDay = 86'400'000'000;
    std::int64_t microseconds = kNotADateTime;

    [[nodiscard]] static DateTime FromJulianDay(std::int64_t day, std::int64_t microsecondsOfDay) {
        return {day * kMicrosecondsPerDay + microsecondsOfDay};
    }
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

enum class ValueKind : int { Empty = 0, Integer = 1, Text = 2, TextList = 3, DateTime = 4 };

class AttributeValue {
public:
    AttributeValue() = default;
    AttributeValue(std::int32_t value)
        : value_(value) {}
    AttributeValue(std::u16string value)
        : value_(std::move(value)) {}
    AttributeValue(const char16_t* value)
        : value_(std::u16string(value)) {}
    AttributeValue(TextList value)
        : value_(std::move(value)) {}
    AttributeValue(DateTime value)
        : value_(value) {}

    [[nodiscard]] ValueKind Kind() const { return static_cast<ValueKind>(value_.index()); }
    [[nodiscard]] int Which() const { return static_cast<int>(value_.index()); }
    [[nodiscard]] bool IsEmpty() const { return Kind() == ValueKind::Empty; }

    // The lenient accessors give a fixed default when the value holds another alternative.
    [[nodiscard]] std::int32_t GetInteger() const;
    [[nodiscard]] const std::u16string& GetText() const;
    [[nodiscard]] const TextList& GetList() const;
    [[nodiscard]] DateTime GetDateTime() const;
    // The strict accessor: throws std::bad_variant_access unless the value is a date-time.
    [[nodiscard]] DateTime GetDateTimeStrict() const { return std::get<DateTime>(value_); }

    // Alternative first, then the content.
    friend bool operator==(const AttributeValue&, const AttributeValue&) = default;
    friend bool operator<(const AttributeValue& a, const AttributeValue& b) { return a.value_ < b.value_; }

private:
    std::variant<std::monostate, std::int32_t, std::u16string, TextList, DateTime> value_;
};

} // namespace MV::DB
