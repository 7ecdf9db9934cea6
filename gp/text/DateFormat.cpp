/*
 * Reads the clock into SystemTime fields and turns such fields into zero-terminated UTF-16 text.
 * Both formatting calls go through FormatWith, which rebuilds a std::tm, has strftime_l write
 * narrow text under one cached locale and decodes that text under the same locale. The caller's
 * WideBuffer is written only once there is text to store.
 */
#include "gp/text/DateFormat.h"

#include "gp/text/Convert.h"

#include <chrono>
#include <clocale>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <locale.h>
#include <string>

namespace MV::GP {

namespace {

// The user's locale from the environment; the process's own may never have been set.
locale_t UserTimeLocale() {
    // Made on the first call and kept, so later changes to the environment have no effect. It can
    // still be null, which FormatWith tests for.
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    }();
    return locale;
}

std::tm ToTm(const SystemTime& time) {
    std::tm tm{};
    tm.tm_year = time.year - 1900;
    tm.tm_mon = time.month - 1;
    tm.tm_mday = time.day;
    tm.tm_wday = time.dayOfWeek;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    tm.tm_isdst = -1;
    return tm;
}

// The locale's multibyte text as UTF-16, converted under that same locale.
std::u16string FromLocale(const char* text, locale_t locale) {
    // mbrtowc has no locale parameter and follows the calling thread's locale, so that is switched
    // here. Every path must reach the uselocale call at the end, or the thread would keep the
    // wrong locale.
    const locale_t previous = uselocale(locale);
    std::u16string out;
    std::mbstate_t state{};
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end) {
        wchar_t wc = 0;
        const std::size_t used = std::mbrtowc(&wc, p, static_cast<std::size_t>(end - p), &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0) {
            out.clear();
            break;
        }
        p += used;
        const auto cp = static_cast<char32_t>(wc);
        // Beyond 16 bits a surrogate pair is needed: 0x1F600 leaves 0xF600 and becomes 0xD83D,
        // 0xDE00.
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    uselocale(previous);
    return out;
}

bool FormatWith(const SystemTime& time, const char* pattern, WideBuffer& out) {
    const locale_t locale = UserTimeLocale();
    if (!locale) return false;
    const std::tm tm = ToTm(time);
    char narrow[256];
    const std::size_t length = strftime_l(narrow, sizeof narrow, pattern, &tm, locale);
    // strftime_l gives 0 when the text and its terminator do not fit in 256 bytes, and the array's
    // contents are then unspecified.
    if (length == 0) return false;
    const std::u16string text = FromLocale(narrow, locale);
    if (text.empty()) return false;
    const std::size_t needed = text.size() + 1;
    // The buffer only grows here, so one reused for many calls seldom allocates.
    if (out.Capacity() < needed) out.Resize(needed);
    std::memcpy(out.Data(), text.data(), text.size() * sizeof(char16_t));
    out.Data()[text.size()] = 0;
    return true;
}

} // namespace

SystemTime GetLocalSystemTime() {
    // One clock reading serves the fields and the milliseconds, so both belong to the same
    // instant.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    SystemTime time;
    time.year = tm.tm_year + 1900;
    time.month = tm.tm_mon + 1;
    time.dayOfWeek = tm.tm_wday;
    time.day = tm.tm_mday;
    time.hour = tm.tm_hour;
    time.minute = tm.tm_min;
    time.second = tm.tm_sec;
    time.milliseconds =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return time;
}

void WideBuffer::Resize(std::size_t capacity) {
    if (capacity == capacity_) return;
    // Pointer and capacity are cleared before allocating, so they still agree if make_unique
    // throws.
    data_.reset();
    capacity_ = 0;
    if (capacity > 0) {
        data_ = std::make_unique<char16_t[]>(capacity);
        capacity_ = capacity;
    }
}

bool FormatSystemDate(const SystemTime& time, WideBuffer& out) {
    return FormatWith(time, "%x", out);
}

bool FormatSystemTime(const SystemTime& time, WideBuffer& out) {
    return FormatWith(time, "%H:%M:%S", out);
}

} // namespace MV::GP
