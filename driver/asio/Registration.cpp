#include "driver/asio/Registration.h"

#include "gp/settings/Registry.h"
#include "gp/text/Convert.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <memory>

namespace MV::ASIO {

namespace {

using GP::SettingsScope;

std::unique_ptr<GP::DETAIL::IRegistryImpl> OpenStore() {
    return GP::DETAIL::CreateFileRegistry(kDriverStoreName, GP::SettingsLocations::FromEnvironment(kDriverStoreName));
}

std::string ClassKey(const COM::Guid& classId) {
    return "CLSID\\" + classId.ToText();
}
std::string DriverKey(std::string_view keyName) {
    return "SOFTWARE\\ASIO\\" + std::string(keyName);
}

// The full path of the loaded library: moduleName is its full path, or its file name (the first library loaded under
// that name).
std::optional<std::string> FindLoadedModule(std::string_view moduleName) {
    struct Search {
        std::string_view name;
        std::optional<std::string> path;
    } search{moduleName, std::nullopt};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0' || s->name.empty()) return 0;
            char resolved[PATH_MAX];
            const std::string path = ::realpath(info->dlpi_name, resolved) != nullptr ? resolved : info->dlpi_name;
            const std::size_t slash = path.rfind('/');
            const std::string_view file =
                slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
            if (path != s->name && file != s->name) return 0;
            s->path = path;
            return 1;
        },
        &search);
    return search.path;
}

std::optional<std::string> ReadText(GP::DETAIL::IRegistryImpl& store, const std::string& name, SettingsScope scope) {
    std::u16string value;
    if (!store.ReadString(name, value, scope)) return std::nullopt;
    return GP::WStringToUtf8(value);
}

bool WriteText(GP::DETAIL::IRegistryImpl& store, const std::string& name, std::string_view text, SettingsScope scope) {
    return store.WriteString(name, GP::Utf8ToWString(text), scope);
}

// Removes a key from the machine root: from the system file where it can be written, and from the user's file, which
// takes the machine root's values when the system file is read-only. False when a file that holds it is not written.
bool DeleteMachineKey(GP::DETAIL::IRegistryImpl& store, const std::string& key) {
    bool ok = true;
    const std::string probe = key + "\\CLSID";
    std::u16string ignored;
    if (!store.IsMachineKeyReadOnly() && store.ReadString(probe, ignored, SettingsScope::Machine))
        ok = store.DeleteKey(key, true) && ok;
    if (store.ReadString(probe, ignored, SettingsScope::User)) ok = store.DeleteKey(key, false) && ok;
    return ok;
}

} // namespace

std::int32_t RegisterAsioDriverClass(const COM::Guid& classId, std::string_view moduleName, std::string_view keyName,
                                     std::string_view description, std::string_view threadingModel) {
    const auto path = FindLoadedModule(moduleName);
    if (!path) return kModuleNotFound;
    if (path->empty()) return kEmptyModulePath;
    auto store = OpenStore();
    const std::string classKey = ClassKey(classId);
    const std::string serverKey = classKey + "\\InprocServer32";

    // Paths are compared as they are: this system's file names tell case apart.
    const auto registered = ReadText(*store, serverKey + "\\(Default)", SettingsScope::User);
    if (registered != *path) {
        std::u16string ignored;
        if (store->ReadString(classKey + "\\(Default)", ignored, SettingsScope::User) || registered)
            if (!store->DeleteKey(classKey, false)) return kStoreNotWritten;
        if (!WriteText(*store, classKey + "\\(Default)", description, SettingsScope::User) ||
            !WriteText(*store, serverKey + "\\(Default)", *path, SettingsScope::User) ||
            !WriteText(*store, serverKey + "\\ThreadingModel", threadingModel, SettingsScope::User))
            return kStoreNotWritten;
    }
    const std::string driverKey = DriverKey(keyName);
    if (!DeleteMachineKey(*store, driverKey) ||
        !WriteText(*store, driverKey + "\\CLSID", classId.ToText(), SettingsScope::UserThenMachine) ||
        !WriteText(*store, driverKey + "\\Description", description, SettingsScope::UserThenMachine))
        return kStoreNotWritten;
    return kRegistered;
}

std::int32_t UnregisterAsioDriverClass(const COM::Guid& classId, std::string_view moduleName,
                                       std::string_view keyName) {
    const auto path = FindLoadedModule(moduleName);
    if (!path) return kModuleNotFound;
    if (path->empty()) return kEmptyModulePath;
    auto store = OpenStore();
    const std::string classKey = ClassKey(classId);
    std::u16string ignored;
    const bool hasClass = store->ReadString(classKey + "\\(Default)", ignored, SettingsScope::User) ||
                          store->ReadString(classKey + "\\InprocServer32\\(Default)", ignored, SettingsScope::User);
    if (hasClass && !store->DeleteKey(classKey, false)) return kStoreNotWritten;
    if (!DeleteMachineKey(*store, DriverKey(keyName))) return kStoreNotWritten;
    return kRegistered;
}

std::optional<COM::Guid> FindRegisteredDriver(std::string_view keyName) {
    auto store = OpenStore();
    const auto text = ReadText(*store, DriverKey(keyName) + "\\CLSID", SettingsScope::UserThenMachine);
    return text ? COM::Guid::FromText(*text) : std::nullopt;
}

std::optional<std::string> FindRegisteredLibrary(const COM::Guid& classId) {
    auto store = OpenStore();
    return ReadText(*store, ClassKey(classId) + "\\InprocServer32\\(Default)", SettingsScope::User);
}

} // namespace MV::ASIO
