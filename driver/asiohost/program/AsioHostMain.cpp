// tolvar-asio-host: loads a registered audio driver as an audio program would, tells what it offers, and streams: it
// plays a WAV file to the outputs and records the inputs to a WAV file for a given time.
//
//   tolvar-asio-host register LIBRARY | unregister LIBRARY
//   tolvar-asio-host list DRIVER | panel DRIVER
//   tolvar-asio-host window DRIVER [--close-after MS] [--design]
//       (the driver's test window, with --design under the widget library's design mode; needs a display, not a
//       device)
//   tolvar-asio-host stream DRIVER [--play FILE] [--record FILE] [--seconds S] [--rate HZ]
//
// Exit codes: 0 done, 1 usage, 2 driver not found or not loaded (or its test window found no display), 3 no device,
// 4 the stream failed or was lost.

#include "driver/asio/Registration.h"
#include "driver/asiohost/DriverHost.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace MV::ASIO;
using namespace MV::ASIOHOST;

constexpr double kCommonRates[] = {32000, 44100, 48000, 88200, 96000, 176400, 192000};

int Usage() {
    std::fputs("usage: tolvar-asio-host register LIBRARY | unregister LIBRARY\n"
               "       tolvar-asio-host list DRIVER | panel DRIVER\n"
               "       tolvar-asio-host window DRIVER [--close-after MS] [--design]\n"
               "       tolvar-asio-host stream DRIVER [--play FILE] [--record FILE] [--seconds S] [--rate HZ]\n",
               stderr);
    return 1;
}

int Register(const std::string& library, bool registering) {
    std::string error;
    const std::int32_t result =
        CallLibraryEntry(library, registering ? COM::kRegisterServerName : COM::kUnregisterServerName, error);
    if (result != 0) {
        std::fprintf(stderr, "tolvar-asio-host: %s failed%s%s\n", registering ? "registration" : "unregistration",
                     error.empty() ? "" : ": ", error.c_str());
        return 2;
    }
    std::printf("%s %s\n", registering ? "registered" : "unregistered", library.c_str());
    return 0;
}

bool LoadByName(const std::string& name, LoadedDriver& driver) {
    const auto classId = FindRegisteredDriver(name);
    const auto library = classId ? FindRegisteredLibrary(*classId) : std::nullopt;
    if (!library) {
        std::fprintf(stderr, "tolvar-asio-host: no driver \"%s\" is registered\n", name.c_str());
        return false;
    }
    std::string error;
    if (!driver.Load(*library, *classId, error)) {
        std::fprintf(stderr, "tolvar-asio-host: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool InitDriver(IASIO& driver) {
    if (driver.init(nullptr) == ASIOTrue) return true;
    char text[124] = {};
    driver.getErrorMessage(text);
    std::fprintf(stderr, "tolvar-asio-host: %s\n", text);
    return false;
}

void Describe(IASIO& driver) {
    char name[32] = {};
    driver.getDriverName(name);
    std::printf("driver: %s, version %d\n", name, driver.getDriverVersion());
    std::int32_t inputs = 0, outputs = 0;
    driver.getChannels(&inputs, &outputs);
    std::printf("channels: %d inputs, %d outputs\n", inputs, outputs);
    for (const ASIOBool isInput : {ASIOTrue, ASIOFalse}) {
        for (std::int32_t i = 0; i < (isInput ? inputs : outputs); ++i) {
            ASIOChannelInfo info;
            info.channel = i;
            info.isInput = isInput;
            if (driver.getChannelInfo(&info) == ASE_OK)
                std::printf("  %s %d: %s (type %d, group %d)\n", isInput ? "input" : "output", i, info.name, info.type,
                            info.channelGroup);
        }
    }
    std::printf("rates:");
    for (const double rate : kCommonRates)
        if (driver.canSampleRate(rate) == ASE_OK) std::printf(" %.0f", rate);
    ASIOSampleRate current = 0;
    driver.getSampleRate(&current);
    std::printf(" (now %.0f)\n", current);
    std::int32_t minimum = 0, maximum = 0, preferred = 0, granularity = 0;
    driver.getBufferSize(&minimum, &maximum, &preferred, &granularity);
    std::printf("buffer size: %d to %d, preferred %d\n", minimum, maximum, preferred);
    std::int32_t in = 0, out = 0;
    driver.getLatencies(&in, &out);
    std::printf("latencies: input %d, output %d samples\n", in, out);
    ASIOClockSource clocks[4];
    std::int32_t clockCount = 4;
    if (driver.getClockSources(clocks, &clockCount) == ASE_OK)
        for (std::int32_t i = 0; i < clockCount; ++i)
            std::printf("clock %d: %s%s\n", clocks[i].index, clocks[i].name,
                        clocks[i].isCurrentSource ? " (current)" : "");
}

int Stream(IASIO& driver, int argc, char** argv) {
    std::string play, record;
    double seconds = 5, rate = 0;
    for (int i = 0; i < argc; i += 2) {
        if (i + 1 >= argc) return Usage();
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        char* end = nullptr;
        if (option == "--play") {
            play = value;
        } else if (option == "--record") {
            record = value;
        } else if (option == "--seconds" && (seconds = std::strtod(value, &end), *end == 0) && seconds > 0 &&
                   seconds <= 3600) {
        } else if (option == "--rate" && (rate = std::strtod(value, &end), *end == 0) && rate > 0) {
        } else {
            return Usage();
        }
    }
    if (rate > 0 && driver.setSampleRate(rate) != ASE_OK) {
        std::fprintf(stderr, "tolvar-asio-host: the driver cannot run at %.0f Hz\n", rate);
        return 4;
    }
    WaveData file;
    if (!play.empty()) {
        std::string error;
        auto read = ReadWaveFile(play, error);
        if (!read) {
            std::fprintf(stderr, "tolvar-asio-host: %s: %s\n", play.c_str(), error.c_str());
            return 1;
        }
        file = std::move(*read);
    }
    ASIOSampleRate current = 0;
    driver.getSampleRate(&current);
    if (!play.empty() && file.sampleRate != static_cast<std::uint32_t>(current))
        std::fprintf(stderr, "tolvar-asio-host: %s is at %u Hz, the driver at %.0f Hz: played as it is\n", play.c_str(),
                     file.sampleRate, current);
    const auto frames = static_cast<std::size_t>(seconds * current) + 16384;
    HostStream host(driver, std::move(file), frames);
    std::string error;
    if (!host.Start(error)) {
        std::fprintf(stderr, "tolvar-asio-host: %s\n", error.c_str());
        return 4;
    }
    int result = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!host.NeedsRestart()) continue;
        // The driver asked for a reset: stop, and start again with what the device now says.
        std::puts("reset requested: restarting");
        host.Stop();
        host.ClearRestart();
        if (!host.Start(error)) {
            std::fprintf(stderr, "tolvar-asio-host: the stream was lost: %s\n", error.c_str());
            result = 4;
            break;
        }
    }
    const StreamReport report = host.Report();
    host.Stop();
    std::printf("switches: %llu\nposition gaps: %llu\nresets: %u\nbuffer size changes: %u\nrate changes: %u\n",
                static_cast<unsigned long long>(report.switches), static_cast<unsigned long long>(report.positionGaps),
                report.resetRequests, report.bufferSizeChanges, report.rateChanges);
    std::printf("buffer size: %d\nlatency: input %d, output %d, round trip %d samples\n", report.bufferSize,
                report.inputLatency, report.outputLatency, report.inputLatency + report.outputLatency);
    if (!record.empty() && !WriteWaveFile(record, host.Recording())) {
        std::fprintf(stderr, "tolvar-asio-host: cannot write %s\n", record.c_str());
        return 4;
    }
    return result;
}

// The driver's test window, through its own future selector; returns once the window is closed.
int ShowWindow(IASIO& driver, int argc, char** argv) {
    TestWindowRequest request;
    std::int32_t selector = kTolvarShowTestWindow;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--design") == 0) {
            selector = kTolvarShowDesignWindow;
            continue;
        }
        if (i + 1 >= argc || std::strcmp(argv[i], "--close-after") != 0) return Usage();
        char* end = nullptr;
        const long ms = std::strtol(argv[i + 1], &end, 10);
        if (end == argv[i + 1] || *end != '\0' || ms < 0 || ms > 24L * 3600 * 1000) return Usage();
        request.closeAfterMilliseconds = static_cast<std::int32_t>(ms);
        ++i;
    }
    if (driver.future(selector, &request) != ASE_OK) {
        std::fputs("tolvar-asio-host: the driver could not open its test window (no display)\n", stderr);
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    if (command == "register" || command == "unregister") return Register(argv[2], command == "register");
    if (command != "list" && command != "stream" && command != "panel" && command != "window") return Usage();
    LoadedDriver driver;
    if (!LoadByName(argv[2], driver)) return 2;
    if (command == "panel") return driver.Driver()->controlPanel() == ASE_OK ? 0 : 2; // needs no device
    if (command == "window") return ShowWindow(*driver.Driver(), argc - 3, argv + 3);
    if (!InitDriver(*driver.Driver())) return 3;
    Describe(*driver.Driver());
    return command == "stream" ? Stream(*driver.Driver(), argc - 3, argv + 3) : 0;
}
