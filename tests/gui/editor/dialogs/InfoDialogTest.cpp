// The question box: which buttons it offers and where, what it answers, and what it remembers.

#include "gui/editor/dialogs/InfoDialog.h"

#include "gp/settings/Registry.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

namespace MV::PM::GUI {
namespace {

// The box with its modal run replaced by what the user does in it.
class ScriptedDialog : public InfoDialog {
public:
    using InfoDialog::InfoDialog;
    // Plays the user: called while the box counts as open, it checks the controls and presses a
    // button through OnControlEvent. Left empty, the box closes with no button pressed.
    std::function<void(InfoDialog&)> user;
    // Stays false when Run answers without opening a window, which is how the tests tell the two
    // apart.
    bool ran = false;

protected:
    bool RunModal(UIA::WindowParams) override {
        ran = true;
        if (user) user(*this);
        return true;
    }
};

// Gives null if the id is missing or isn't a switch, and callers use the result unchecked. It is
// called only from the user callbacks, while the box has a form on show. The ids used are 1 for
// the check box, 4 Cancel, 5 NO, 6 YES and 7 OK.
MGL::SwitchControl* SwitchOf(InfoDialog& d, std::int32_t id) {
    return dynamic_cast<MGL::SwitchControl*>(d.GetShownForm()->GetControl(id));
}

struct InfoDialogTest : ::testing::Test {
    // Tests of this binary run side by side in separate processes: each has its own settings folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tolvar-info-dialog-" + std::to_string(::getpid()));
    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
    MGL::Form parent;

    void SetUp() override {
        // Clears what an earlier process with the same id may have left, since a remembered answer
        // would keep a box from opening.
        std::filesystem::remove_all(folder);
        GP::SettingsLocations locations;
        locations.userFolder = folder.string();
        ASSERT_TRUE(GP::InitRegistry("Tolvar Test", locations));
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        parent.SetResourceManager(&resources);
    }
    void TearDown() override {
        resources.Release();
        MGL::ExitMGL();
        // The registry is closed before its folder is deleted.
        GP::ExitRegistry();
        std::filesystem::remove_all(folder);
    }
};

TEST_F(InfoDialogTest, YesAndNoStandSideBySideAndTheAnswerIsThePressedButton) {
    for (const auto& [pressed, expected] : {std::pair{6, InfoDialog::kYes}, std::pair{5, InfoDialog::kNo}}) {
        ScriptedDialog box(&parent, "");
        // The copy in the capture is needed because C++17 doesn't let a lambda capture a
        // structured binding directly.
        box.user = [&, pressed = pressed](InfoDialog& d) {
            EXPECT_TRUE(SwitchOf(d, 6)->IsVisible());
            EXPECT_TRUE(SwitchOf(d, 5)->IsVisible());
            EXPECT_FALSE(SwitchOf(d, 7)->IsVisible());
            EXPECT_FALSE(SwitchOf(d, 1)->IsVisible()) << "no check box was asked for";
            EXPECT_GT(SwitchOf(d, 6)->GetBounds().left, SwitchOf(d, 5)->GetBounds().left) << "YES on the right";
            EXPECT_TRUE(d.OnControlEvent(pressed, MGL::Notify::Action, nullptr));
        };
        EXPECT_EQ(box.Run({"AskIfPresetDelete", InfoDialog::kYes | InfoDialog::kNo, u"Delete?", u"Tolvar"}), expected);
    }
}

TEST_F(InfoDialogTest, ALoneOkTakesThePlaceOfCancel) {
    ScriptedDialog box(&parent, "");
    box.user = [](InfoDialog& d) {
        // Cancel is hidden but keeps its bounds, so OK can be compared with it.
        EXPECT_EQ(SwitchOf(d, 7)->GetBounds(), SwitchOf(d, 4)->GetBounds());
        EXPECT_FALSE(SwitchOf(d, 4)->IsVisible());
        d.OnControlEvent(7, MGL::Notify::Action, nullptr);
    };
    EXPECT_EQ(box.Run({"SyncDatabaseDialog", InfoDialog::kOk, u"Done.", u"Tolvar"}), InfoDialog::kOk);
}

TEST_F(InfoDialogTest, ATickedBoxAnswersTheNextTimeWithoutAWindow) {
    ScriptedDialog first(&parent, "");
    first.user = [](InfoDialog& d) {
        SwitchOf(d, 1)->SetValue(1);
        d.OnControlEvent(7, MGL::Notify::Action, nullptr);
    };
    const InfoDialog::Question q{"ImplicitLearnedInfo", InfoDialog::kOk | InfoDialog::kNeverAgain,
                                 u"The controller is now assigned to Gain. Move it to change the knob.", u""};
    // The answer joins the pressed button with the tick: 0x01 for OK and 0x10 for the check box
    // make 0x11.
    EXPECT_EQ(first.Run(q), 0x11);
    // A new box with no user: the answer can only come from the stored setting.
    ScriptedDialog second(&parent, "");
    EXPECT_EQ(second.Run(q), 0x11);
    EXPECT_FALSE(second.ran);
    std::int32_t stored = 0;
    EXPECT_TRUE(GP::ReadRegistryInt32("ImplicitLearnedInfo_VALUE", 0, stored));
    EXPECT_EQ(stored, 0x11);
}

TEST_F(InfoDialogTest, ANameGivenTwiceKeysItsSettingTwiceAndASecondBoxIsRefused) {
    ScriptedDialog outer(&parent, "RestoreFactoryContentDialog");
    outer.user = [&](InfoDialog& d) {
        // Opened from inside the outer box's run, so two boxes would be up at once. The inner one
        // must give kNotShown without running.
        ScriptedDialog inner(&parent, "");
        EXPECT_EQ(inner.Run({"Other", InfoDialog::kOk, u"", u""}), InfoDialog::kNotShown);
        EXPECT_FALSE(inner.ran);
        SwitchOf(d, 1)->SetValue(1);
        d.OnControlEvent(4, MGL::Notify::Action, nullptr);
    };
    // 0x1E includes the 0x10 bit, so the check box is offered and can be ticked.
    EXPECT_EQ(outer.Run({"RestoreFactoryContentDialog", 0x1E, u"Restore?", u""}), InfoDialog::kCancel | 0x10);
    bool remembered = false;
    // The key is the constructor's name followed by the question's name. As both are the same
    // here, it appears twice.
    EXPECT_TRUE(GP::ReadRegistryBool("RestoreFactoryContentDialogRestoreFactoryContentDialog", false, remembered));
    EXPECT_TRUE(remembered);
}

} // namespace
} // namespace MV::PM::GUI
