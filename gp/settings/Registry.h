#pragma once
// The module's persistent settings: single named values, read and written with a default and a scope. Each user
// has a settings file under $XDG_CONFIG_HOME; below it lies the system file for all users in the first folder of
// $XDG_CONFIG_DIRS (further folders of that list are read as fallbacks). The system file is usually read-only; a
// write meant for all users then goes to the user's file instead.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace MV::GP {

// Where a read looks and a write goes.
enum class SettingsScope : std::int32_t {
    User = 0,            // read and write the user's file
    Machine = 1,         // read the system file(s); write the system file, failing when it is read-only
    UserThenMachine = 2, // read the user's file, then the system file(s); write the system file, or the user's
                         // file when the system file is read-only
};

// The folders of the settings files. Defaults come from the XDG environment variables.
struct SettingsLocations {
    std::string userFolder;                 // the user's file lies here
    std::vector<std::string> systemFolders; // the first is written for all users; the others are only read
    bool systemWritable = true;             // false keeps the system file read-only even where it could be written

    // $XDG_CONFIG_HOME (else $HOME/.config) and $XDG_CONFIG_DIRS (else /etc/xdg), each followed by the maker's folder
    // and the application key name.
    [[nodiscard]] static SettingsLocations FromEnvironment(std::string_view applicationKeyName);
};

constexpr std::string_view kSettingsFileName = "settings.conf";

namespace DETAIL {

// The settings store behind the free functions.
class IRegistryImpl {
public:
    virtual ~IRegistryImpl() = default;
    virtual bool ReadFloat(std::string_view name, float defaultValue, float& out, SettingsScope scope) = 0;
    virtual bool ReadInt32(std::string_view name, std::int32_t defaultValue, std::int32_t& out,
                           SettingsScope scope) = 0;
    virtual bool ReadUInt32(std::string_view name, std::uint32_t defaultValue, std::uint32_t& out,
                            SettingsScope scope) = 0;
    // Leaves out alone when nothing is found.
    virtual bool ReadString(std::string_view name, std::u16string& out, SettingsScope scope) = 0;
    virtual bool WriteFloat(std::string_view name, float value, SettingsScope scope) = 0;
    virtual bool WriteInt32(std::string_view name, std::int32_t value, SettingsScope scope) = 0;
    virtual bool WriteUInt32(std::string_view name, std::uint32_t value, SettingsScope scope) = 0;
    virtual bool WriteString(std::string_view name, std::u16string_view value, SettingsScope scope) = 0;
    virtual bool DeleteValue(std::string_view name, bool inMachine) = 0;
    // Removes every value below a sub-key (names starting with subKey + '\').
    virtual bool DeleteKey(std::string_view subKey, bool inMachine) = 0;
    virtual void Flush() = 0;
    [[nodiscard]] virtual bool IsMachineKeyReadOnly() const = 0;
};

[[nodiscard]] std::unique_ptr<IRegistryImpl> CreateFileRegistry(std::string_view applicationKeyName,
                                                                const SettingsLocations& locations);

} // namespace DETAIL

// Opens the store for an application key name such as "Tolvar 4"; the locations default to the environment's.
bool InitRegistry(std::string_view applicationKeyName);
bool InitRegistry(std::string_view applicationKeyName, const SettingsLocations& locations);
// Flushes and closes the store.
bool ExitRegistry();

// Each read gives true and the stored value, or false and the default when nothing is found (also before
// InitRegistry). A float is stored as its 32-bit pattern, a bool as 0 or 1.
bool ReadRegistryInt32(std::string_view name, std::int32_t defaultValue, std::int32_t& out,
                       SettingsScope scope = SettingsScope::UserThenMachine);
bool ReadRegistryUInt32(std::string_view name, std::uint32_t defaultValue, std::uint32_t& out,
                        SettingsScope scope = SettingsScope::UserThenMachine);
bool ReadRegistryFloat(std::string_view name, float defaultValue, float& out,
                       SettingsScope scope = SettingsScope::UserThenMachine);
bool ReadRegistryBool(std::string_view name, bool defaultValue, bool& out,
                      SettingsScope scope = SettingsScope::UserThenMachine);
// Leaves flag as it was when the setting is missing.
bool ReadRegistryBool(std::string_view name, bool& flag);
bool ReadRegistryString(std::string_view name, std::u16string_view defaultValue, std::u16string& out,
                        SettingsScope scope = SettingsScope::UserThenMachine);
bool ReadRegistryStringA(std::string_view name, std::string_view defaultValue, std::u16string& out,
                         SettingsScope scope = SettingsScope::UserThenMachine);

// Each write gives true when the value is stored; the next read of the same scope gives it back. A write for all
// users removes the user's own value of that name, which would otherwise hide it.
bool WriteRegistryInt32(std::string_view name, std::int32_t value, SettingsScope scope = SettingsScope::User);
bool WriteRegistryUInt32(std::string_view name, std::uint32_t value, SettingsScope scope = SettingsScope::User);
bool WriteRegistryFloat(std::string_view name, float value, SettingsScope scope = SettingsScope::User);
bool WriteRegistryBool(std::string_view name, bool value, SettingsScope scope = SettingsScope::User);
bool WriteRegistryString(std::string_view name, std::u16string_view value, SettingsScope scope = SettingsScope::User);
bool DeleteRegistryValue(std::string_view name, bool inMachine);

} // namespace MV::GP
