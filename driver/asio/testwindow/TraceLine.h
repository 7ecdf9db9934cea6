#pragma once
// Debug trace lines of the driver: a channel names its lines and chooses where they go (standard error, the
// system's debug log, an open file) and what prefixes them (the tick count, the ticks since its previous line, its
// name). A line is at most kTraceLineLength - 1 characters; longer ones are cut.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace MV::ASIO {

namespace TraceOutput {
constexpr std::uint32_t StandardError = 0x1;
constexpr std::uint32_t DebugLog = 0x2; // the system log at debug priority, where a debugger's view of it looks
constexpr std::uint32_t File = 0x4;     // flushed after every line
} // namespace TraceOutput

namespace TraceFormat {
constexpr std::uint32_t Ticks = 0x1;
constexpr std::uint32_t TicksSincePrevious = 0x2; // with Ticks only
constexpr std::uint32_t Name = 0x100;
} // namespace TraceFormat

constexpr std::size_t kTraceLineLength = 4096;

struct TraceChannel {
    // A new channel: the debug log only, its name as the prefix, no file.
    explicit TraceChannel(std::string channelName)
        : name(std::move(channelName)) {}
    // Chooses the outputs and the file (not owned; may be null, which leaves the File output silent).
    void SetOutputs(std::uint32_t outputFlags, std::FILE* outputFile) {
        outputs = outputFlags;
        file = outputFile;
    }

    std::string name;
    std::uint32_t outputs = TraceOutput::DebugLog;
    std::FILE* file = nullptr;
    std::uint32_t format = TraceFormat::Name;
    std::uint32_t previousTick = 0;
};

// Milliseconds of the monotonic clock, wrapping at 32 bits.
[[nodiscard]] std::uint32_t TraceTickCount();

// Formats one line (printf rules) and writes it to the channel's outputs; returns the line as written.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
std::string
TraceLine(TraceChannel& channel, const char* format, ...);

} // namespace MV::ASIO
