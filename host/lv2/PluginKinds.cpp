/*
 * Lays out one plug-in's ports by index and describes each of them. The three functions count the
 * same layout separately, so a port added or moved in one needs the same change in the others.
 */
#include "host/lv2/PluginKinds.h"

namespace MV::HOST {

int PortCount(const PluginKind& kind) {
    // Mono gives 1 + 1 + 3 + 64 + 1 = 70 ports, stereo 72.
    return kind.inputs + kind.outputs + 3 + kAutomationPorts + 1;
}

int AutomationPortIndex(const PluginKind& kind, int slot) {
    return kind.inputs + kind.outputs + 3 + slot;
}

PortInfo DescribePort(const PluginKind& kind, int index) {
    static const char* const kSide[] = {"left", "right"};
    auto channelSuffix = [](int count, int c) { return count == 1 ? std::string{} : std::string("_") + kSide[c]; };
    auto channelName = [](int count, int c) {
        return count == 1 ? std::string{} : std::string(" ") + (c == 0 ? "Left" : "Right");
    };
    // Each group takes its size off the index: stereo index 7 becomes 7 - 2 - 2 - 3 = 0,
    // automation_1, and 71 becomes 64, the free-wheeling port. The index must lie below PortCount.
    if (index < kind.inputs)
        return {PortRole::AudioIn, index, "in" + channelSuffix(kind.inputs, index),
                "Input" + channelName(kind.inputs, index)};
    index -= kind.inputs;
    if (index < kind.outputs)
        return {PortRole::AudioOut, index, "out" + channelSuffix(kind.outputs, index),
                "Output" + channelName(kind.outputs, index)};
    index -= kind.outputs;
    if (index == 0) return {PortRole::Events, 0, "events", "Events"};
    if (index == 1) return {PortRole::Enabled, 0, "enabled", "Enabled"};
    if (index == 2) return {PortRole::Latency, 0, "latency", "Latency"};
    index -= 3;
    if (index == kAutomationPorts) return {PortRole::FreeWheeling, 0, "free_wheeling", "Free-wheeling"};
    return {PortRole::Automation, index, "automation_" + std::to_string(index + 1),
            "Automation " + std::to_string(index + 1)};
}

} // namespace MV::HOST
