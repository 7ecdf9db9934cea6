#pragma once
// The driver's registration, kept in the settings store "Drivers": a class entry under the class root that names
// the library a host loads for the class identifier, and the driver's entry under the machine root that hosts list.
//
//   class root (the user's file)          CLSID\{id}\(Default)                   description
//                                          CLSID\{id}\InprocServer32\(Default)    full path of the library
//                                          CLSID\{id}\InprocServer32\ThreadingModel   "Apartment"
//   machine root (the system file, or     SOFTWARE\ASIO\<name>\CLSID              the class identifier's text
//   the user's when that is read-only)    SOFTWARE\ASIO\<name>\Description        description

#include "driver/asio/Com.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace MV::ASIO {

constexpr std::string_view kDriverStoreName = "Drivers";

enum RegistrationResult : std::int32_t {
    kRegistered = 0,
    kModuleNotFound = -101,
    kEmptyModulePath = -102,
    kStoreNotWritten = -105, // a value could not be written or removed; what was there before stays
};

// moduleName is the library's full path, or its file name with its extension; it must be a library loaded in this
// process.
[[nodiscard]] std::int32_t RegisterAsioDriverClass(const COM::Guid& classId, std::string_view moduleName,
                                                   std::string_view keyName, std::string_view description,
                                                   std::string_view threadingModel);
[[nodiscard]] std::int32_t UnregisterAsioDriverClass(const COM::Guid& classId, std::string_view moduleName,
                                                     std::string_view keyName);

// What a host reads: the class identifier registered under the driver's name, and the library of a class.
[[nodiscard]] std::optional<COM::Guid> FindRegisteredDriver(std::string_view keyName);
[[nodiscard]] std::optional<std::string> FindRegisteredLibrary(const COM::Guid& classId);

} // namespace MV::ASIO
