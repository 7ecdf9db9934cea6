#pragma once
// The three plug-ins of the bundle and their ports: one table that the module's descriptors and the generated
// Turtle both read.

#include <array>
#include <string>

namespace MV::HOST {

struct PluginKind {
    const char* uri;
    const char* name;
    const char* symbol; // mm, ms, ss
    int inputs;
    int outputs;
};

inline constexpr std::array<PluginKind, 3> kPluginKinds{{
    {"urn:morvane:tolvar4:mm", "Tolvar 4 (mono)", "mm", 1, 1},
    {"urn:morvane:tolvar4:ms", "Tolvar 4 (mono to stereo)", "ms", 1, 2},
    {"urn:morvane:tolvar4:ss", "Tolvar 4 (stereo)", "ss", 2, 2},
}};

// Automation reaches the rack through a fixed pool of control ports, mapped to the sound's automation list.
inline constexpr int kAutomationPorts = 64;

enum class PortRole { AudioIn, AudioOut, Events, Enabled, Latency, Automation, FreeWheeling };

struct PortInfo {
    PortRole role;
    int channel; // audio channel or automation slot
    std::string symbol;
    std::string name;
};

// Ports in index order: audio inputs, audio outputs, the event input, the enable switch, the latency report, the
// automation pool, then the host's free-wheeling flag (last, so that the ports before it keep the indices that
// saved projects hold).
int PortCount(const PluginKind& kind);
PortInfo DescribePort(const PluginKind& kind, int index);

// The editor: an X11 UI in the same module, with direct access to its instance.
inline constexpr const char* kEditorUri = "urn:morvane:tolvar4:editor";
// The control port of an automation slot.
[[nodiscard]] int AutomationPortIndex(const PluginKind& kind, int slot);

inline constexpr const char* kStateKey = "urn:morvane:tolvar4:sound";
inline constexpr const char* kBundleBinary = "tolvar.so";

} // namespace MV::HOST
