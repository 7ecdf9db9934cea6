#pragma once
// The device interfaces of the two audio interfaces the driver is built for. The driver of each build opens its
// own; the service serves both unless told otherwise.

#include <string_view>

namespace MV::DEVICE {

constexpr std::string_view kStompelInterface = "{757E9747-7365-4865-8B91-CD6093D519B6}";
constexpr std::string_view kBrindleInterface = "{2084E2CB-48DA-4051-A9D5-7901BEA842F8}";

} // namespace MV::DEVICE
