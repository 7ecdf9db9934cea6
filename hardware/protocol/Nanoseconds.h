#pragma once
// Time stamps of the messages: a signed count of nanoseconds on the monotonic performance counter, and the duration
// text of the diagnostics ("1.50 µs", "2.50 ms", "01:15.00").

#include <cstdint>
#include <string>

namespace MV::MHL2 {

struct Nanoseconds {
    std::int64_t count = 0;

    [[nodiscard]] static Nanoseconds Now() noexcept;
    // Unit 0 chooses by size: 1 h:m:s, 2 m:s, 3 s, 4 ms, 5 µs, 6 ns. Precision (decimals) is capped at 9. UTF-8.
    [[nodiscard]] std::string Format(int unit = 0, int precision = 2) const;

    // The two 32-bit words of a message's time stamp, high half first.
    [[nodiscard]] std::uint32_t high() const noexcept {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(count) >> 32);
    }
    [[nodiscard]] std::uint32_t low() const noexcept { return static_cast<std::uint32_t>(count); }
    // The time from `earlier` to this stamp. Stamps come from the service, so the difference wraps round instead of
    // overflowing.
    [[nodiscard]] Nanoseconds Since(Nanoseconds earlier) const noexcept {
        return {
            static_cast<std::int64_t>(static_cast<std::uint64_t>(count) - static_cast<std::uint64_t>(earlier.count))};
    }
    [[nodiscard]] static Nanoseconds FromWords(std::uint32_t high, std::uint32_t low) noexcept {
        return {static_cast<std::int64_t>(static_cast<std::uint64_t>(high) << 32 | low)};
    }
};

} // namespace MV::MHL2
