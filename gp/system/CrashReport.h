#pragma once
// Crash reports: once enabled, the first crash of the process (a fault, an illegal instruction, an arithmetic trap
// or an abort, on any thread; in CrashScope::Module only one of this module's) writes a text report with a backtrace
// into the "Crashlogs" folder under the user's documents, made then, and tells the user where it is. The host's own
// handlers for those signals are called afterwards, and are put back when reports are disabled, unless the host has
// replaced ours in the meantime.

#include "gp/files/FilePath.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace MV::GP {

// Report kinds, as a bit set: the short report holds the signal and the backtrace, the full one adds the memory map.
enum CrashReportKind : std::uint8_t { kMiniCrashReport = 1, kFullCrashReport = 2 };

enum class CrashReportState : std::int32_t { Off = 0, Armed = 1, Reported = 2 };

// Whose crashes are reported: every crash of the process (a program of ours), or only those with a frame of this
// module on the crashing thread's stack (a plug-in in a host's process); any other goes on to the host's handler at
// once, unreported.
enum class CrashScope { Process, Module };

// Arms the reports. The first call after start-up or after DisableCrashReports fixes the report names (from the
// start time and the application name) and installs the signal handlers; a later call only re-arms a reported state.
// Returns true.
bool EnableCrashReports(std::u16string_view applicationName, std::uint8_t kinds,
                        CrashScope scope = CrashScope::Process);
void DisableCrashReports();
[[nodiscard]] CrashReportState GetCrashReportState();

// The names fixed by the last preparation.
struct CrashReportNames {
    FilePath folder;
    FilePath fullReportPath;
    FilePath miniReportPath;
    std::u16string message;
    std::uint8_t kinds = 0;
};
[[nodiscard]] CrashReportNames GetCrashReportNames();

// The file-name part of a report: "<date and time> - <application>" with each of \ / : * ? " < > | made '_'.
[[nodiscard]] std::string MakeCrashReportBaseName(std::string_view dateAndTime, std::string_view applicationName);

} // namespace MV::GP
