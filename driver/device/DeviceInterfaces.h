#pragma once
// The device interfaces of the two audio interfaces the driver is built for. The driver of each build opens its
// own; the control panel opens the third. The service serves all three unless told otherwise.

#include <string_view>

namespace MV::DEVICE {

constexpr std::string_view kStompelInterface = "{757E9747-7365-4865-8B91-CD6093D519B6}";
constexpr std::string_view kBrindleInterface = "{2084E2CB-48DA-4051-A9D5-7901BEA842F8}";
// The interface the tray control panel sets up; no driver of ours streams through it.
constexpr std::string_view kRoamerInterface = "{6F1C3B52-9A0E-4D7B-8C21-4E5A7D90B3F6}";

} // namespace MV::DEVICE
