#pragma once
// Diagnostic output through named channels. A channel is a dotted path such as "+GP.VolumeInfo._rescan": a leading
// '+' marks a channel that is always written, any other channel is written only when the logging configuration
// enables it. Lines go to the log sink, which is standard error unless a test or a tool installs another.

#include <cstdarg>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace MV::GP {

// How channels without a leading '+' are filtered.
enum class LogMode {
    Default,  // only the listed channels
    AllPlain, // every channel without a leading '-', and the listed ones
};

// True for a null or empty channel, a channel starting with '+', and a channel that the configuration enables.
// A listed entry matches the channel's name (its sign removed) exactly, or as a prefix that ends at a '.'.
[[nodiscard]] bool IsLogChannelEnabled(const char* channel);

// Writes "name: text\n" (the name without its sign), or "text\n" for a null channel or one that is only a sign,
// when the channel is enabled. The line is limited to kMaxLogLineUnits UTF-16 units; a longer text is cut.
void WriteLogLine(const char* channel, std::u16string_view text);

// printf-style narrow text, cut to kDebugPrintfCapacity - 1 bytes, written to the log sink without a filter.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf-style formatting into a UTF-16 buffer of fixed capacity: the format's own characters are UTF-16, string
// arguments (%s) are UTF-8. The result is cut to capacity - 1 units and always terminated; returns the unit count,
// or -1 when the format is malformed or the buffer has no room for a terminator.
int FormatWString(std::span<char16_t> buffer, std::u16string_view format, ...);
int FormatWStringV(std::span<char16_t> buffer, std::u16string_view format, va_list args);

// Copies at most buffer.size() - 1 bytes, each sign-extended to one UTF-16 unit (for 7-bit text), and terminates.
// Returns the number of units copied. An empty buffer receives nothing and gives 0.
std::size_t CopyNarrowToWide(std::span<char16_t> buffer, const char* text);

constexpr std::size_t kMaxLogLineUnits = 2048;
constexpr std::size_t kDebugPrintfCapacity = 512;

// Logging configuration; the module leaves it at its default (Default mode, nothing listed).
void SetLogMode(LogMode mode);
void EnableLogChannels(std::vector<std::string> entries);

// Receives every written line as UTF-8 (with its line feed). Called on the writing thread; must be thread-safe.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(std::string_view line) = 0;
};

// Installs a sink (null restores standard error). The sink must outlive its installation.
void SetLogSink(LogSink* sink);

} // namespace MV::GP
