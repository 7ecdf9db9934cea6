// Design mode over the driver's test window. Under Xvfb: F12 opens the tool window over the layout, a pick through
// the show-frame selects the widget under the click, the tree lists it with its rules, the tool window moves and
// sizes with its handles, and Reload shows edited skin files; each step leaves a picture in the build folder for a
// look. Headless: "Create ZVL" saves through the layer's own dialog. And the host program's way in.

#include "tests/driver/asio/DriverTestSupport.h"
#include "tests/driver/mwl/WindowSupport.h"

#include "driver/asio/testwindow/Palette.h"
#include "driver/asio/testwindow/Root.h"
#include "driver/asio/testwindow/TestWindow.h"
#include "driver/mwl/controls/Mover.h"
#include "driver/mwl/controls/PopupMenu.h"
#include "driver/mwl/controls/Sizer.h"
#include "driver/mwl/controls/Switcher.h"
#include "driver/mwl/controls/TextEdit.h"
#include "driver/mwl/design/DesignWidget.h"

#include "gp/text/Convert.h"
#include "tests/support/PicturePng.h"
#include "tests/support/PrivateXvfb.h"
#include "uia/app/Application.h"
#include "uia/headless/HeadlessWindowSystem.h"
#include "uia/keys/KeyCodes.h"
#include "uia/platform/WindowSystem.h"
#include "uia/x11/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

// Last: Xlib's macros would otherwise reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace MV::ASIO {
namespace {

using MWL::Support::PumpUntil;

// Opens the file in binary mode, so line endings arrive unchanged. A file that can't be opened
// yields an empty string instead of an error, and the caller's comparison of the first characters
// then fails.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds a started widget library and an open test window on a private X server. The helpers hand
// events straight to the pane, so the X pointer and keyboard focus play no part; the pixels, in
// contrast, are read back from the server.
class DesignModeWindowTest : public ::testing::Test {
protected:
    // The order matters: window system first, then the application, then the window. The wait for
    // a first paint means a test body starts with a window that has been drawn. A skip or a failed
    // ASSERT leaves here early, and googletest still calls TearDown afterwards.
    void SetUp() override {
        MV::TEST::PrivateXvfb& x = MV::TEST::PrivateXvfb::Get();
        if (!x.ok()) GTEST_SKIP() << x.reason;
        display_ = x.name;
        auto system = UIA::CreateX11WindowSystem(x.name.c_str());
        ASSERT_TRUE(system);
        UIA::InstallWindowSystem(std::move(system));
        ASSERT_TRUE(library.Module().StartApplication(new UIA::Application()));
        started_ = true;
        window = std::make_unique<TestWindow>();
        ASSERT_TRUE(window->Open());
        ASSERT_TRUE(PumpUntil([&] { return pane().GetPaintCount() > 0; }));
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the window goes before the application, and the application
        // before the window system. SetUp may have stopped part way, hence started_ and the check
        // for an installed window system; resetting an empty window pointer does nothing.
        window.reset();
        if (started_) library.Module().DestroyApplication();
        if (UIA::PeekWindowSystem() != nullptr) UIA::ReleaseWindowSystem();
        // The design mode flag and the palette are shared by the whole process and would outlive
        // the window, so they are put back here for the next test.
        MWL::SetDesignModeFlag(false);
        Palette::Reset();
    }
    TestPaneWindow& pane() { return window->GetWindow(); }

    void Key(std::uint32_t key) {
        UIA::KeyEventData k;
        k.key = key;
        pane().ProcessEvent(UIA::Event::KeyDown, &k);
    }
    void Mouse(std::uint32_t code, GP::Point at, std::int32_t button = 0, std::int32_t action = 0) {
        UIA::MouseButtonEventData m;
        m.x = at.x;
        m.y = at.y;
        m.button = button;
        m.action = action;
        pane().ProcessEvent(code, &m);
    }
    // Sends a move, a press and a release at one point, so the pane has been told where the
    // pointer is before the button goes down.
    void Click(GP::Point at, std::int32_t button = UIA::MouseButtonBit::Left) {
        Mouse(UIA::Event::MouseMove, at);
        Mouse(UIA::Event::MouseButton, at, button, UIA::ButtonAction::Pressed);
        Mouse(UIA::Event::MouseButton, at, button, UIA::ButtonAction::Released);
    }
    // Sends a drag event halfway before the one at the end point, so a handle has to work from the
    // total offset. For a drag 60 up the events stand at -30 and -60; a handle that added both
    // would end at -90.
    void Drag(GP::Point from, GP::Point to) {
        Mouse(UIA::Event::MouseMove, from);
        Mouse(UIA::Event::MouseButton, from, UIA::MouseButtonBit::Left, UIA::ButtonAction::Pressed);
        Mouse(UIA::Event::MouseDrag, {(from.x + to.x) / 2, (from.y + to.y) / 2}, UIA::MouseButtonBit::Left);
        Mouse(UIA::Event::MouseDrag, to, UIA::MouseButtonBit::Left);
        Mouse(UIA::Event::MouseButton, to, UIA::MouseButtonBit::Left, UIA::ButtonAction::Released);
    }
    // The middle of the widget in the pane's coordinates, the same ones the mouse helpers send and
    // Snap's picture is indexed by. Odd sizes round down through the integer division.
    static GP::Point Centre(const MWL::Widget& w) {
        return {w.GetAbsolutePosition().x + w.GetWidth() / 2, w.GetAbsolutePosition().y + w.GetHeight() / 2};
    }
    // Lets the window repaint, then reads it back and writes it to the build folder.
    UIA::Picture Snap(const char* name) {
        // The count is taken before Service, so a paint made inside that call already ends the
        // wait below. The wait's result is ignored: when nothing needed painting, the picture is
        // taken once the time limit has run out.
        const int before = pane().GetPaintCount();
        pane().Service();
        PumpUntil([&] { return pane().GetPaintCount() > before; }, 1000);
        // The condition is never true, so this pumps events for the full time limit. Drawing
        // requests sent on the window's own connection get time to reach the server before the
        // picture is read over another one.
        PumpUntil([] { return false; }, 200);
        // A second connection can read the window because X window ids are valid across the whole
        // server. The checks are EXPECTs with an explicit return, since googletest's ASSERT macros
        // can't be used in a function that returns a value.
        Display* display = XOpenDisplay(display_.c_str());
        EXPECT_NE(display, nullptr);
        if (display == nullptr) return {};
        XImage* image = XGetImage(display, static_cast<::Window>(pane().GetHandle()), 0, 0, TestWindow::kWidth,
                                  TestWindow::kHeight, AllPlanes, ZPixmap);
        EXPECT_NE(image, nullptr);
        UIA::Picture picture;
        if (image != nullptr) {
            // The pixels are taken into the picture before XDestroyImage frees the image.
            picture = MWL::Support::ReadBack(image);
            XDestroyImage(image);
        }
        XCloseDisplay(display);
        const std::string path = std::string(TOLVAR_BUILD_DIR) + "/design-" + name + ".png";
        EXPECT_TRUE(MV::TEST::WritePicturePng(picture, path.c_str()));
        std::printf("design mode written to %s\n", path.c_str());
        return picture;
    }

    MWL::Support::MwlLibrary library;
    std::unique_ptr<TestWindow> window;

private:
    std::string display_;
    bool started_ = false;
};

// One long session in which the steps build on each other: the tool window opened first is picked
// with, asked for rules, resized, moved, hidden and shown again. Fatal ASSERTs guard the pointers
// that later steps go through.
TEST_F(DesignModeWindowTest, F12OpensTheToolWindowOverTheLayoutAndPicksAWidget) {
    EXPECT_EQ(pane().GetDesignWidget(), nullptr);
    Key(TestPaneWindow::kDesignKey);
    MWL::DesignWidget* design = pane().GetDesignWidget();
    ASSERT_NE(design, nullptr);
    EXPECT_TRUE(MWL::GetDesignModeFlag());
    EXPECT_TRUE(design->IsVisible());
    Snap("open");

    // Show, then a click on the second switch panel: it is outlined and its row selected in the opened tree.
    auto* show = design->FindChildByName(u"dotted_background")->FindChildByName(u"top")->FindChildByName(u"show");
    ASSERT_NE(show, nullptr);
    Click(Centre(*show));
    MWL::DesignWidgetTree& tree = design->GetTree();
    // The show-frame is enabled while a pick is awaited. The click on test2 below is taken as the
    // pick, and the frame is disabled again afterwards while keeping the place and size of the
    // picked widget.
    EXPECT_TRUE(tree.GetFrame()->IsEnabled());
    MWL::Widget* test2 = window->GetRoot()->GetTopLevel()->FindChildByName(u"head")->FindChildByName(u"test2");
    ASSERT_NE(test2, nullptr);
    Click(Centre(*test2));
    EXPECT_FALSE(tree.GetFrame()->IsEnabled());
    ASSERT_NE(tree.GetPickedNode(), nullptr);
    EXPECT_EQ(tree.GetPickedNode()->value.Get(), test2);
    EXPECT_EQ(tree.GetFrame()->GetAbsolutePosition().x, test2->GetAbsolutePosition().x);
    EXPECT_EQ(tree.GetFrame()->GetSize(), test2->GetSize());

    // The style rules of the picked widget, as the property view lists them on a right click of its row.
    auto* edit = dynamic_cast<MWL::TextEdit*>(
        design->FindChildByName(u"dotted_background")->FindChildByName(u"top")->FindChildByName(u"property-name"));
    ASSERT_NE(edit, nullptr);
    edit->SetText(u"all", true);
    Snap("picked");
    // The rules of the group around the picked panel.
    const auto& listed = tree.GetVisibleNodes();
    // When the group isn't listed, find_if returns the end and the index equals the list's size,
    // which the check below rejects before a row is asked for.
    const auto index = std::find_if(listed.begin(), listed.end(),
                                    [&](const auto* node) { return node->value.Get() == test2->GetParent(); }) -
                       listed.begin();
    ASSERT_LT(index, static_cast<std::ptrdiff_t>(listed.size()));
    // The row widgets begin at the scroll position, so the list index has to be shifted: node 7
    // with a scroll position of 5 is row child 2.
    auto* row = static_cast<MWL::DesignWidgetTreeNode*>(
        tree.GetRows()->GetChild(static_cast<std::int32_t>(index) - tree.GetScrollPosition()));
    ASSERT_NE(row, nullptr);
    Click(Centre(*row->GetText()), UIA::MouseButtonBit::Right);
    MWL::PopupMenu* menu = nullptr;
    // The menu is looked up among the root's children, where it appears beside the layout. The
    // loop doesn't stop at a match, so the last popup menu in the list is used.
    for (MWL::Widget* w : window->GetRoot()->GetChildren())
        if (auto* m = dynamic_cast<MWL::PopupMenu*>(w)) menu = m;
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->GetMenu()->items.empty());
    // The compared text is exactly 24 characters long, colon included, so the name of the first
    // rule is checked and its value is left open.
    EXPECT_EQ(menu->GetMenu()->items[0].text.substr(0, 24), u"background-border-color:");
    Snap("rules");
    pane().ClosePopups(nullptr);

    // The tool window follows its sizer and its mover.
    auto* sizer = dynamic_cast<MWL::Sizer*>(design->GetScrollable().GetScrollbar()->FindChildByName(u"sizer"));
    ASSERT_NE(sizer, nullptr);
    ASSERT_TRUE(sizer->IsShownWithAncestors());
    // Size and position are copied before the drags, because the widget's own values change with
    // them. The end point passed to Drag is likewise worked out before the first event, while the
    // handle is still in its old place.
    const MWL::WidgetSize size = design->GetSize();
    EXPECT_LE(design->GetPosition().y + size.height, TestWindow::kHeight) << "the sizer is in the window";
    Drag(Centre(*sizer), {Centre(*sizer).x + 20, Centre(*sizer).y - 60});
    // Pulling the sizer 60 up takes 60 off the height. The drag also goes 20 to the right, but the
    // width isn't compared.
    EXPECT_EQ(design->GetHeight(), size.height - 60);
    auto* mover = dynamic_cast<MWL::Mover*>(design->FindChildByName(u"mover"));
    ASSERT_NE(mover, nullptr);
    const GP::Point before = design->GetPosition();
    Drag(Centre(*mover), {Centre(*mover).x - 60, Centre(*mover).y + 40});
    EXPECT_EQ(design->GetPosition().x, before.x - 60);
    EXPECT_EQ(design->GetPosition().y, before.y + 40);
    Snap("moved-and-sized");

    // The key toggles: the second press hides the tool window and the third shows it again. The
    // pointer comparison makes sure that it is the same object, not a new one.
    Key(TestPaneWindow::kDesignKey);
    EXPECT_FALSE(design->IsVisible());
    Key(TestPaneWindow::kDesignKey);
    EXPECT_TRUE(design->IsVisible());
    EXPECT_EQ(pane().GetDesignWidget(), design);
}

// The group's size inside its margins: a picture gives a widget its size.
constexpr MWL::WidgetSize kGroupInside{130, 196};

// Reload reads the library's stylesheets and pictures again; in design mode they come from the skin folder beside
// the module, so an edited file shows at once.
TEST_F(DesignModeWindowTest, ReloadShowsTheEditedSheetAndPictureOfTheSkinFolder) {
    // Design mode comes first, because the skin folder is the source of stylesheets and pictures
    // in that mode. The process id in the folder name keeps test runs going on at the same time
    // apart.
    Key(TestPaneWindow::kDesignKey);
    MWL::DesignWidget* design = pane().GetDesignWidget();
    ASSERT_NE(design, nullptr);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tolvar-design-skin-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "skin" / "stylesheets");
    std::filesystem::create_directories(folder / "skin" / "pictures");
    const auto write = [&](const char* sub, const char* name, const std::vector<unsigned char>& bytes) {
        std::ofstream out(folder / "skin" / sub / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // Only the root's colour varies between two calls; margins and spacings stay the same, so a
    // reload changes colours without moving the layout. The write helper truncates, so a second
    // call replaces the first sheet.
    const auto sheet = [&](const char* rootColour) {
        const std::string text =
            std::string("Bar { margin: 0; spacing: 0; background-color: #204040 }\n"
                        "Bar.Root { margin: 12; spacing: 8; background-color: ") +
            rootColour +
            " }\n"
            "Bar.Group { margin: 10; spacing: 8; background-color: no; image: url(\"group.tga\") }\n";
        write("stylesheets", "look.css", std::vector<unsigned char>(text.begin(), text.end()));
    };
    sheet("#204040");
    write("pictures", "group.tga", MWL::Support::MakeTga(kGroupInside.width, kGroupInside.height, 0xFF30A030u));
    // Moves the module's path into the temporary folder, so that its skin subfolder becomes the
    // one beside the module. The library file itself is never created there; the resources are
    // passed back unchanged.
    library.Module().SetInstance(library.Module().GetResources(),
                                 GP::FilePath(GP::Utf8ToWString((folder / "tav3asio.so").string())));
    pane().SetStyleSheet(&MWL::GetStyleSheetRegistry().GetOrLoad("look.css"));
    auto* rescan = design->FindChildByName(u"dotted_background")->FindChildByName(u"top")->FindChildByName(u"rescan");
    ASSERT_NE(rescan, nullptr);
    Click(Centre(*rescan));
    EXPECT_EQ(design->GetTarget(), window->GetRoot());

    MWL::Widget* head = window->GetRoot()->GetTopLevel()->FindChildByName(u"head");
    ASSERT_NE(head, nullptr);
    // A point on the group's picture, clear of the panels. With margin 10, spacing 8 and two
    // panels 30 high, the panels end at 10 + 30 + 8 + 30 = 78, while the picture reaches down to
    // 10 + 196 = 206. The second point lies 4 left of the group, in the root's margin of 12.
    const GP::Point inGroup{head->GetAbsolutePosition().x + 14, head->GetAbsolutePosition().y + 120};
    const GP::Point inRoot{head->GetAbsolutePosition().x - 4, head->GetAbsolutePosition().y + 4};
    const UIA::Picture before = Snap("skin-before");
    // The mask drops the alpha byte, so the picture's 0xFF30A030 is compared as 0x30A030.
    EXPECT_EQ(before.GetPixel(inGroup.x, inGroup.y) & 0xFFFFFF, 0x30A030u);

    // Sheet and picture are both edited before one click on the button, so a reload that took in
    // just one of them would fail one of the two pixel checks. The new picture has the old size,
    // which keeps both sample points where they were.
    sheet("#603020");
    write("pictures", "group.tga", MWL::Support::MakeTga(kGroupInside.width, kGroupInside.height, 0xFFC04020u));
    auto* reload = design->FindChildByName(u"dotted_background")->FindChildByName(u"top")->FindChildByName(u"refresh");
    ASSERT_NE(reload, nullptr);
    Click(Centre(*reload));
    const UIA::Picture after = Snap("skin-reloaded");
    EXPECT_EQ(after.GetPixel(inGroup.x, inGroup.y) & 0xFFFFFF, 0xC04020u);
    EXPECT_EQ(after.GetPixel(inRoot.x, inRoot.y) & 0xFFFFFF, 0x603020u);
    pane().SetStyleSheet(nullptr);
    std::filesystem::remove_all(folder);
}

// "Create ZVL" in the running window goes through the UI layer's own save dialog, which opens on the proposed file.
TEST(DesignModeHeadlessTest, CreateZvlSavesThroughTheLayersDialog) {
    MWL::Support::MwlLibrary library;
    // The raw pointer is kept because ownership moves to the installed window system. It may be
    // used until ReleaseWindowSystem at the end.
    auto owned = std::make_unique<UIA::HeadlessWindowSystem>();
    UIA::HeadlessWindowSystem* system = owned.get();
    UIA::InstallWindowSystem(std::move(owned));
    ASSERT_TRUE(library.Module().StartApplication(new UIA::Application()));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tolvar-design-export-" + std::to_string(::getpid()));
    // The module is placed in a/b/c and the export is expected in a/resources, which is two levels
    // above the module's folder and then down into resources. That folder is made beforehand.
    std::filesystem::create_directories(folder / "a" / "resources");
    std::filesystem::create_directories(folder / "a" / "b" / "c");
    library.Module().SetInstance(library.Module().GetResources(),
                                 GP::FilePath(GP::Utf8ToWString((folder / "a" / "b" / "c" / "tav3asio.so").string())));
    {
        // The window lives in an inner block so that it is gone before the application and the
        // window system are taken down below.
        TestWindow window;
        ASSERT_TRUE(window.Open());
        TestPaneWindow& pane = window.GetWindow();
        UIA::KeyEventData f12;
        f12.key = TestPaneWindow::kDesignKey;
        pane.ProcessEvent(UIA::Event::KeyDown, &f12);
        MWL::DesignWidget* design = pane.GetDesignWidget();
        ASSERT_NE(design, nullptr);
        pane.Service();
        MWL::Widget* create =
            design->FindChildByName(u"dotted_background")->FindChildByName(u"top")->FindChildByName(u"create");
        ASSERT_NE(create, nullptr);
        int dialogs = 0;
        // The dialog is modal and runs within the click, so the test can't answer it after the
        // click returns. This hook does so while events are pumped: it finds the modal window and
        // sends Enter, which accepts the proposed file. It returns at once because closing the
        // dialog may change the list being walked.
        system->onPump = {[&] {
            for (const auto& [handle, record] : system->windows)
                if (record.spec.kind == UIA::NativeWindowKind::Modal) {
                    ++dialogs;
                    UIA::KeyEventData enter;
                    enter.key = UIA::Key::Enter;
                    system->Send(handle, UIA::Event::KeyDown, &enter);
                    return;
                }
        }};
        UIA::MouseButtonEventData click;
        // One event object serves the move and both button events; the button is filled in after
        // the move has been sent.
        click.x = create->GetAbsolutePosition().x + 4;
        click.y = create->GetAbsolutePosition().y + 4;
        pane.ProcessEvent(UIA::Event::MouseMove, &click);
        click.button = UIA::MouseButtonBit::Left;
        for (const std::int32_t action : {UIA::ButtonAction::Pressed, UIA::ButtonAction::Released}) {
            click.action = action;
            pane.ProcessEvent(UIA::Event::MouseButton, &click);
        }
        // The hook refers to the local counter dialogs, so it has to be removed before this block
        // ends. The counter goes up with each pump round that finds a modal window, hence the
        // check for at least one.
        system->onPump.clear();
        EXPECT_GE(dialogs, 1);
    }
    const std::string script = ReadAll(folder / "a" / "resources" / "ZVL.rc");
    EXPECT_EQ(script.substr(0, 15), "//--- do not ed");
    EXPECT_TRUE(std::filesystem::exists(folder / "a" / "resources" / "copy_skin.bat"));
    std::filesystem::remove_all(folder);
    library.Module().DestroyApplication();
    UIA::ReleaseWindowSystem();
    MWL::SetDesignModeFlag(false);
    Palette::Reset();
}

// The running program's way in: the host program asks the driver for its test window under design mode.
TEST(DesignModeProgramTest, TheHostProgramOpensTheTestWindowUnderDesignMode) {
    MV::TEST::PrivateXvfb& x = MV::TEST::PrivateXvfb::Get();
    if (!x.ok()) GTEST_SKIP() << x.reason;
    using TEST::RunProgram;
    ASSERT_EQ(RunProgram({TOLVAR_ASIO_HOST, "register", TEST::kStompelLibrary}, std::chrono::seconds(20)).exitCode, 0);
    // The child process inherits DISPLAY and so opens its window on the private server. The 800
    // given to --close-after ends the window without anyone closing it, well inside the limit of
    // 30 seconds.
    TEST::ScopedEnvironment display("DISPLAY", x.name);
    const auto shown = RunProgram({TOLVAR_ASIO_HOST, "window", "Stompel 3", "--design", "--close-after", "800"},
                                  std::chrono::seconds(30));
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    // The window lives in another process, whose design mode flag can't be read from here, so the
    // program's trace output stands as the evidence.
    EXPECT_NE(shown.output.find("ASIO: test window: design mode shown"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("ASIO: test window closed"), std::string::npos) << shown.output;
}

} // namespace
} // namespace MV::ASIO
