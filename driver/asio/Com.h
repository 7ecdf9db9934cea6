#pragma once
// The component plumbing a driver host uses to make the driver object: class and interface identifiers, result
// codes, the reference-counted base interface and the class factory. The driver library exports four entry points
// (DriverEntryPoints.h); a host finds them by name.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace MV::ASIO::COM {

using Result = std::int32_t;
constexpr Result S_OK = 0;
constexpr Result S_FALSE = 1;
constexpr Result E_NOINTERFACE = static_cast<Result>(0x80004002u);
constexpr Result E_POINTER = static_cast<Result>(0x80004003u);
constexpr Result E_OUTOFMEMORY = static_cast<Result>(0x8007000Eu);
constexpr Result CLASS_E_CLASSNOTAVAILABLE = static_cast<Result>(0x80040111u);
[[nodiscard]] constexpr bool Failed(Result result) {
    return result < 0;
}

// A 128-bit identifier.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    friend bool operator==(const Guid&, const Guid&) = default;

    // Braces around 8-4-4-4-12 upper-case hexadecimal digits.
    [[nodiscard]] std::string ToText() const;
    [[nodiscard]] static std::optional<Guid> FromText(std::string_view text);
};

constexpr Guid IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr Guid IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IUnknown {
public:
    virtual Result QueryInterface(const Guid& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual Result CreateInstance(IUnknown* outer, const Guid& iid, void** object) = 0;
    virtual Result LockServer(std::int32_t lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The entry points' names and types, as a host looks them up.
using GetClassObjectFunction = Result (*)(const Guid* classId, const Guid* iid, void** object);
using CanUnloadNowFunction = Result (*)();
using RegisterServerFunction = Result (*)();
constexpr const char* kGetClassObjectName = "DllGetClassObject";
constexpr const char* kCanUnloadNowName = "DllCanUnloadNow";
constexpr const char* kRegisterServerName = "DllRegisterServer";
constexpr const char* kUnregisterServerName = "DllUnregisterServer";

} // namespace MV::ASIO::COM
