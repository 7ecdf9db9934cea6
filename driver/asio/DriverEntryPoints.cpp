// The driver library's four exported entry points; nothing else is visible outside it (asio.map). No exception
// leaves through them.

#include "driver/asio/AsioModule.h"
#include "driver/asio/BuildConfig.h"
#include "driver/asio/ComServer.h"
#include "driver/asio/Registration.h"

#include "gp/system/MessageBox.h"
#include "gp/text/Convert.h"

#include <cstdio>

namespace {

using namespace MV::ASIO;

std::int32_t RunRegistration(bool registering) {
    if (!StartModuleUser()) return -1;
    std::int32_t result = kStoreNotWritten;
    try {
        const auto* module = MV::UIA::AppModule::GetInstance();
        // The full path names this copy of the library, wherever another of the same name is loaded.
        const std::string file = module->GetPath().GetSystemPath();
        result = registering
                     ? RegisterAsioDriverClass(kBuild.classId, file, kBuild.driverName, kBuild.driverName, "Apartment")
                     : UnregisterAsioDriverClass(kBuild.classId, file, kBuild.driverName);
    } catch (...) {
    }
    if (result != kRegistered) {
        char text[128] = {};
        std::snprintf(text, sizeof(text), "%s (%d)",
                      registering ? "Register server failed !" : "Unregister server failed !", result);
        // The box carries the driver's name, not the library's.
        const std::u16string caption = MV::GP::GetMessageBoxCaption();
        MV::GP::SetMessageBoxCaption(MV::GP::Utf8ToWString(kBuild.driverName));
        MV::GP::ShowMessageBox(MV::GP::Utf8ToWString(text), MV::GP::MessageButtons::Ok);
        MV::GP::SetMessageBoxCaption(caption);
    }
    EndModuleUser();
    return result == kRegistered ? 0 : -1;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) COM::Result DllGetClassObject(const COM::Guid* classId, const COM::Guid* iid,
                                                                     void** object) {
    try {
        return COM::GetClassObject(classId, iid, object);
    } catch (...) {
        return COM::E_OUTOFMEMORY;
    }
}

__attribute__((visibility("default"))) COM::Result DllCanUnloadNow() {
    return COM::CanUnloadNow();
}

__attribute__((visibility("default"))) COM::Result DllRegisterServer() {
    return RunRegistration(true);
}

__attribute__((visibility("default"))) COM::Result DllUnregisterServer() {
    return RunRegistration(false);
}
}
