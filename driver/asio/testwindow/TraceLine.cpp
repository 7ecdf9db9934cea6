/*
 * Builds a trace line in one fixed buffer, prefixes first and then the caller's text, and sends
 * the same result to each output the channel has chosen. No newline is added, so the caller's
 * format supplies it.
 */
#include "driver/asio/testwindow/TraceLine.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <ctime>
#include <syslog.h>

namespace MV::ASIO {

std::uint32_t TraceTickCount() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Computed in 64 bits and then cut to the low 32: 12 s and 345678901 ns give 12345.
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

std::string TraceLine(TraceChannel& channel, const char* format, ...) {
    std::array<char, kTraceLineLength> buffer{};
    std::size_t used = 0;
    const auto append = [&](int written) {
        // The printf functions return the length they wanted, not what fitted, hence the cap: at
        // 4000 used, 200 more gives 4095, which leaves room for the terminator.
        if (written > 0) used = std::min(used + static_cast<std::size_t>(written), buffer.size() - 1);
    };
    if ((channel.format & TraceFormat::Ticks) != 0) {
        const std::uint32_t now = TraceTickCount();
        append(std::snprintf(buffer.data() + used, buffer.size() - used, "%08u", now));
        if ((channel.format & TraceFormat::TicksSincePrevious) != 0) {
            // Unsigned subtraction stays right across the wrap: from 4294967290 to 10 is 16.
            append(std::snprintf(buffer.data() + used, buffer.size() - used, "(%04u)", now - channel.previousTick));
            channel.previousTick = now;
        }
        append(std::snprintf(buffer.data() + used, buffer.size() - used, " "));
    }
    if ((channel.format & TraceFormat::Name) != 0 && !channel.name.empty())
        append(std::snprintf(buffer.data() + used, buffer.size() - used, "%s: ", channel.name.c_str()));
    std::va_list arguments;
    va_start(arguments, format);
    append(std::vsnprintf(buffer.data() + used, buffer.size() - used, format, arguments));
    va_end(arguments);

    const std::string line(buffer.data(), used);
    // Passed through "%s" so that a percent sign in the finished text is not formatted again.
    if ((channel.outputs & TraceOutput::StandardError) != 0) std::fprintf(stderr, "%s", line.c_str());
    if ((channel.outputs & TraceOutput::DebugLog) != 0) ::syslog(LOG_DEBUG, "%s", line.c_str());
    if ((channel.outputs & TraceOutput::File) != 0 && channel.file != nullptr) {
        std::fprintf(channel.file, "%s", line.c_str());
        std::fflush(channel.file);
    }
    return line;
}

} // namespace MV::ASIO
