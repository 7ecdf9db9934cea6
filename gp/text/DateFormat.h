#pragma once
// The local date and time as the user's locale writes them (the short date, and the time in 24-hour form), for
// reports and file names shown to the user.

#include <cstddef>
#include <memory>

namespace MV::GP {

// A calendar time broken into fields; month 1..12, day of week 0 (Sunday) ..6.
struct SystemTime {
    int year = 1970;
    int month = 1;
    int dayOfWeek = 4;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

[[nodiscard]] SystemTime GetLocalSystemTime();

// A zero-terminated UTF-16 buffer that the date functions grow as they need.
class WideBuffer {
public:
    // The old characters are not kept; 0 leaves no buffer.
    void Resize(std::size_t capacity);
    [[nodiscard]] const char16_t* Data() const { return data_.get(); }
    [[nodiscard]] std::size_t Capacity() const { return capacity_; }
    [[nodiscard]] char16_t* Data() { return data_.get(); }

private:
    std::unique_ptr<char16_t[]> data_;
    std::size_t capacity_ = 0;
};

// False when the locale gives no text for the time.
[[nodiscard]] bool FormatSystemDate(const SystemTime& time, WideBuffer& out);
[[nodiscard]] bool FormatSystemTime(const SystemTime& time, WideBuffer& out);

} // namespace MV::GP
