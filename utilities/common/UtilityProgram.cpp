/*
 * Starts and stops the libraries a small windowed program needs, and supplies its command-line
 * reader, its loop and its stylesheet. Start leaves its arguments in the one module object of this
 * file, whose Init brings up GP, UIA and MWL, and installs a window system once that has worked.
 * Stop goes the other way, window system first and module after it. Two flags record how far Start
 * got, so Stop can undo a full or a partial start.
 */
#include "utilities/common/UtilityProgram.h"

#include "driver/mwl/MwlStartup.h"
#include "driver/mwl/fonts/DriverFonts.h"
#include "driver/mwl/widgets/Bar.h"

#include "gp/system/LibraryStartup.h"
#include "gp/system/Version.h"
#include "uia/app/AppModule.h"
#include "uia/app/Application.h"
#include "uia/app/UiLoop.h"
#include "uia/app/UiaStartup.h"
#include "uia/platform/WindowSystem.h"
#include "uia/x11/X11WindowSystem.h"

#include <cstdio>
#include <cstring>

namespace MV::UTILITIES {

namespace {

constexpr std::uint32_t kGPInterfaceVersion = 0x2010000;

// The program's module: it brings the three libraries up in order and attaches the program's application.
class UtilityModule final : public UIA::AppModule {
public:
    // Returns 1 on success and 0 on failure. A failing step shuts down UIA before GP, the reverse
    // of the start order, so after a 0 there is nothing left for Exit to take down.
    int Init() override {
        GP::SetDeliverableBuildNumber(MWL::kDriverBuildNumber);
        if (!GP::InitGPLibrary(code, name, kGPInterfaceVersion, MWL::kMWLBuildNumber)) return 0;
        if (!UIA::InitUIA(UIA::kUIAInterfaceVersion, MWL::kMWLBuildNumber)) {
            UIA::ExitUIA();
            GP::ExitGPLibrary();
            return 0;
        }
        if (!MWL::InitMWL(MWL::kMWLInterfaceVersion, MWL::kMWLBuildNumber)) {
            UIA::ExitUIA();
            GP::ExitGPLibrary();
            return 0;
        }
        (void)StartApplication(new UIA::Application());
        return 1;
    }
    void Exit(int initResult) override {
        // Init has already unwound itself when it returned 0; going on would shut the libraries
        // down a second time. After a success the application goes first, while the libraries it
        // was built on are still up.
        if (initResult == 0) return;
        DestroyApplication();
        MWL::ExitMWL();
        UIA::ExitUIA();
        GP::ExitGPLibrary();
    }

    // Start fills in both fields before it calls InitModule, because Init passes them to GP.
    std::uint32_t code = 0;
    std::u16string name;
};

UtilityModule gModule;

// Grey panels, dark text, a blue selection: what a small settings dialog looks like on most desktops.
constexpr std::string_view kSheet = R"(
* { foreground-color: #1f2328; background-color: no; background-border-color: no }
Bar { spacing: 6 }
Bar.page { margin: 10; spacing: 8; background-color: #eceff3 }
Bar.frame { margin: 0; spacing: 0; background-color: #eceff3 }
Bar.group { margin: 8; spacing: 6; background-color: #f6f8fa; background-border-color: #b6bec8 }
Bar.row { spacing: 8 }
Label { margin: 4; min-height: 26 }
Label.heading { foreground-color: #0b4f8a }
Label.status { margin: 4; min-height: 24; background-color: #ffffff; background-border-color: #b6bec8 }
Label.description { margin: 6; min-height: 52; background-color: #ffffff; background-border-color: #b6bec8 }
Button { margin: 4; min-height: 26; min-width: 72; background-color: #f6f8fa; background-border-color: #8c959f;
         horizontal-alignment: center }
Button:over { background-color: #e7edf3 }
Button:down { background-color: #cfdff0; background-border-color: #0969da }
Button:!enabled { foreground-color: #8c959f; background-border-color: #d0d7de }
Button.check { horizontal-alignment: left; background-color: no; background-border-color: no; min-width: 120 }
Button.check:over { background-color: #e7edf3 }
DropDownList { margin: 4; min-height: 26; background-color: #ffffff; background-border-color: #8c959f }
DropDownList:over { background-border-color: #0969da }
DropDownList:!enabled { foreground-color: #8c959f; background-color: #f0f2f4; background-border-color: #d0d7de }
TextEdit { margin: 4; min-height: 26; background-color: #ffffff; background-border-color: #8c959f;
           selection-background-color: #0969da; selection-foreground-color: #ffffff; cursor-width: 1 }
TextEdit:input { background-border-color: #0969da }
MultiLineText { margin: 5; background-color: #ffffff; background-border-color: #8c959f; tab-stop: 186 }
Bar.traymenu { margin: 2; spacing: 0; background-color: #ffffff; background-border-color: #8c959f }
Bar.traymenu Button { margin: 6; min-width: 0; background-color: no; background-border-color: no;
                      horizontal-alignment: left }
Bar.traymenu Button.default { foreground-color: #0b4f8a }
Bar.traymenu Button:over { background-color: #0969da; foreground-color: #ffffff }
PopupMenu { margin: 1; background-color: #ffffff; background-border-color: #8c959f; submenu-delay: 0 }
PopupMenu Button { min-height: 22; margin: 5; background-color: no; background-border-color: no;
                   horizontal-alignment: left }
PopupMenu Button:over { background-color: #0969da; foreground-color: #ffffff }
)";

} // namespace

// A call while already started returns true at once and ignores its arguments, even a different
// display name.
bool UtilityLibraries::Start(std::uint32_t applicationCode, std::u16string_view name, const char* display) {
    if (started_) return true;
    gModule.code = applicationCode;
    gModule.name = name;
    UIA::SetModuleInstance(&MWL::GetDriverFontTable());
    if (!UIA::InitModule()) {
        UIA::ExitModule();
        UIA::SetModuleInstance(nullptr);
        return false;
    }
    // Set before the display is tried: Stop does nothing while this is false, and the failure path
    // below relies on Stop to take the module down again.
    started_ = true;
    // A window system that is already installed is used as it is, and display is ignored.
    // connected_ then stays false, so Stop leaves that one installed.
    if (UIA::PeekWindowSystem() == nullptr) {
        auto system = UIA::CreateX11WindowSystem(display);
        if (!system) {
            Stop();
            return false;
        }
        UIA::InstallWindowSystem(std::move(system));
        connected_ = true;
    }
    return true;
}

// Safe to repeat, and the destructor does so after an explicit Stop. The window system is released
// while the module is still up, and only if Start installed it and it is still there.
void UtilityLibraries::Stop() {
    if (!started_) return;
    if (connected_ && UIA::PeekWindowSystem() != nullptr) UIA::ReleaseWindowSystem();
    connected_ = false;
    UIA::ExitModule();
    UIA::SetModuleInstance(nullptr);
    started_ = false;
}

// With the arguments "--display :99", i is 1, the value is taken from argv[2] and the loop ends. A
// trailing "--display" without a value fails the i + 1 test and prints the usage line. If the
// option is repeated, the last one wins. The name points into argv, and it counts only when the
// result is true, since an earlier pair may have set it before a later argument failed.
bool ReadDisplayOption(int argc, char** argv, const char* usage, const char*& display) {
    display = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--display") != 0 || i + 1 >= argc) {
            std::fprintf(stderr, "usage: %s\n", usage);
            return false;
        }
        display = argv[++i];
    }
    return true;
}

// Nothing here keeps or frees the new bar; that is up to the caller.
MWL::Bar* MakeBar(std::int32_t direction, const char* styleClass) {
    auto* bar = new MWL::Bar();
    bar->Init(direction, styleClass);
    return bar;
}

// The loop's result is dropped, so a caller that must know why it ended has to test its own
// condition again.
void RunUntil(const std::function<bool()>& done) {
    (void)UIA::RunNestedLoop(done);
}

// Each call parses the text into a new sheet, which the caller owns.
std::unique_ptr<MWL::StyleSheet> MakeUtilitySheet() {
    auto sheet = std::make_unique<MWL::StyleSheet>(MWL::GetWidgetResources());
    (void)sheet->ParseText(kSheet, false);
    return sheet;
}

} // namespace MV::UTILITIES
