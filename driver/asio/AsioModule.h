#pragma once
// The driver library's module: its Init and Exit bring the foundation library, the UI layer and the widget library
// up and down in a fixed order and attach the driver's UI application. They run when the first user of the library
// comes (a driver object or a registration call) and when the last one goes.

#include "uia/app/AppModule.h"
#include "uia/app/Application.h"

#include <optional>
#include <string>

namespace MV::ASIO {

class ASIOApp final : public UIA::Application {
public:
    ~ASIOApp() override = default;
};

class ASIOModule final : public UIA::AppModule {
public:
    ~ASIOModule() override = default;
    int Init() override;
    void Exit(int initResult) override;
};

// Counts the library's users; the first starts its libraries (false when they do not start), the last stops them.
// Called on the host's thread that makes or releases driver objects, or registers the library.
[[nodiscard]] bool StartModuleUser();
void EndModuleUser();
// The full path of the loaded driver library, or nothing when the system does not tell it.
[[nodiscard]] std::optional<std::string> LoadedModulePath();

} // namespace MV::ASIO
