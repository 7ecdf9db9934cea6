/*
 * Exercises the window layer without a display: a headless window system keeps a record of each
 * window, and the tests send it the events a user would cause. The fixture installs that system,
 * starts the application and attaches a host window that serves as the parent of child windows.
 * Tests then check return values, the event codes a Recorder collected, or the records themselves.
 * A modal Create, StartDrag, TrackPopup and Run return only once their nested loop has ended, so
 * their input is scripted beforehand in ws->onPump, whose callbacks run inside that loop. The
 * callbacks look up the open windows afresh on each pump and mostly use a counter to decide what
 * to send next.
 */
#include "uia/app/AppModule.h"
#include "uia/app/Application.h"
#include "uia/app/UiLoop.h"
#include "uia/dialogs/Dialog.h"
#include "uia/dialogs/FileDialog.h"
#include "uia/dragdrop/DragDrop.h"
#include "uia/headless/HeadlessWindowSystem.h"
#include "uia/keys/KeyCodes.h"
#include "uia/menus/HMenu.h"
#include "uia/windows/HostWindows.h"

#include "gp/text/Convert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace MV::UIA {
namespace {

// The smallest module that can start an Application; it has no work of its own at start or exit.
class TestModule final : public AppModule {
public:
    int Init() override { return 1; }
    void Exit(int) override {}
};

// Stores each code before acting on it, so codes shows the order of delivery, including events it
// then declines. By default it reports only Paint as handled, which leaves the layer free to go on
// with the rest, such as turning a key into a command.
class Recorder : public ChildWindow {
public:
    bool HandleEvent(std::uint32_t code, void* data) override {
        codes.push_back(code);
        // The answer goes back through the sender's own Permission object; the return value plays
        // no part in it.
        if (code == Event::QueryClose) static_cast<Permission*>(data)->allowed = allowClose;
        if (code == Event::Paint) {
            // The whole paint rectangle gets one opaque colour, so a test can read any painted
            // pixel back and compare it exactly.
            auto* dc = static_cast<DeviceContext*>(data);
            dc->GetTarget()->FillRectangle(dc->GetPaintRect(), 0xFF336699);
        }
        if (code == Event::Command) lastCommand = static_cast<CommandEventData*>(data)->id;
        if (code == Event::Destroyed && closeSelfOnDestroy) destroyedSeen = true;
        return handleAll || code == Event::Paint;
    }
    std::vector<std::uint32_t> codes;
    bool allowClose = true;
    bool handleAll = false;
    bool closeSelfOnDestroy = false;
    bool destroyedSeen = false;
    std::int32_t lastCommand = 0;
};

struct HeadlessFixture : ::testing::Test {
    // The window system has to be in place before the application starts and before any window is
    // made. A failed ASSERT here makes gtest skip the test body, though TearDown still runs.
    void SetUp() override {
        auto owned = std::make_unique<HeadlessWindowSystem>();
        // The raw pointer is taken before ownership moves to InstallWindowSystem; it is for access
        // only and must not be deleted here.
        ws = owned.get();
        InstallWindowSystem(std::move(owned));
        ASSERT_TRUE(module.StartApplication(app));
        host = ws->MakeForeignWindow({0, 0, 300, 200});
        ASSERT_TRUE(attached.Attach(host));
    }
    // Undoes SetUp in reverse order. Windows local to a test body are already destroyed by now.
    // Detach must also cope with a test that has detached already or has had the host destroyed.
    void TearDown() override {
        attached.Detach();
        module.DestroyApplication();
        ReleaseWindowSystem();
    }
    // Rectangles are given by their edges, so {10, 10, 110, 60} makes a child of 100 x 50. The
    // parent is always the fixture's attached window; a test that needs another one must replace
    // p.parent afterwards.
    WindowParams ChildParams(GP::Rect r) {
        WindowParams p;
        p.flags = WindowParams::SizeGiven | WindowParams::PositionGiven | WindowParams::ParentGiven;
        p.rect = r;
        p.parent = &attached;
        return p;
    }
    TestModule module;
    // Handed to the module in SetUp; the fixture itself never deletes it.
    Application* app = new Application();
    HeadlessWindowSystem* ws = nullptr;
    NativeHandle host = 0;
    AttachedWindow attached;
};

// The windows of one kind, oldest first.
std::vector<NativeHandle> WindowsOfKind(const HeadlessWindowSystem& ws, NativeWindowKind kind) {
    // The order is that in which ws.windows iterates. The scripts below depend on it: they take
    // back() for the newest window, such as an open submenu, and front() for the first.
    std::vector<NativeHandle> found;
    for (const auto& [h, r] : ws.windows)
        if (r.spec.kind == kind) found.push_back(h);
    return found;
}

// Sends a key press without a release, and leaves every field but the key at its default.
void PressKey(HeadlessWindowSystem& ws, NativeHandle window, std::uint32_t key) {
    KeyEventData k;
    k.key = key;
    ws.Send(window, Event::KeyDown, &k);
}

// Sizes and rectangles come back as zeros, but the position is -1,-1. The attached window, which
// has a host behind it, reports the host's 300 x 200 instead.
TEST_F(HeadlessFixture, FrontWindowsWithoutAPlatformWindowAnswerNeutralValues) {
    Recorder never;
    EXPECT_EQ(never.GetSize(true), (Size{0, 0}));
    EXPECT_EQ(never.GetPosition(true), (GP::Point{-1, -1}));
    EXPECT_EQ(never.GetRect(false), GP::Rect{});
    EXPECT_FALSE(never.IsVisible());
    EXPECT_EQ(never.Close(), 0);
    EXPECT_EQ(attached.GetSize(true), (Size{300, 200}));
}

TEST_F(HeadlessFixture, ChildPaintsResizesAndTellsItsOwner) {
    Recorder child;
    WindowParams p;
    p.flags = WindowParams::PositionGiven | WindowParams::ParentGiven; // no size: fills the parent
    p.parent = &attached;
    ASSERT_TRUE(child.Create(p));
    EXPECT_EQ(child.GetRect(true), (GP::Rect{0, 0, 300, 200}));
    EXPECT_EQ(child.codes.front(), Event::Created);
    PumpUI();
    // Painting happens in the pump, not in Create. The last pixel of the 300 x 200 area is read
    // because it is set only if the painting reached the far corner.
    EXPECT_EQ(child.GetPlatformWindow()->GetBackBuffer().GetPixel(299, 199), 0xFF336699u);
    // Emptied so that what follows shows only the events of the next call.
    child.codes.clear();
    child.SetSize({300, 200}, true); // the same size: no size event
    EXPECT_TRUE(child.codes.empty());
    child.SetSize({120, 80}, true);
    ASSERT_FALSE(child.codes.empty());
    EXPECT_EQ(child.codes.front(), Event::Sized);
    PumpUI();
    // The back buffer takes the new width by the time the pump has run; it does not stay at the
    // 300 it was created with.
    EXPECT_EQ(child.GetPlatformWindow()->GetBackBuffer().GetWidth(), 120);
    // The attached host window is left alone when we let go of it.
    attached.Detach();
    EXPECT_NE(ws->Find(host), nullptr);
}

TEST_F(HeadlessFixture, MouseCaptureEnterLeaveAndShortcuts) {
    Recorder child;
    // With this set, a left press takes the mouse capture by itself. While it lasts, moves arrive
    // as MouseDrag; after the release the same move arrives as MouseMove.
    child.AutoCapture = true;
    ASSERT_TRUE(child.Create(ChildParams({10, 10, 110, 60})));
    const NativeHandle h = child.GetHandle();
    MouseButtonEventData down;
    down.button = MouseButtonBit::Left;
    down.action = ButtonAction::Pressed;
    ws->Send(h, Event::MouseButton, &down);
    EXPECT_TRUE(ws->Find(h)->captured);
    MouseEventData move{5, 5, 0};
    ws->Send(h, Event::MouseMove, &move);
    EXPECT_EQ(child.codes.back(), Event::MouseDrag);
    MouseButtonEventData up = down;
    up.action = ButtonAction::Released;
    ws->Send(h, Event::MouseButton, &up);
    EXPECT_FALSE(ws->Find(h)->captured);
    ws->Send(h, Event::MouseMove, &move);
    EXPECT_EQ(child.codes.back(), Event::MouseMove);
    // A right press raises the window first.
    MouseButtonEventData right = down;
    right.button = MouseButtonBit::Right;
    child.codes.clear();
    ws->Send(h, Event::MouseButton, &right);
    // The whole list is compared, so both the order and the absence of any further event are
    // checked.
    EXPECT_EQ(child.codes, (std::vector<std::uint32_t>{Event::BroughtToTop, Event::MouseButton}));
    right.action = ButtonAction::Released;
    ws->Send(h, Event::MouseButton, &right);

    // A key bound to a shortcut: 1100 first, then the command; an auto-repeat gives only 1100.
    app->AddShortcut(Modifier::Ctrl | 'K', 4242);
    KeyEventData key;
    key.key = Modifier::Ctrl | 'K';
    // Marks a real press as opposed to an auto-repeat; the second half sets it to 0 and expects
    // the command to be missing.
    key.firstPress = 1;
    child.codes.clear();
    ws->Send(h, Event::KeyDown, &key);
    EXPECT_EQ(child.codes, (std::vector<std::uint32_t>{Event::KeyDown, Event::Command}));
    EXPECT_EQ(child.lastCommand, 4242);
    key.firstPress = 0;
    child.codes.clear();
    ws->Send(h, Event::KeyDown, &key);
    EXPECT_EQ(child.codes, std::vector<std::uint32_t>{Event::KeyDown});

    // The zoom command: a plain key resets the size; with Alt it is delivered as a command.
    app->AddShortcut('Z', Command::ZoomWindow);
    app->AddShortcut(Modifier::Alt | 'Z', Command::ZoomWindow);
    // Both elements must have one type for the braced list to be deduced, hence the explicit
    // std::uint32_t around 'Z'.
    for (const std::uint32_t k : {std::uint32_t{'Z'}, Modifier::Alt | 'Z'}) {
        KeyEventData zoom;
        zoom.key = k;
        child.codes.clear();
        // Without this reset the 4242 from the shortcut above would still be there, and 0 could
        // not stand for "no command came".
        child.lastCommand = 0;
        ws->Send(h, Event::KeyDown, &zoom);
        const bool plain = k == 'Z';
        EXPECT_EQ(child.lastCommand, plain ? 0 : Command::ZoomWindow) << k;
        EXPECT_EQ(child.codes, plain ? (std::vector<std::uint32_t>{Event::KeyDown, Event::QueryDefaultSize})
                                     : (std::vector<std::uint32_t>{Event::KeyDown, Event::Command}))
            << k;
    }
}

// Covers three ends of a window: a refused close, an allowed close that also deletes the front
// window, and a host that takes its children along.
TEST_F(HeadlessFixture, CloseQueryAndDeletionAfterTheLastHandler) {
    // On the heap because DeleteWithWindow hands its deletion to the layer. After the allowed
    // close the pointer dangles, so from then on only the saved handle h may be used.
    Recorder* child = new Recorder();
    child->DeleteWithWindow = true;
    child->allowClose = false;
    ASSERT_TRUE(child->Create(ChildParams({0, 0, 50, 50})));
    const NativeHandle h = child->GetHandle();
    Permission p;
    ws->Send(h, Event::QueryClose, &p);
    EXPECT_NE(ws->Find(h), nullptr); // refused: still open
    child->allowClose = true;
    // A fresh object, since p still carries the refusal written by the first query.
    Permission q;
    ws->Send(h, Event::QueryClose, &q); // closes and deletes the front window once the handler returned
    EXPECT_EQ(ws->Find(h), nullptr);

    // The host destroying its window takes our child with it; the front window hears of it and may be made again.
    Recorder survivor;
    ASSERT_TRUE(survivor.Create(ChildParams({0, 0, 20, 20})));
    ws->DestroyFromOutside(host);
    // The front window object outlives its platform window: it drops the link, and Destroyed is
    // the last event it sees.
    EXPECT_EQ(survivor.GetPlatformWindow(), nullptr);
    EXPECT_EQ(survivor.codes.back(), Event::Destroyed);
    // A creation that fails (the parent is gone) leaves nothing pending: the next one works.
    EXPECT_FALSE(survivor.Create(ChildParams({0, 0, 20, 20})));
    const NativeHandle other = ws->MakeForeignWindow({0, 0, 100, 100});
    AttachedWindow second;
    ASSERT_TRUE(second.Attach(other));
    WindowParams again = ChildParams({0, 0, 20, 20});
    // ChildParams names the attached window, whose host is gone, so the parent has to be replaced
    // for this creation to succeed.
    again.parent = &second;
    EXPECT_TRUE(survivor.Create(again));
}

// SetSize on this window does not resize it but passes the wish to the handler. This handler only
// notes 150 x 90, so the window stays at 100 x 100 even after the request.
TEST_F(HeadlessFixture, RtasWindowAsksTheHostToResize) {
    struct Handler : ResizeHandler {
        int w = 0, h = 0;
        void RequestSize(std::int32_t width, std::int32_t height) override {
            w = width;
            h = height;
        }
    } handler;
    RTASWindow editor;
    ASSERT_TRUE(editor.Create(ChildParams({0, 0, 100, 100})));
    editor.SetSize({150, 90}, true); // no handler: nothing happens
    EXPECT_EQ(editor.GetSize(true), (Size{100, 100}));
    editor.SetResizeHandler(&handler);
    editor.SetSize({150, 90}, true);
    EXPECT_EQ(handler.w, 150);
    EXPECT_EQ(handler.h, 90);
    EXPECT_EQ(editor.GetSize(true), (Size{100, 100}));
    editor.SetResizeHandler(nullptr);
}

// Notes the creation and then passes every event on, so the dialog's own key and close handling
// stays in force.
class AnsweringDialog : public Dialog {
public:
    bool HandleEvent(std::uint32_t code, void* data) override {
        if (code == Event::Created) created = true;
        return Dialog::HandleEvent(code, data);
    }
    bool created = false;
};

TEST_F(HeadlessFixture, ModalDialogRunsTheTimersAndEndsOnlyWhenAllowed) {
    AnsweringDialog dialog;
    dialog.answers = Dialog::kAnswerClose; // Escape is ignored, the close box works
    struct Ticker : Window {
        int ticks = 0;
        // The increment comes first, so the expression is true for every timer event, the first
        // included, and false for other codes without counting them.
        bool HandleEvent(std::uint32_t code, void*) override { return code == Event::Timer && ++ticks; }
    } ticker;
    TimerNode* timer = ticker.StartTimer(0, 0);
    int pumps = 0;
    // Must be installed before Create, which does not return while the modal dialog is open.
    ws->onPump.push_back([&] {
        ++pumps;
        NativeHandle h = dialog.GetHandle();
        // No window yet, or none any more: there is nothing to send to.
        if (h == 0) return;
        if (pumps == 2) {
            KeyEventData esc;
            esc.key = Key::Escape;
            ws->Send(h, Event::KeyDown, &esc);
        }
        if (pumps == 3) {
            EXPECT_NE(dialog.GetHandle(), 0u); // still open after Escape
        }
        // The close waits for a tick. If the nested loop did not serve timers, the query would
        // never be sent and the dialog would stay open, so merely getting past Create already
        // shows that they run.
        if (pumps >= 3 && ticker.ticks > 0) {
            Permission p;
            ws->Send(h, Event::QueryClose, &p);
        }
    });
    WindowParams p;
    p.flags = WindowParams::SizeGiven;
    p.rect = {0, 0, 200, 100};
    EXPECT_TRUE(dialog.Create(p, DialogMode::Modal));
    EXPECT_TRUE(dialog.created);
    EXPECT_EQ(dialog.GetHandle(), 0u);
    EXPECT_GT(ticker.ticks, 0); // the nested loop kept the timers running
    ticker.StopTimer(timer);
    // The callback refers to locals of this test, while ws lives on until TearDown, so it must be
    // removed before they go out of scope.
    ws->onPump.clear();
    // The two modes contradict each other, and asking for both is refused.
    EXPECT_FALSE(dialog.Create(p, DialogMode::Modal | DialogMode::Modeless));
}

TEST_F(HeadlessFixture, ADialogsOptionsChooseItsFrame) {
    struct Case {
        std::uint32_t options;
        bool resizable;
        bool decorated;
    };
    // The third case shows the precedence: NoFrame cancels Resizable but leaves the window
    // decorated. In this table only PopupFrame removes the decoration.
    for (const Case& c : {Case{0, false, true}, Case{WindowParams::OptionResizable, true, true},
                          Case{WindowParams::OptionResizable | WindowParams::OptionNoFrame, false, true},
                          Case{WindowParams::OptionPopupFrame, false, false}}) {
        Dialog dialog;
        WindowParams p;
        p.flags = WindowParams::SizeGiven;
        p.options = c.options;
        p.rect = {0, 0, 200, 100};
        // Modeless makes Create return while the dialog is still open, so its record can be
        // examined before EndDialog.
        ASSERT_TRUE(dialog.Create(p, DialogMode::Modeless));
        const HeadlessWindowSystem::Record* r = ws->Find(dialog.GetHandle());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->spec.resizable, c.resizable) << c.options;
        EXPECT_EQ(r->spec.decorated, c.decorated) << c.options;
        dialog.EndDialog();
    }
}

TEST_F(HeadlessFixture, ADialogDeletedWhileItRunsEndsItsLoop) {
    auto* dialog = new Dialog();
    ws->onPump.push_back([&] {
        if (dialog && dialog->GetHandle() != 0) {
            // The shared pointer is cleared before the delete, so a later pump, or one run during
            // the destruction, finds null and does not delete again.
            Dialog* d = dialog;
            dialog = nullptr;
            delete d; // the editor went away meanwhile
        }
    });
    WindowParams p;
    p.flags = WindowParams::SizeGiven;
    p.rect = {0, 0, 100, 100};
    // The object is already gone when this call returns, yet the result must be true. Create
    // therefore may not touch any member once its loop has ended.
    EXPECT_TRUE(dialog->Create(p, DialogMode::Modal));
    ws->onPump.clear();
    EXPECT_EQ(dialog, nullptr);
}

// Reads the dragged text while the drag is still over it and accepts Copy alone, whatever else the
// source offers. Drops are counted separately, so a drag that only hovered can be told from a
// finished one.
class DropTarget : public ChildWindow {
public:
    bool HandleEvent(std::uint32_t code, void* data) override {
        if (code == Event::DragOver) {
            auto* r = static_cast<DragDropRequestEventData*>(data);
            TextClipBoardFormat t;
            seenText = r->GetData(t) ? t.text : u"";
            return r->AcceptEffect(this, DropEffect::Copy) != 0;
        }
        if (code == Event::Drop) ++drops;
        return false;
    }
    std::u16string seenText;
    int drops = 0;
};

TEST_F(HeadlessFixture, DragsBetweenOurWindowsCompleteOrAreCancelled) {
    Recorder source;
    ASSERT_TRUE(source.Create(ChildParams({0, 0, 100, 100})));
    DropTarget target;
    WindowParams tp = ChildParams({150, 0, 250, 100});
    tp.options = WindowParams::OptionDropTarget;
    ASSERT_TRUE(target.Create(tp));
    TextClipBoardFormat text(u"dragged");

    // The first round lets go over the target, the second presses Escape there. The target lives
    // through both, so its final count of one shows that the cancelled drag delivered no drop.
    for (bool cancel : {false, true}) {
        ws->buttons = MouseButtonBit::Left;
        ws->pointer = {50, 50};
        int step = 0;
        // Assigning a braced list replaces any earlier callbacks, so each round starts with its
        // own step counter.
        ws->onPump = {[&] {
            const NativeHandle grab = ws->grab;
            // Until the drag holds the mouse grab there is no window to send input to, and the
            // steps must not advance yet.
            if (grab == 0) return;
            ++step;
            if (step == 1) {
                MouseEventData m{170, 20, 0}; // in the grabbing window's coordinates: over the target
                // The pointer is moved along with the event so that both name the same spot:
                // 170,20 lies within the target's 150 to 250 by 0 to 100.
                ws->pointer = {170, 20};
                ws->Send(grab, Event::MouseMove, &m);
            } else if (step == 2) {
                if (cancel) {
                    KeyEventData esc;
                    esc.key = Key::Escape;
                    ws->Send(grab, Event::KeyDown, &esc);
                } else {
                    MouseButtonEventData up;
                    up.x = 170;
                    up.y = 20;
                    up.button = MouseButtonBit::Left;
                    up.action = ButtonAction::Released;
                    ws->Send(grab, Event::MouseButton, &up);
                }
            }
        }};
        source.CaptureMouse();
        const std::uint32_t effect = DragDropManager::StartDrag(text, DropEffect::Copy | DropEffect::Move);
        ws->onPump.clear();
        // The source offers Copy and Move and the target takes Copy, so Copy is the result of the
        // finished drag.
        EXPECT_EQ(effect, cancel ? DropEffect::Cancelled : DropEffect::Copy);
        EXPECT_EQ(target.seenText, u"dragged");
        EXPECT_EQ(ws->grab, 0u);
    }
    EXPECT_EQ(target.drops, 1);
}

// The layer's popup menu: an item flagged NewColumn starts a column to the right; Right opens a submenu, Left closes
// it again, and a choice in the submenu ends the whole menu.
TEST_F(HeadlessFixture, PopupMenuColumnsAndSubmenuKeys) {
    auto popups = [&] { return WindowsOfKind(*ws, NativeWindowKind::Popup); };
    auto key = [&](NativeHandle h, std::uint32_t code) { PressKey(*ws, h, code); };
    const GP::Point at{100, 100};

    PopupMenu columns;
    columns.CreatePopup();
    columns.InsertItem(-1, u"Left", 1);
    columns.InsertItem(-1, u"Right", 2, MenuFlag::NewColumn);
    ws->onPump = {[&] {
        const auto p = popups();
        if (p.empty()) return;
        const GP::Rect r = ws->Find(p.back())->rect;
        MouseButtonEventData click;
        // Three quarters across falls in the right-hand column, for example at 90 of a width of
        // 120. If NewColumn were ignored, the first row would be "Left" there too, and TrackPopup
        // would return 1 instead of 2.
        click.x = r.Width() * 3 / 4;
        click.y = 5; // the first row of the second column
        click.button = MouseButtonBit::Left;
        click.action = ButtonAction::Pressed;
        ws->Send(p.back(), Event::MouseButton, &click);
        click.action = ButtonAction::Released;
        ws->Send(p.back(), Event::MouseButton, &click);
    }};
    EXPECT_EQ(columns.TrackPopup(nullptr, nullptr, false, &at), 2);

    PopupMenu menu, sub;
    menu.CreatePopup();
    sub.CreatePopup();
    menu.InsertItem(-1, u"First", 1);
    sub.InsertItem(-1, u"Inner", 3);
    menu.InsertSubMenu(-1, u"More", sub);
    int step = 0;
    bool backInParent = false;
    ws->onPump = {[&] {
        const auto p = popups();
        if (step == 0 && p.size() == 1) {
            // The step advances before any key is sent because the Right key below runs a nested
            // loop, which calls this same callback again before the outer call has returned. With
            // the old step still set, the keys meant for the submenu would never be sent.
            step = 1;
            key(p.back(), Key::Down);
            key(p.back(), Key::Down);  // onto "More"
            key(p.back(), Key::Right); // opens it; runs until the submenu closes
        } else if (step == 1 && p.size() == 2) {
            step = 2;
            key(p.back(), Key::Left); // back to the parent, which stays open
        } else if (step == 2 && p.size() == 1) {
            // One popup left after Left means that just the submenu closed. Right then opens it
            // again, since "More" is still the selected item.
            step = 3;
            backInParent = true;
            key(p.back(), Key::Right);
        } else if (step == 3 && p.size() == 2) {
            step = 4;
            key(p.back(), Key::Down);
            key(p.back(), Key::Enter);
        }
    }};
    // The id chosen in the submenu becomes the result of the outermost call: 3 belongs to "Inner",
    // not to an item of the menu being tracked.
    EXPECT_EQ(menu.TrackPopup(nullptr, nullptr, false, &at), 3);
    ws->onPump.clear();
    EXPECT_TRUE(backInParent);
    EXPECT_TRUE(popups().empty());
    sub.SetHandle(nullptr); // freed with its parent
}

// The layer's own file dialog, driven as a user would: it lists only the chosen filter's files, and saving over a
// file that is there asks first and keeps the dialog open on No.
TEST_F(HeadlessFixture, FileDialogListsItsFilterAndAsksBeforeReplacing) {
    // The audio group and its types are looked up below, so they must be registered first.
    ASSERT_TRUE(GP::InitStandardFileTypes());
    const GP::FileTypeGroup* audio = GP::GetStandardFileTypeGroup(GP::StandardFileTypeGroup::Audio);
    const GP::FileType* wav = nullptr;
    // Looks for the type whose first extension is wav; the check for an empty list has to come
    // before front().
    for (const GP::FileType* t : audio->GetMembers())
        if (!t->GetExtensions().empty() && t->GetExtensions().front() == u"wav") wav = t;
    ASSERT_NE(wav, nullptr);
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Leftovers under the same name are removed before the files are made.
    const auto folder = std::filesystem::temp_directory_path() / ("uia-filedialog-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "sub");
    for (const char* name : {"a.txt", "b.wav"})
        std::ofstream(folder / name) << "x";
    const std::u16string base = GP::Utf8ToWString(folder.string() + "/");

    auto modals = [&] { return WindowsOfKind(*ws, NativeWindowKind::Modal); };
    // Sends the text as one Character event per UTF-16 unit, as if typed.
    auto type = [&](NativeHandle h, std::u16string_view text) {
        for (char16_t c : text) {
            TextInputEventData one(1, c);
            ws->Send(h, Event::Character, &one);
        }
    };
    auto key = [&](NativeHandle h, std::uint32_t code) { PressKey(*ws, h, code); };

    // Open with the audio group: "..", the folder, then b.wav alone (a.txt is not an audio file).
    FileDialog open;
    open.AddFileType(audio);
    open.SetInitialFolder(GP::FilePath(base));
    ws->onPump = {[&] {
        const auto m = modals();
        if (m.empty()) return;
        MouseButtonEventData press;
        press.x = 20;
        // The list starts at y = 36 with rows 18 high, so this gives 77, five pixels into the
        // third row, which covers 72 to 89.
        press.y = 36 + 2 * 18 + 5; // the third row
        press.button = MouseButtonBit::Left;
        press.action = ButtonAction::Pressed;
        ws->Send(m.front(), Event::MouseButton, &press);
        key(m.front(), Key::Enter);
    }};
    ASSERT_TRUE(open.Run(FileDialog::Open, nullptr));
    EXPECT_EQ(open.GetPath().GetFullPath(), base + u"b.wav");

    // Save as WAV over b: the question is answered No (Escape) and the dialog stays; then c is saved, with the
    // type's extension added.
    FileDialog save;
    save.AddFileType(audio);
    // This type supplies the extension for a bare name: "b" becomes b.wav, which exists and raises
    // the question, while "c" becomes c.wav, which does not.
    save.SetPreferredType(wav);
    save.SetInitialFolder(GP::FilePath(base));
    int step = 0;
    bool stayedOpen = false;
    ws->onPump = {[&] {
        const auto m = modals();
        if (step == 0 && m.size() == 1) {
            // Advanced before Enter for the same reason as in the menu script: the question's loop
            // calls this callback again from within the key call.
            step = 1;
            type(m.front(), u"b");
            key(m.front(), Key::Enter); // the question runs inside this call
        } else if (step == 1 && m.size() == 2) {
            step = 2;
            // The question is a second modal window on top of the file dialog, so the key goes to
            // the last one found.
            key(m.back(), Key::Escape);
        } else if (step == 2 && m.size() == 1) {
            step = 3;
            stayedOpen = true;
            // Removes the "b" typed earlier, which is still in the name field; otherwise the name
            // would become "bc".
            key(m.front(), Key::Backspace);
            type(m.front(), u"c");
            key(m.front(), Key::Enter);
        }
    }};
    ASSERT_TRUE(save.Run(FileDialog::Save, nullptr));
    ws->onPump.clear();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(save.GetPath().GetFullPath(), base + u"c.wav");
    EXPECT_EQ(save.GetPath().GetFileType(), wav);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace MV::UIA
