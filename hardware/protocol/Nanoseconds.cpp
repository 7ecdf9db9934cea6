/*
 * Reads the performance counter as nanoseconds and formats durations as text. Format splits the
 * count into hours, minutes and seconds, picks a unit if asked to, and prints either those parts
 * or the whole count scaled to one unit.
 */
#include "hardware/protocol/Nanoseconds.h"

#include "gp/threads/Timing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace MV::MHL2 {

Nanoseconds Nanoseconds::Now() noexcept {
    const std::int64_t ticks = GP::ReadPerformanceCounter();
    const std::int64_t frequency = GP::GetPerformanceFrequency();
    // Whole seconds and the remainder are converted apart, as ticks * 1'000'000'000 could overflow
    // 64 bits. At 10,000,000 ticks per second, 25,000,003 ticks give 2,000,000,000 + 5,000,003 *
    // 100 = 2,500,000,300 ns.
    return {ticks / frequency * 1'000'000'000 + ticks % frequency * (1'000'000'000 / frequency)};
}

std::string Nanoseconds::Format(int unit, int precision) const {
    if (precision < 0) precision = 0;
    if (precision > 9) precision = 9;
    double seconds = static_cast<double>(count) * 1e-9;
    long long minutes = 0;
    long long hours = 0;
    // 75 s becomes 1 minute and 15 s. For -75 s the minutes carry the sign, -1, and the seconds
    // turn positive; below a minute the seconds keep their sign.
    if (std::fabs(seconds) >= 60.0) {
        minutes = static_cast<long long>(seconds) / 60;
        seconds = std::fabs(seconds - 60.0 * static_cast<double>(minutes));
    }
    if (std::llabs(minutes) >= 60) {
        hours = minutes / 60;
        minutes = std::llabs(minutes % 60);
    }
    // Examples: 1,500 ns gives unit 5, 2,500,000 ns unit 4 and 0.1 s unit 3. A negative duration
    // shorter than 0.1 s is shown in nanoseconds.
    if (unit == 0) {
        if (hours != 0)
            unit = 1;
        else if (minutes != 0)
            unit = 2;
        else if (std::fabs(seconds) >= 0.1)
            unit = 3;
        else if (count < 0)
            unit = 6;
        else if (count >= 100000)
            unit = 4;
        else if (count >= 100)
            unit = 5;
        else
            unit = 6;
    }
    char text[96];
    const int p = precision;
    switch (unit) {
    case 1:
        std::snprintf(text, sizeof(text), seconds < 10 ? "%02lld:%02lld:0%2.*f" : "%02lld:%02lld:%2.*f", hours, minutes,
                      p, seconds);
        break;
    case 2:
        std::snprintf(text, sizeof(text), seconds < 10 ? "%02lld:0%2.*f" : "%02lld:%2.*f", minutes + 60 * hours, p,
                      seconds);
        break;
    case 3:
        // Starts from count again, because seconds has lost its whole minutes: 75 s with unit 3
        // prints "75.00 s".
        std::snprintf(text, sizeof(text), "%2.*f s", p, static_cast<double>(count) * 1e-9);
        break;
    case 4:
        std::snprintf(text, sizeof(text), "%2.*f ms", p, static_cast<double>(count) * 1e-6);
        break;
    case 5:
        std::snprintf(text, sizeof(text), "%2.*f \xC2\xB5s", p, static_cast<double>(count) * 1e-3);
        break;
    default:
        std::snprintf(text, sizeof(text), "%lld ns", static_cast<long long>(count));
        break;
    }
    return text;
}

} // namespace MV::MHL2
