/*
 * Writes log lines to an installed sink or, without one, to standard error, and formats UTF-16
 * text. WriteLogLine asks IsLogChannelEnabled first, then builds one UTF-8 line in a stack buffer
 * and hands it to WriteToSink; DebugPrintf goes there directly, past the channel filter. Mode and
 * channel entries share one lock, while the sink is a separate atomic pointer, so no lock of this
 * code is held while a sink writes. The formatting functions convert to UTF-8, let vsnprintf do
 * the work and convert back.
 */
#include "gp/system/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace MV::GP {

namespace {

struct LogConfiguration {
    std::mutex lock;
    LogMode mode = LogMode::Default;
    std::vector<std::string> entries;
};

LogConfiguration& Configuration() {
    static LogConfiguration configuration;
    return configuration;
}

std::atomic<LogSink*> gSink{nullptr};

void WriteToSink(std::string_view line) {
    // Acquire pairs with the release in SetLogSink, so a thread that sees the pointer also sees
    // the sink's contents as they were when it was installed.
    if (LogSink* sink = gSink.load(std::memory_order_acquire)) {
        sink->Write(line);
        return;
    }
    // One write call per line, so that lines of different threads do not interleave.
    while (!line.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
        // A short write goes on with the rest; an error drops what is left of the line.
        if (written <= 0) return;
        line.remove_prefix(static_cast<std::size_t>(written));
    }
}

// An entry covers its own name and everything below it: "net" matches "net" and "net.http" but not
// "network". With a dot at its end, "net." matches "net.http" but not "net" itself. An empty entry
// matches nothing.
bool EntryMatches(std::string_view entry, std::string_view name) {
    if (entry.empty() || name.size() < entry.size() || name.compare(0, entry.size(), entry) != 0) return false;
    return name.size() == entry.size() || entry.back() == '.' || name[entry.size()] == '.';
}

// UTF-16 to UTF-8 that never fails: an unpaired surrogate becomes U+FFFD. Writes at most out.size() bytes and
// never a partial sequence; returns the byte count.
std::size_t EncodeUtf8(std::u16string_view text, std::span<char> out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        char bytes[4];
        std::size_t count;
        if (c < 0x80) {
            bytes[0] = static_cast<char>(c);
            count = 1;
        } else if (c < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
            count = 2;
        } else if (c < 0x10000) {
            bytes[0] = static_cast<char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
            count = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | (c >> 18));
            bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
            count = 4;
        }
        // Stops at the first character that does not fit, instead of trying shorter ones behind
        // it, so the output is a gapless beginning of the text.
        if (n + count > out.size()) break;
        std::copy_n(bytes, count, out.data() + n);
        n += count;
    }
    return n;
}

// UTF-8 to UTF-16 that never fails: a malformed byte becomes U+FFFD. Writes at most out.size() units, never half a
// surrogate pair; returns the unit count.
std::size_t DecodeUtf8(std::string_view text, std::span<char16_t> out) {
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t c = 0xFFFD;
        // Stays 1 unless a whole sequence proves valid, so after a bad one decoding resumes at the
        // very next byte: E2 28 A1 gives U+FFFD, "(" and U+FFFD.
        std::size_t length = 1;
        std::size_t need = 4; // 4: not a valid lead byte
        if (lead < 0x80)
            need = 0;
        else if (lead >= 0xC2 && lead < 0xE0)
            need = 1;
        else if (lead >= 0xE0 && lead < 0xF0)
            need = 2;
        else if (lead >= 0xF0 && lead < 0xF5)
            need = 3;
        if (need == 0) {
            c = lead;
        } else if (need < 4 && i + need < text.size()) {
            // The mask keeps the lead byte's payload: five bits for one following byte, four for
            // two, three for three. E2 82 AC gives 2, then 0x82, then 0x20AC.
            char32_t value = lead & (0x3F >> need);
            bool ok = true;
            for (std::size_t k = 1; ok && k <= need; ++k) {
                const auto b = static_cast<unsigned char>(text[i + k]);
                ok = (b & 0xC0) == 0x80;
                value = (value << 6) | (b & 0x3F);
            }
            constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
            // The minimum rejects values written with more bytes than they need, such as E0 80 80
            // for 0; encoded surrogates and values above 0x10FFFF are rejected too.
            if (ok && value >= kMinimum[need] && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
                c = value;
                length = need + 1;
            }
        }
        const std::size_t units = c >= 0x10000 ? 2 : 1;
        if (n + units > out.size()) break;
        if (units == 2) {
            out[n++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(c);
        }
        i += length;
    }
    return n;
}

} // namespace

bool IsLogChannelEnabled(const char* channel) {
    // No channel, an empty one or a leading '+' is let through whatever the configuration says.
    if (channel == nullptr || channel[0] == '\0' || channel[0] == '+') return true;
    const std::string_view name = channel[0] == '-' ? std::string_view(channel + 1) : std::string_view(channel);
    LogConfiguration& configuration = Configuration();
    std::lock_guard guard(configuration.lock);
    // A leading '-' makes a channel need a matching entry even in this mode. In other modes plain
    // channels need one as well.
    if (configuration.mode == LogMode::AllPlain && channel[0] != '-') return true;
    return std::any_of(configuration.entries.begin(), configuration.entries.end(),
                       [&](const std::string& entry) { return EntryMatches(entry, name); });
}

void WriteLogLine(const char* channel, std::u16string_view text) {
    if (!IsLogChannelEnabled(channel)) return;
    std::string_view name = channel != nullptr ? std::string_view(channel) : std::string_view();
    if (!name.empty() && (name[0] == '+' || name[0] == '-')) name.remove_prefix(1);
    // Bounds the prefix to a quarter of the line limit, so a long channel name cannot crowd out
    // the text.
    name = name.substr(0, kMaxLogLineUnits / 4);

    // Each UTF-16 unit takes at most three bytes of UTF-8 (a pair takes four for two units).
    char line[kMaxLogLineUnits * 3 + 8];
    std::size_t n = 0;
    if (!name.empty()) {
        n = name.size();
        std::copy(name.begin(), name.end(), line);
        line[n++] = ':';
        line[n++] = ' ';
    }
    std::u16string_view kept = text.substr(0, kMaxLogLineUnits - std::min(kMaxLogLineUnits, n));
    if (kept.size() < text.size() && !kept.empty() && kept.back() >= 0xD800 && kept.back() <= 0xDBFF)
        kept.remove_suffix(1); // do not cut a surrogate pair in two
    // One byte is held back from the encoder for the line feed.
    n += EncodeUtf8(kept, std::span(line + n, sizeof(line) - n - 1));
    line[n++] = '\n';
    WriteToSink(std::string_view(line, n));
}

void DebugPrintf(const char* format, ...) {
    char buffer[kDebugPrintfCapacity];
    va_list args;
    va_start(args, format);
    const int result = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (result < 0) return;
    // vsnprintf returns the length the full text would have had, so a cut text is limited to what
    // the buffer holds. No line feed is added.
    WriteToSink(std::string_view(buffer, std::min<std::size_t>(static_cast<std::size_t>(result), sizeof(buffer) - 1)));
}

// Returns the units stored without the terminator, not the length the full text would need:
// "hello" into a buffer of 4 units gives "hel" and 3. Returns -1 for an empty buffer or a
// formatting error; in the latter case the buffer holds an empty string. The arguments go to the
// narrow vsnprintf, so %s takes a char string, which is then read as UTF-8.
int FormatWStringV(std::span<char16_t> buffer, std::u16string_view format, va_list args) {
    if (buffer.empty()) return -1;
    buffer[0] = u'\0';
    // A UTF-16 result of capacity units needs at most three bytes per unit in UTF-8.
    std::string narrowFormat(format.size() * 3 + 1, '\0');
    narrowFormat.resize(EncodeUtf8(format, narrowFormat));
    std::string narrow(buffer.size() * 3 + 1, '\0');
    va_list copy;
    // Formatting from a copy leaves the caller's list unread.
    va_copy(copy, args);
    const int result = std::vsnprintf(narrow.data(), narrow.size(), narrowFormat.c_str(), copy);
    va_end(copy);
    if (result < 0) return -1;
    narrow.resize(std::min<std::size_t>(static_cast<std::size_t>(result), narrow.size() - 1));
    const std::size_t units = DecodeUtf8(narrow, buffer.first(buffer.size() - 1));
    buffer[units] = u'\0';
    return static_cast<int>(units);
}

int FormatWString(std::span<char16_t> buffer, std::u16string_view format, ...) {
    va_list args;
    va_start(args, format);
    const int result = FormatWStringV(buffer, format, args);
    va_end(args);
    return result;
}

// Widens byte by byte without decoding UTF-8. Bytes from 0x80 up are sign-extended, so 0xE9
// becomes 0xFFE9. The result is cut to leave room for the terminator, and a null text gives an
// empty string.
std::size_t CopyNarrowToWide(std::span<char16_t> buffer, const char* text) {
    if (buffer.empty()) return 0;
    std::size_t n = 0;
    if (text != nullptr)
        for (; n + 1 < buffer.size() && text[n] != '\0'; ++n)
            buffer[n] = static_cast<char16_t>(static_cast<signed char>(text[n]));
    buffer[n] = u'\0';
    return n;
}

void SetLogMode(LogMode mode) {
    LogConfiguration& configuration = Configuration();
    std::lock_guard guard(configuration.lock);
    configuration.mode = mode;
}

void EnableLogChannels(std::vector<std::string> entries) {
    LogConfiguration& configuration = Configuration();
    std::lock_guard guard(configuration.lock);
    // Replaces the whole list; entries set earlier are dropped.
    configuration.entries = std::move(entries);
}

// Null brings back standard error. The call does not wait for a Write already running on another
// thread, so the previous sink must stay alive until such calls have ended.
void SetLogSink(LogSink* sink) {
    gSink.store(sink, std::memory_order_release);
}

} // namespace MV::GP
