// The editor's side of the preset browser: the controller's questions are asked in the editor's message box, and
// only the answer yes overwrites.

#include "gui/editor/window/EditorBrowserView.h"
#include "tests/gui/editor/window/PressingBrowserView.h"

#include "gp/settings/Registry.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "resources/Resources.h"
#include "tests/browser/controller/FakePresetLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace MV::TAV::GUI {
namespace {

using TEST::kNoButton;
using TEST::kOkButton;
using TEST::kYesButton;
using TEST::PressingView;

// Every test gets its own controller on a fake library and instrument, with the registry and MGL
// started around it. Member order matters: the controller is declared last because it is built
// from the library and the instrument.
struct EditorBrowserViewTest : ::testing::Test {
    // The process id keeps test processes running side by side apart: process 4211 uses
    // tolvar-browser-view-4211.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tolvar-browser-view-" + std::to_string(::getpid()));
    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
    MGL::Form parent;
    TEST::FakePresetLibrary library;
    TEST::FakeInstrument instrument;
    std::unique_ptr<TV4BrowserController> controller;

    void SetUp() override {
        // Process ids are reused, so a run that ended before TearDown may have left a folder of
        // this name.
        std::filesystem::remove_all(folder);
        GP::SettingsLocations locations;
        locations.userFolder = folder.string();
        // A failed ASSERT here leaves SetUp early; the test body is then skipped, but TearDown
        // still runs, with the controller still null.
        ASSERT_TRUE(GP::InitRegistry("Tolvar Test", locations));
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        parent.SetResourceManager(&resources);
        // Ties the two fakes together: a preset loaded in the library reaches the instrument as a
        // sound of the same name.
        library.onLoad = [this](const std::u16string& name) { instrument.LoadSound(name); };
        controller = std::make_unique<TV4BrowserController>(library, instrument);
    }
    void TearDown() override {
        // Shutdown runs against the order of SetUp, so the controller is gone before the
        // resources, MGL and the registry are.
        controller.reset();
        resources.Release();
        MGL::ExitMGL();
        GP::ExitRegistry();
        std::filesystem::remove_all(folder);
    }
};

TEST_F(EditorBrowserViewTest, OverwritingAPresetIsAskedAndOnlyYesOverwrites) {
    // The author tells which version is stored: Ann is the original, Me the overwritten one.
    const MV::DB::Item clean = library.AddPreset(u"Clean", u"Ann");
    PressingView view(*controller, &parent);
    // The constructor's form goes to the base class only; MakeDialog reads this separate field,
    // which is null until set.
    view.parent = &parent;

    // MakeDialog copies the button into each new box, so it has to be chosen before the save that
    // asks.
    view.button = kNoButton;
    EXPECT_FALSE(controller->SavePreset(u"Clean", u"Me", u"", 0, u"").IsValid());
    EXPECT_EQ(view.shown.size(), 1u);
    std::u16string author;
    ASSERT_TRUE(library.GetItemString(clean, u"Author", author));
    EXPECT_EQ(author, u"Ann");

    view.button = kYesButton;
    // The save returns the item that was there before, so overwriting keeps the preset's identity
    // instead of adding a second one.
    EXPECT_EQ(controller->SavePreset(u"Clean", u"Me", u"", 0, u""), clean);
    ASSERT_TRUE(library.GetItemString(clean, u"Author", author));
    EXPECT_EQ(author, u"Me");

    // A name that cannot be a file's is told, with OK, and nothing is saved.
    view.button = kOkButton;
    // The two questions above left two entries; after clearing, the count below is for this box
    // alone.
    view.shown.clear();
    EXPECT_FALSE(controller->SavePreset(u"a/b", u"", u"", 0, u"").IsValid());
    EXPECT_EQ(view.shown.size(), 1u);
    EXPECT_FALSE(library.RackPresetNameExists(u"a/b"));
}

// The view keeps its default button, yes. Had the question reached a box of its own, the preset
// would have been overwritten, so Ann surviving shows that no was assumed.
TEST_F(EditorBrowserViewTest, WhileAnotherBoxIsOpenTheQuestionCountsAsNo) {
    const MV::DB::Item clean = library.AddPreset(u"Clean", u"Ann");
    PressingView view(*controller, &parent);
    view.parent = &parent;
    class Outer final : public PM::GUI::InfoDialog {
    public:
        Outer(MGL::Form* p, std::function<void()> inside_)
            : InfoDialog(p, "")
            , inside(std::move(inside_)) {}

    protected:
        bool RunModal(UIA::WindowParams) override {
            // The save runs while this box's Run is still on the stack; the press of OK that
            // follows ends the box.
            inside();
            (void)OnControlEvent(kOkButton, MGL::Notify::Action, nullptr);
            return true;
        }

    private:
        std::function<void()> inside;
    };
    // Starts at 7 so that a lambda that never ran would leave 7 behind, not the result of a save.
    MV::DB::Item saved{7};
    Outer outer(&parent, [&] { saved = controller->SavePreset(u"Clean", u"Me", u"", 0, u""); });
    (void)outer.Run({"Other", PM::GUI::InfoDialog::kOk, u"", u""});
    EXPECT_FALSE(saved.IsValid());
    EXPECT_TRUE(view.shown.empty());
    std::u16string author;
    ASSERT_TRUE(library.GetItemString(clean, u"Author", author));
    EXPECT_EQ(author, u"Ann");
}

// The editor goes; the controller keeps working without it and does not reach the view any more.
TEST_F(EditorBrowserViewTest, TheViewIsAttachedForItsLifeOnly) {
    {
        // Constructing the view is enough to attach it, and the end of this block detaches it;
        // nothing here calls the controller to do either.
        PressingView view(*controller, &parent);
        EXPECT_TRUE(controller->HasView());
        EXPECT_TRUE(controller->IsSynchronised());
    }
    EXPECT_FALSE(controller->HasView());
}

} // namespace
} // namespace MV::TAV::GUI
