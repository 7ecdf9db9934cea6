#pragma once
// The module (shared library or program) that the layer runs in: its resources, its file path, its version text,
// the opener for documents and addresses, and the one Application of the process. The program derives its module
// class and makes one global instance; the host adapter drives it through SetModuleInstance, InitModule and
// ExitModule.

#include "gp/files/FilePath.h"
#include "gp/storage/ResourceStorage.h"
#include "gp/storage/Stream.h"

#include <memory>
#include <string>

namespace MV::UIA {

class Application;

class OSModule {
public:
    OSModule() = default;
    OSModule(const OSModule&) = delete;
    OSModule& operator=(const OSModule&) = delete;
    virtual ~OSModule() = default;

    virtual bool UseLocaleSetting() { return false; }
    // With useLocale the setting "Locale" (UTF-8), else empty.
    virtual std::string GetLanguage(bool useLocale);

    [[nodiscard]] const GP::ResourceTable* GetResources() const { return resources_; }
    [[nodiscard]] bool HasInstance() const { return instanceSet_; }
    [[nodiscard]] const GP::FilePath& GetPath() const { return path_; }

protected:
    const GP::ResourceTable* resources_ = nullptr;
    bool instanceSet_ = false;
    GP::FilePath path_;
};

class AppModule : public OSModule {
public:
    AppModule();
    ~AppModule() override;

    // The program's set-up: the layer and the application; 0 means failure.
    virtual int Init() = 0;
    virtual void Exit(int initResult) = 0;

    // The first module constructed in the process (null when none lives).
    [[nodiscard]] static AppModule* GetInstance();

    // The module's resources and file path; an empty path is taken from the loaded module that holds this code.
    void SetInstance(const GP::ResourceTable* resources, const GP::FilePath& path);
    void ClearInstance();

    [[nodiscard]] Application* GetApplication() const;
    // Refused while an application is attached; false (the application stays attached) when its Init fails.
    bool StartApplication(Application* application);
    Application* DetachApplication();
    void DestroyApplication();

    // A reader over the resource of that number and type, or null.
    [[nodiscard]] std::unique_ptr<GP::ResourceStream>
    OpenResource(int id, std::string_view typeName, GP::ByteOrder byteOrder = GP::ByteOrder::LittleEndian);
    // The text set with SetVersionText; "?.??.???" and false when none was set.
    bool GetVersionString(std::string& out) const;
    void SetVersionText(std::string text) { versionText_ = std::move(text); }

    // Opens a document or address with the desktop's opener, after the application may rewrite it.
    bool OpenWithShell(const char* target);
    bool OpenWithShell(const char16_t* target);

    // Called by InitModule and ExitModule.
    int LinkAndInit();
    void ExitAndUnlink();
    [[nodiscard]] int GetInitResult() const { return initResult_; }

private:
    int initResult_ = 0;
    AppModule* mainModule_ = nullptr;
    Application* mainApplication_ = nullptr;
    std::unique_ptr<Application> startedApplication_;
    std::string versionText_;
};

// Module entry functions.
void SetModuleInstance(const GP::ResourceTable* resources, const GP::FilePath& path = {});
[[nodiscard]] bool InitModule();
void ExitModule();

} // namespace MV::UIA
