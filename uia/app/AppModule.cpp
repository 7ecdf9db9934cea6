/*
 * Keeps a process-wide pointer to the first module and, through it, the one attached Application.
 * The entry functions at the end forward to that module: SetModuleInstance stores or clears
 * resources and path, InitModule runs Init, and ExitModule runs Exit. mainModule_ names the module
 * whose mainApplication_ is looked up, while the module that started the application owns it in
 * startedApplication_.
 */
#include "uia/app/AppModule.h"

#include "uia/app/Application.h"
#include "uia/fonts/ResourceMap.h"
#include "uia/platform/WindowSystem.h"

#include "gp/filetypes/FileTypes.h"
#include "gp/locale/Localisation.h"
#include "gp/settings/Registry.h"
#include "gp/text/Convert.h"

#include <dlfcn.h>

namespace MV::UIA {

namespace {
AppModule* gInstance = nullptr;
} // namespace

std::string OSModule::GetLanguage(bool useLocale) {
    if (!useLocale) return {};
    std::u16string text;
    GP::ReadRegistryStringA("Locale", "", text);
    return GP::WStringToUtf8(text);
}

AppModule::AppModule() {
    if (gInstance == nullptr) gInstance = this;
}

// The application goes first, while GetInstance still returns this module, so its Exit and
// destructor can reach it. The derived class is already gone here, so the module's own Exit must
// have run earlier.
AppModule::~AppModule() {
    DestroyApplication();
    ClearInstance();
    if (gInstance == this) gInstance = nullptr;
}

AppModule* AppModule::GetInstance() {
    return gInstance;
}

void AppModule::SetInstance(const GP::ResourceTable* resources, const GP::FilePath& path) {
    resources_ = resources;
    instanceSet_ = true;
    // Set before the early return below, so the language applies whether or not a path was given.
    GP::SetLocalisationLanguage(&GP::ModuleCatalogueResources(), GetLanguage(UseLocaleSetting()));
    if (!path.IsEmpty()) {
        path_ = path;
        return;
    }
    (void)GP::InitStandardFileTypes();
    // dladdr names the loaded file that contains an address. The anchor is static because a stack
    // address would belong to no file; if the lookup fails, path_ keeps its earlier value.
    Dl_info info{};
    static const int anchor = 0;
    if (dladdr(&anchor, &info) != 0 && info.dli_fname != nullptr)
        path_ = GP::FilePath(GP::Utf8ToWString(info.dli_fname));
}

void AppModule::ClearInstance() {
    resources_ = nullptr;
    instanceSet_ = false;
    path_.Clear();
}

Application* AppModule::GetApplication() const {
    return mainModule_ ? mainModule_->mainApplication_ : nullptr;
}

// On refusal the caller still owns the application; past that check this module does. It is
// attached before Init so that Init can find it through GetApplication. After a failed Init, Exit
// runs here and again in DetachApplication, so it must bear two calls.
bool AppModule::StartApplication(Application* application) {
    AppModule* main = mainModule_ ? mainModule_ : this;
    if (application == nullptr || main->mainApplication_ != nullptr || startedApplication_ != nullptr) return false;
    mainModule_ = main;
    main->mainApplication_ = application;
    startedApplication_.reset(application);
    application->SetModule(this);
    if (!application->Init()) {
        application->Exit(0);
        return false;
    }
    return true;
}

// Hands ownership to the caller. Exit runs while the module links are still set, and releasing the
// pointer first makes a nested call return null.
Application* AppModule::DetachApplication() {
    if (!startedApplication_ || mainModule_ == nullptr || mainModule_->mainApplication_ == nullptr) return nullptr;
    Application* app = startedApplication_.release();
    app->Exit(initResult_);
    app->SetModule(nullptr);
    mainModule_->mainApplication_ = nullptr;
    return app;
}

void AppModule::DestroyApplication() {
    delete DetachApplication();
}

std::unique_ptr<GP::ResourceStream> AppModule::OpenResource(int id, std::string_view typeName,
                                                            GP::ByteOrder byteOrder) {
    if (resources_ == nullptr) return nullptr;
    auto stream = std::make_unique<GP::ResourceStream>();
    if (!stream->OpenById(*resources_, id, typeName)) return nullptr;
    stream->SetByteOrder(byteOrder);
    return stream;
}

bool AppModule::GetVersionString(std::string& out) const {
    if (versionText_.empty()) {
        out = "?.??.???";
        return false;
    }
    out = versionText_;
    return true;
}

bool AppModule::OpenWithShell(const char* target) {
    if (target == nullptr) return false;
    std::string text(target);
    if (Application* app = GetApplication()) app->AdjustShellTarget(text);
    return SpawnDetached({"xdg-open", text});
}

bool AppModule::OpenWithShell(const char16_t* target) {
    if (target == nullptr || *target == 0) return false;
    std::u16string text(target);
    if (Application* app = GetApplication()) app->AdjustShellTarget(text);
    return SpawnDetached({"xdg-open", GP::WStringToUtf8(text)});
}

int AppModule::LinkAndInit() {
    // Linked before Init, so GetApplication already looks in the right module while Init runs.
    if (mainModule_ == nullptr) mainModule_ = this;
    initResult_ = Init();
    return initResult_;
}

void AppModule::ExitAndUnlink() {
    Exit(initResult_);
    ResourceMap::Get().Clear();
    // The link is kept while an application is attached, because DetachApplication needs it to let
    // go of that application.
    if (mainModule_ == this && mainApplication_ == nullptr) mainModule_ = nullptr;
}

void SetModuleInstance(const GP::ResourceTable* resources, const GP::FilePath& path) {
    AppModule* module = AppModule::GetInstance();
    if (module == nullptr) return;
    // Only a null table together with an empty path clears the module; either one alone sets it.
    if (resources == nullptr && path.IsEmpty())
        module->ClearInstance();
    else
        module->SetInstance(resources, path);
}

bool InitModule() {
    AppModule* module = AppModule::GetInstance();
    return module != nullptr && module->LinkAndInit() != 0;
}

void ExitModule() {
    if (AppModule* module = AppModule::GetInstance()) module->ExitAndUnlink();
}

} // namespace MV::UIA
