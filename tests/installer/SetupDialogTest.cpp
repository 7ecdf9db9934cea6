// The settings dialog on the headless window system, driven through its fields as the author would: a double click
// selects a field's text, typing replaces it, Tab or Return commits it, and a click on OK or Cancel ends the dialog.
#include "installer/SetupDialog.h"
#include "installer/InstallAction.h"
#include "installer/Settings.h"

#include "tests/gui/controls/SkinFormFixture.h"
#include "tests/support/FormInput.h"

#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Controls/ValueEditControl.h"
#include "mgl/src/Forms/FormManager.h"
#include "uia/app/Application.h"
#include "uia/headless/HeadlessWindowSystem.h"
#include "uia/keys/KeyCodes.h"
#include "uia/picture/Picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace MV::INSTALLER {
namespace {

// The running dialog's form manager, driven like a window system would.
struct DialogInput : TEST::FormInput<DialogInput> {
    explicit DialogInput(MGL::FormManager& m)
        : manager(m) {}
    // The centre of a control, in the manager's coordinates (the form fills the dialog).
    void DoubleClick(MGL::Control& control) {
        const GP::Rect r = control.GetBounds();
        Button((r.left + r.right) / 2, (r.top + r.bottom) / 2, UIA::ButtonAction::DoubleClick);
    }
    // Selects the field's text, types over it and commits it with the key.
    void Enter(MGL::Control& control, const std::u16string& text, std::uint32_t commit = UIA::Key::Enter) {
        DoubleClick(control);
        Type(text);
        Key(commit);
    }
    // Press and release land on the same midpoint, so both halves of the click go to the same
    // control.
    void Click(MGL::Control& control) {
        const GP::Rect r = control.GetBounds();
        Press((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Release((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // A reference into the running dialog, so a DialogInput must not be kept after the drive call
    // it was made for.
    MGL::FormManager& manager;
};

class SetupDialogTest : public ::testing::Test {
protected:
    // Runs the dialog with the action, calling drive once while it is up.
    bool RunDialog(StateList& state, const std::function<void(SetupDialog&, DialogInput&)>& drive) {
        auto owned = std::make_unique<UIA::HeadlessWindowSystem>();
        // Ownership moves to the installed window system on the next line; this plain pointer is
        // kept only to add the pump hook.
        UIA::HeadlessWindowSystem* ws = owned.get();
        UIA::InstallWindowSystem(std::move(owned));
        bool driven = false;
        // The hook holds this call's locals by reference, which works because DesignTimeEdit pumps
        // while this function is still on the stack. Each run installs a new window system with a
        // hook of its own.
        ws->onPump.push_back([&] {
            UIA::Application* application = UIA::Application::GetInstance();
            auto* dialog = application != nullptr ? dynamic_cast<SetupDialog*>(application->GetMainDialog()) : nullptr;
            // The hook may be called before the application, its main dialog or the window handle
            // exists; it then returns and tries again at a later pump.
            if (driven || dialog == nullptr || dialog->GetHandle() == 0) return;
            // Set before drive runs, so that a pump set off by the input itself cannot start the
            // script a second time.
            driven = true;
            DialogInput input(*dialog->GetFormManager());
            drive(*dialog, input);
        });
        const bool ok = action.DesignTimeEdit(0, state);
        // Without this check, a dialog that never came up would skip the expectations inside drive
        // unnoticed.
        EXPECT_TRUE(driven);
        return ok;
    }
    template <class T>
    static T& ControlOf(SetupDialog& dialog, std::int32_t id) {
        // A control of another type than T gives null here, and the failure then prints the id.
        auto* control = dynamic_cast<T*>(dialog.GetForm().GetControl(id));
        EXPECT_NE(control, nullptr) << id;
        return *control;
    }

    MVInstallAction action;
};

TEST_F(SetupDialogTest, TypedSettingsAreStoredOnOk) {
    // Only the folder crop is given, so the other fields must show defaults; "other" belongs to no
    // field and has to come through untouched.
    StateList state{{kFolderCropSetting, "1"}, {"other", "kept"}};
    ASSERT_TRUE(RunDialog(state, [&](SetupDialog& dialog, DialogInput& input) {
        // The fields show the list with the defaults filled in.
        auto& source = ControlOf<MGL::TextEditControl>(dialog, SetupControl::Source);
        EXPECT_EQ(source.GetText(), u"$MVPAXSOURCE$");
        EXPECT_EQ(ControlOf<MGL::TextEditControl>(dialog, SetupControl::Status).GetText(), u"%FILE%");
        auto& crop = ControlOf<MGL::ValueEditControl>(dialog, SetupControl::FolderCrop);
        EXPECT_EQ(crop.GetValue().GetAsInt(), 1);

        // Tab commits this field and Return the rest, so both keys are covered.
        input.Enter(source, u"$SETUPDIR$/data.pax", UIA::Key::Tab);
        input.Enter(ControlOf<MGL::TextEditControl>(dialog, SetupControl::Destination), u"/opt/tolvar/");
        input.Enter(crop, u"2");
        input.Enter(ControlOf<MGL::TextEditControl>(dialog, SetupControl::Status), u"Copying %FILE%");

        UIA::Picture picture;
        ASSERT_TRUE(picture.SetSize(600, 400));
        picture.Clear(0xFF000000);
        // The picture is new, so the whole form is marked for drawing before it is painted. The
        // test checks that painting and writing succeed, not the pixels.
        dialog.GetForm().InvalidateAll();
        ASSERT_TRUE(dialog.GetFormManager()->PaintTo(picture, true));
        EXPECT_TRUE(TAV::GUI::TEST::SkinFormFixture::WritePng(
            picture, (std::filesystem::path(TOLVAR_BUILD_DIR) / "installer-settings.png").c_str()));

        input.Click(ControlOf<MGL::Control>(dialog, SetupControl::Ok));
    }));
    // The comparison is exact: an extra or lost entry fails it. The order inside the braces does
    // not matter, as the list sorts by name.
    EXPECT_EQ(state, (StateList{{kSourceSetting, "$SETUPDIR$/data.pax"},
                                {kDestinationSetting, "/opt/tolvar/"},
                                {kFolderCropSetting, "2"},
                                {kStatusSetting, "Copying %FILE%"},
                                {"other", "kept"}}));
}

TEST_F(SetupDialogTest, CancelKeepsTheListWithItsDefaultsAndASecondRunIsLikeTheFirst) {
    // Both runs share the fixture's one action, so anything the first dialog left behind in it
    // would show in the second.
    for (int run = 0; run < 2; ++run) {
        StateList state{{kFolderCropSetting, "deep"}, {kDestinationSetting, "/srv/"}};
        ASSERT_TRUE(RunDialog(state, [&](SetupDialog& dialog, DialogInput& input) {
            EXPECT_EQ(ControlOf<MGL::ValueEditControl>(dialog, SetupControl::FolderCrop).GetValue().GetAsInt(), 0)
                << "a stored value that is no number shows as 0";
            EXPECT_EQ(ControlOf<MGL::TextEditControl>(dialog, SetupControl::Destination).GetText(), u"/srv/");
            // The text is committed with Tab before Cancel, which shows that a committed field is
            // still not a stored setting.
            input.Enter(ControlOf<MGL::TextEditControl>(dialog, SetupControl::Source), u"discarded", UIA::Key::Tab);
            input.Click(ControlOf<MGL::Control>(dialog, SetupControl::Cancel));
        })) << run;
        // "deep" stays although its field showed 0, so Cancel writes no field back; the two absent
        // settings are still added with their defaults.
        EXPECT_EQ(state, (StateList{{kSourceSetting, kSourceDefault},
                                    {kDestinationSetting, "/srv/"},
                                    {kFolderCropSetting, "deep"},
                                    {kStatusSetting, kFileKey}}))
            << run;
    }
}

} // namespace
} // namespace MV::INSTALLER
