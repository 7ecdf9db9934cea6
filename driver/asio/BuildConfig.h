#pragma once
// What tells the two builds of the driver apart: the driver's name, its class identifier, the device interface it
// opens and the control-panel program it starts. TOLVAR_ASIO_SECOND_BUILD selects the second.

#include "driver/asio/Com.h"
#include "driver/device/DeviceInterfaces.h"

#include <cstdint>
#include <string_view>

namespace MV::ASIO {

struct BuildConfig {
    std::string_view driverName;
    COM::Guid classId;
    std::string_view deviceInterface;
    std::string_view controlPanelProgram;
};

#ifdef TOLVAR_ASIO_SECOND_BUILD
constexpr BuildConfig kBuild{"Brindle I/O",
                             {0xBEC9A0C6, 0x4C52, 0x4962, {0xA1, 0xB6, 0x19, 0x30, 0x69, 0xAA, 0xC6, 0xBE}},
                             DEVICE::kBrindleInterface,
                             "brincpl"};
#else
constexpr BuildConfig kBuild{"Stompel 3",
                             {0x30BDFE5F, 0xF625, 0x4A22, {0xAA, 0x33, 0x2D, 0xB9, 0xBD, 0xB5, 0x91, 0x61}},
                             DEVICE::kStompelInterface,
                             "tav3cpl"};
#endif

// The same in both builds: the model whose input monitor the driver switches, and the factory table's name.
constexpr std::uint16_t kMonitorCapableProductId = 0x0104;
constexpr std::u16string_view kFactoryName = u"MVASIO";
constexpr std::uint32_t kDriverVersion = 512;

} // namespace MV::ASIO
