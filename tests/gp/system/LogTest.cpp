/*
 * Checks which log lines are written, how they are cut and converted to UTF-8, and that this holds
 * while several threads write. The sink, the mode and the list of enabled channels are shared by
 * the whole process, so small scope objects install them and put them back. Tests make their log
 * calls first and then compare the lines the sink has collected. The text helpers that fill fixed
 * buffers are checked at their limits too.
 */
#include "gp/system/Log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace MV::GP;

namespace {

// Receives log output for as long as it lives. The log keeps a plain pointer to it, so threads
// that write must be joined before it goes out of scope.
class CapturingSink : public LogSink {
public:
    CapturingSink() { SetLogSink(this); }
    ~CapturingSink() override { SetLogSink(nullptr); }
    void Write(std::string_view line) override {
        // Guards the vector against writers on several threads; the tests read it without the lock
        // once nobody writes any more.
        std::lock_guard guard(lock);
        lines.emplace_back(line);
    }
    std::mutex lock;
    std::vector<std::string> lines;
};

// Restores the default mode and an empty channel list on every way out of a test, including a
// failed ASSERT, so that later tests start from the same configuration.
class LogConfigurationGuard {
public:
    ~LogConfigurationGuard() {
        SetLogMode(LogMode::Default);
        EnableLogChannels({});
    }
};

} // namespace

TEST(Log, WritesEnabledChannelsWithoutTheirSign) {
    CapturingSink sink;
    WriteLogLine("+IPC.Port", u"connected \u00e9");
    WriteLogLine("-IPC.Port", u"trace");
    WriteLogLine("IPC.Port", u"trace");
    WriteLogLine(nullptr, u"plain");
    // A sign with no name behind it gives a line without the "name: " prefix.
    WriteLogLine("+", u"sign only");
    WriteLogLine("", u"empty");
    const std::vector<std::string> expected = {"IPC.Port: connected \xC3\xA9\n", "plain\n", "sign only\n", "empty\n"};
    EXPECT_EQ(sink.lines, expected);
}

TEST(Log, ConfigurationEnablesListedChannelsAndPrefixesEndingAtADot) {
    LogConfigurationGuard restore;
    struct Case {
        const char* channel;
        bool defaultMode;
        bool listed;  // with "GP.Volume" and "MHL." listed
        bool allMode; // AllPlain mode, nothing listed
    };
    // A '+' channel is on in every configuration here. A '-' channel can be enabled by the list
    // but not by AllPlain, which turns on only names without a sign.
    const Case cases[] = {
        {nullptr, true, true, true},
        {"+Anything", true, true, true},
        {"GP.Volume", false, true, true},
        {"GP.Volume.Scan", false, true, true},
        {"GP.VolumeInfo", false, false, true}, // a prefix must end at a '.'
        {"-GP.Volume.Scan", false, true, false},
        {"MHL.Controller", false, true, true},
        {"MHL", false, false, true},
        {"-IPC.Port", false, false, false},
    };
    for (const Case& c : cases) {
        const std::string name = c.channel ? c.channel : "(null)";
        SetLogMode(LogMode::Default);
        // The list is emptied before each mode is tried, so that a result cannot come from the
        // previous step.
        EnableLogChannels({});
        EXPECT_EQ(IsLogChannelEnabled(c.channel), c.defaultMode) << name;
        EnableLogChannels({"GP.Volume", "MHL."});
        EXPECT_EQ(IsLogChannelEnabled(c.channel), c.listed) << name;
        EnableLogChannels({});
        SetLogMode(LogMode::AllPlain);
        EXPECT_EQ(IsLogChannelEnabled(c.channel), c.allMode) << name;
    }
}

TEST(Log, OutputIsBounded) {
    CapturingSink sink;
    DebugPrintf("%s", std::string(600, 'x').c_str());
    ASSERT_EQ(sink.lines.size(), 1u);
    // One unit of the capacity goes to the terminator, and unlike WriteLogLine this call adds no
    // line break.
    EXPECT_EQ(sink.lines[0], std::string(kDebugPrintfCapacity - 1, 'x'));

    WriteLogLine("+Long", std::u16string(10000, u'y'));
    ASSERT_EQ(sink.lines.size(), 2u);
    // "Long: " takes 6 units of the limit, so the text keeps the rest; the line break comes on top
    // of it.
    EXPECT_EQ(sink.lines[1], "Long: " + std::string(kMaxLogLineUnits - 6, 'y') + "\n");

    // A cut never leaves half a surrogate pair; an unpaired one is replaced.
    std::u16string pairs;
    for (int i = 0; i < 3000; ++i)
        pairs += u"\U0001F3B8";
    WriteLogLine(nullptr, pairs);
    WriteLogLine(nullptr, std::u16string(1, char16_t(0xDC00)));
    // Each whole pair becomes four UTF-8 bytes, so only the line break is left over. Half a pair
    // turned into the three-byte replacement character would make the remainder 0.
    EXPECT_EQ(sink.lines[2].size() % 4, 1u);
    EXPECT_EQ(sink.lines[3], "\xEF\xBF\xBD\n");
}

TEST(Log, FormatWStringCutsToItsBuffer) {
    char16_t buffer[8];
    EXPECT_EQ(FormatWString(buffer, u"%d-%s", 42, "abc"), 6);
    EXPECT_EQ(std::u16string(buffer), u"42-abc");
    // The result counts the units written, not those wanted: 11 are asked for, 7 fit beside the
    // terminator.
    EXPECT_EQ(FormatWString(buffer, u"\u00e9%s", "0123456789"), 7);
    EXPECT_EQ(std::u16string(buffer), u"\u00e9"
                                      u"012345");
    EXPECT_EQ(FormatWString(std::span<char16_t>(), u"x"), -1);
}

TEST(Log, CopyNarrowToWideKeepsRoomForTheTerminator) {
    char16_t buffer[4] = {u'?', u'?', u'?', u'?'};
    EXPECT_EQ(CopyNarrowToWide(buffer, "abcdef"), 3u);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_EQ(CopyNarrowToWide(buffer, ""), 0u);
    EXPECT_EQ(buffer[0], u'\0');
}

TEST(LogThreads, LinesStayWholeWhileTheConfigurationChanges) {
    LogConfigurationGuard restore;
    CapturingSink sink;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                // The '+' line must come through whatever the list says, while the detail line
                // depends on whether "Threads" is listed at that moment.
                WriteLogLine("+Threads", u"line");
                WriteLogLine("Threads.Detail", u"detail");
                if (t == 0)
                    EnableLogChannels(i % 2 == 0 ? std::vector<std::string>{"Threads"} : std::vector<std::string>{});
            }
        });
    for (std::thread& writer : writers)
        writer.join();
    std::size_t always = 0;
    for (const std::string& line : sink.lines) {
        EXPECT_TRUE(line == "Threads: line\n" || line == "Threads.Detail: detail\n") << line;
        always += line == "Threads: line\n";
    }
    // Four threads with 200 lines each give 800. The detail lines vary with timing, so they are
    // checked for form only.
    EXPECT_EQ(always, 800u);
}
