// tolvar-device: the simulated audio interfaces, served until SIGINT or SIGTERM. Prints "ready" once every device
// listens. Usage: tolvar-device [--interface ID]... [--stepped] [--no-loopback] [--tone] [--inputs N] [--outputs N]
// [--rate HZ] [--buffer SAMPLES] [--product ID] [--trace MASK]
// Trace lines (the mask's bits: DeviceProtocol.h's TraceBit) go to standard error.

#include "driver/device/DeviceInterfaces.h"
#include "driver/device/DeviceServer.h"
#include "driver/device/DeviceSocket.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Succeeds only when strtoul consumes the whole text: empty text leaves end at text, "48k" leaves
// it at the k, and both return false with out unchanged. Base 0 lets the prefix choose, so "0x10"
// gives 16 and "010" gives 8, where base 10 reads "010" as 10.
bool ReadNumber(const char* text, std::uint32_t& out, int base = 10) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, base);
    if (end == text || *end != '\0' || value > 0xFFFFFFFFul) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

// Returns the exit code 2, which keeps a bad command line distinct from the 1 main returns when it
// cannot listen.
int Usage() {
    std::fputs("usage: tolvar-device [--interface ID]... [--stepped] [--no-loopback] [--tone] [--inputs N] "
               "[--outputs N] [--rate HZ] [--buffer SAMPLES] [--product ID] [--trace MASK]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace MV::DEVICE;
    // Options collect here and are copied to each device after the whole line is read, so a rate
    // given between two --interface options applies to both devices, and a repeated --rate keeps
    // its last value.
    DeviceConfig base;
    std::vector<std::string> interfaces;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        std::uint32_t number = 0;
        if (option == "--stepped") {
            base.clock = ClockMode::Stepped;
        } else if (option == "--no-loopback") {
            base.loopback = false;
        } else if (option == "--tone") {
            base.testTone = true;
        } else if (value == nullptr) {
            // The flags above take no value, so they are tested first and may end the line; any
            // other last word stops here.
            return Usage();
        } else if (option == "--interface" && IsInterfaceText(value)) {
            // A branch steps past its value only once that is accepted. A refused one, such as
            // --rate 44000, fails the condition and falls through to the usage text.
            interfaces.emplace_back(value), ++i;
        } else if (option == "--inputs" && ReadNumber(value, number) && number <= kMaxChannelsPerDirection) {
            base.inputs = number, ++i;
        } else if (option == "--outputs" && ReadNumber(value, number) && number <= kMaxChannelsPerDirection) {
            base.outputs = number, ++i;
        } else if (option == "--rate" && ReadNumber(value, number) &&
                   std::find(base.rates.begin(), base.rates.end(), number) != base.rates.end()) {
            base.sampleRate = number, ++i;
        } else if (option == "--buffer" && ReadNumber(value, number) && number >= kMinBufferSize &&
                   number <= kMaxBufferSize) {
            base.bufferSize = number, ++i;
        } else if (option == "--trace" && ReadNumber(value, number, 0)) {
            base.traceMask = number, ++i;
        } else if (option == "--product" && ReadNumber(value, number, 0) && number <= 0xFFFF) {
            base.productId = static_cast<std::uint16_t>(number), ++i;
        } else {
            return Usage();
        }
    }
    if (interfaces.empty())
        interfaces = {std::string(kStompelInterface), std::string(kBrindleInterface), std::string(kRoamerInterface)};

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before Start creates threads: an unblocked SIGTERM would end the process by its
    // default action, with no statistics printed. A signal that arrives during start-up stays
    // pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr); // the server's threads inherit the mask

    std::vector<DeviceConfig> devices;
    for (const auto& id : interfaces) {
        devices.push_back(base);
        devices.back().interfaceText = id;
        // The closure keeps its own copy of id. The precision in %.*s bounds the output, since a
        // string_view need not end in a null.
        devices.back().trace = [id](std::string_view line) {
            std::fprintf(stderr, "%s: %.*s\n", id.c_str(), static_cast<int>(line.size()), line.data());
        };
    }
    DeviceServer server;
    if (!server.Start(std::move(devices))) {
        std::fputs("tolvar-device: cannot listen: is $XDG_RUNTIME_DIR set and private?\n", stderr);
        return 1;
    }
    std::puts("ready");
    // Into a pipe stdout is fully buffered, so without the flush a parent waiting for "ready"
    // would not see it until exit.
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
        // Index i stands for interfaces[i] because devices was filled in that order.
        const DeviceStatistics statistics = server.Device(i).Statistics();
        std::fprintf(stderr, "%s: %llu switches, %llu lost, %llu repeated, %u stream starts\n", interfaces[i].c_str(),
                     static_cast<unsigned long long>(statistics.switches),
                     static_cast<unsigned long long>(statistics.lostBuffers),
                     static_cast<unsigned long long>(statistics.repeatedBuffers), statistics.streamStarts);
    }
    server.Stop();
    return 0;
}
