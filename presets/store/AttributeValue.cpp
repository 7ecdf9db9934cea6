/*
 * Reads the variant through std::get_if, so asking for the wrong kind gives a default instead of
 * an exception; a stored 0 and a missing integer look alike unless Kind() is checked.
 */
#include "presets/store/AttributeValue.h"

namespace MV::DB {

std::int32_t AttributeValue::GetInteger() const {
    const auto* value = std::get_if<std::int32_t>(&value_);
    return value ? *value : 0;
}

const std::u16string& AttributeValue::GetText() const {
    static const std::u16string empty;
    const auto* value = std::get_if<std::u16string>(&value_);
    return value ? *value : empty;
}

const TextList& AttributeValue::GetList() const {
    static const TextList empty;
    const auto* value = std::get_if<TextList>(&value_);
    return value ? *value : empty;
}

// The default is kNotADateTime, not day zero.
DateTime AttributeValue::GetDateTime() const {
    const auto* value = std::get_if<DateTime>(&value_);
    return value ? *value : DateTime{};
}

} // namespace MV::DB
