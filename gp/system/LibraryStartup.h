#pragma once
// Bringing the foundation library up before any other part of a deliverable uses it, and down again. Start-up is
// reference-counted, so that any number of plug-in instances, or a host that loads the module twice, may come and
// go: the first InitGPLibrary does the work and the matching last ExitGPLibrary undoes it. Neither needs a display.
// Both run on the host's thread that loads the module.

#include <cstdint>
#include <string_view>

namespace MV::GP {

// The application's four-character code, first character in the most significant byte.
[[nodiscard]] constexpr std::uint32_t MakeApplicationCode(const char (&code)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

// Checks the version (a mismatch is a fatal error, also on later calls). The first call sets the message-box
// caption (the name, cut to 255 units; "Morvane" for an empty name), detects the system and the processor, records
// the main thread, installs the library's translations, builds the standard file types, starts the device
// notification and reads the volumes. When a step fails, everything done so far is undone and the result is false.
[[nodiscard]] bool InitGPLibrary(std::uint32_t applicationCode, std::u16string_view applicationName,
                                 std::uint32_t version, std::uint32_t build);
// Ends one start-up; the last one ends the settings, the file types, the volumes, the device notification and the
// main-thread record. Nothing without a start-up.
void ExitGPLibrary();

[[nodiscard]] bool IsGPLibraryInitialised();
// The code given to the first start-up; 0 while the library is down.
[[nodiscard]] std::uint32_t GetApplicationCode();

} // namespace MV::GP
