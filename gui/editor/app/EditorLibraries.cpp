#include "gui/editor/app/EditorLibraries.h"

#include "gui/controls/bound/TavSelectorControl.h"
#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "gui/editor/app/ClassRegistration.h"
#include "gui/editor/forms/ManagerFootControllerViews.h"
#include "gui/editor/forms/TolvarFormManagerTV.h"

#include "engine/audio/TolvarAudioClassTV.h"
#include "gp/system/Version.h"
#include "mgl/src/Controls/Control.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "resources/Resources.h"
#include "uia/app/AppModule.h"
#include "uia/app/Application.h"
#include "uia/app/UiaStartup.h"

#include <memory>
#include <string>

namespace MV::TAV::GUI {
namespace {

// The application object: the editor's resource manager for the life of the libraries, and the start check the
// editor's first-run prompts wait for.
class TolvarAppTV final : public UIA::Application, public AppStartCheck {
public:
    TolvarAppTV() { SetName(u"Tolvar 4"); }

    bool Init() override {
        systemOk = resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap);
        return systemOk;
    }
    void Exit(int initResult) override {
        resources.Release();
        systemOk = false;
        UIA::Application::Exit(initResult);
    }
    [[nodiscard]] bool IsSystemOk() const override { return systemOk; }

    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};

private:
    bool systemOk = false;
};

// The module's GUI start-up and shut-down.
class TolvarAppModuleTV final : public UIA::AppModule {
public:
    int Init() override {
        if (!UIA::InitUIA(UIA::kUIAInterfaceVersion, MGL::kMGLBuild)) return 0;
        uiaStarted = true;
        if (!MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild)) return 0;
        mglStarted = true;
        RegisterCustomControls();
        MGL::SetDefaultButtonMenuPlacement(MGL::MenuPlacement::BelowButton);
        MGL::InstallHighlightPainter(true);
        // Text edits of the editor are no drag sources.
        MGL::TextEditControl::SetDragOutDefault(false);
        auto app = std::make_unique<TolvarAppTV>();
        TolvarAppTV* raw = app.get();
        if (!StartApplication(app.release())) return 0;
        application = raw;
        SetEditorStartCheck(raw);
        SetDefaultFootControllerViews(&footControllerViews);
        return 1;
    }
    void Exit(int /*initResult*/) override {
        SetDefaultFootControllerViews(nullptr);
        SetEditorStartCheck(nullptr);
        application = nullptr;
        // The selectors' faint picture copies go with the pictures they were made from.
        TavSelectorControl::ClearModulationOverlays();
        DestroyApplication();
        if (mglStarted) MGL::ExitMGL();
        mglStarted = false;
        if (uiaStarted) UIA::ExitUIA();
        uiaStarted = false;
    }

    TolvarAppTV* application = nullptr;

private:
    bool uiaStarted = false;
    bool mglStarted = false;
    ManagerFootControllerViews footControllerViews;
};

int gStarts = 0;
std::unique_ptr<TolvarAppModuleTV> gModule;

} // namespace

bool StartEditorLibraries() {
    if (gStarts > 0) {
        ++gStarts;
        return true;
    }
    gModule = std::make_unique<TolvarAppModuleTV>();
    // The widget library finds its forms, pictures and fonts in the module's compiled resources.
    gModule->SetInstance(&RESOURCES::ModuleResources(), {});
    // The about box shows it: the state's major and minor version and the build.
    gModule->SetVersionText(std::to_string(AUDIO::TolvarAudioClassTV::kStateVersionMajor) + "." +
                            std::to_string(AUDIO::TolvarAudioClassTV::kStateVersionMinor) + "." +
                            std::to_string(GP::kPlugInBuildNumber));
    if (gModule->LinkAndInit() == 0) {
        gModule->ExitAndUnlink();
        gModule.reset();
        return false;
    }
    gStarts = 1;
    return true;
}

void StopEditorLibraries() {
    if (gStarts == 0 || --gStarts > 0) return;
    gModule->ExitAndUnlink();
    gModule.reset();
}

bool AreEditorLibrariesRunning() {
    return gStarts > 0;
}

MGL::ResourceManager* GetEditorResources() {
    return gModule && gModule->application != nullptr ? &gModule->application->resources : nullptr;
}

} // namespace MV::TAV::GUI
