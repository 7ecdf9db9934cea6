// The editor on a private display server: opened, closed and opened again while the audio thread renders, two
// instances' editors open at once, and walks of the mouse and keys through the window's own event entry. Each open
// starts the editor's libraries and each close ends them, as an LV2 host's UI instances do.

#include "browser/componentbox/ComponentBoxComponentPresets.h"
#include "browser/componentbox/ComponentBoxForm.h"
#include "components/framework/ComponentDescriptor.h"
#include "components/framework/ComponentUI.h"
#include "components/framework/ui/CapsulePoller.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/settings/Registry.h"
#include "gp/text/Convert.h"
#include "gp/text/Numbers.h"
#include "gp/xml/XmlDocument.h"
#include "gui/controls/bound/BoundControl.h"
#include "gui/controls/hints/HintControls.h"
#include "gui/editor/app/EditorLibraries.h"
#include "gui/editor/panels/TitleBar.h"
#include "gui/editor/preferences/GlobalPreferences.h"
#include "gui/editor/preferences/PreferencesForm.h"
#include "gui/editor/rack/Rack.h"
#include "gui/editor/rack/RackFrame.h"
#include "gui/editor/window/TolvarEditor.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "rack/databases/AELayer.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/UIDatabase.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"
#include "rack/undo/UndoBuffer.h"
#include "tests/gui/editor/EditorTestSupport.h"
#include "tests/support/PrivateXvfb.h"
#include "uia/app/UiLoop.h"
#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"
#include "uia/platform/WindowSystem.h"
#include "uia/windows/WindowImpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace MV::TAV::GUI {
namespace {

using Xvfb = MV::TEST::PrivateXvfb;

class Libraries : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(HOST::StartLibraries()); }
    void TearDown() override { HOST::StopLibraries(); }
};
const auto* const kLibraries = ::testing::AddGlobalTestEnvironment(new Libraries);

// One plug-in instance with a thread that renders it at the pace of a sound card.
class Instance {
public:
    static constexpr int kFrames = 256;
    static constexpr double kRate = 48000.0;

    Instance() {
        auto owned = std::make_unique<AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
        model = owned.get();
        instrument.SetRackModel(std::move(owned));
        EXPECT_TRUE(instrument.Initialize(nullptr, {1, 2}));
        instrument.SetSampleRate(kRate);
        instrument.Activate();
        audio = std::thread([this] { Render(); });
    }
    ~Instance() {
        running = false;
        audio.join();
        instrument.Deactivate();
    }
    [[nodiscard]] DB::Database& GetDatabase() { return model->GetDatabase(); }
    [[nodiscard]] AUDIO::DatabaseRackModel& GetModel() { return *model; }
    [[nodiscard]] std::uint64_t Blocks() const { return blocks.load(); }
    [[nodiscard]] std::uint64_t Dropped() { return instrument.GetRack().GetBusyBlocks(); }

private:
    void Render() {
        std::vector<float> in(kFrames), left(kFrames), right(kFrames);
        const float* inputs[] = {in.data()};
        float* outputs[] = {left.data(), right.data()};
        float phase = 0.0f;
        while (running) {
            for (float& s : in) {
                s = 0.3f * std::sin(phase);
                phase += 0.0575f; // 440 Hz at 48 kHz
            }
            instrument.Render(inputs, outputs, kFrames, {}, DSP::TransportInfo{});
            ++blocks;
            std::this_thread::sleep_for(std::chrono::microseconds(5333));
        }
    }

    AUDIO::TolvarAudioClassTV instrument;
    AUDIO::DatabaseRackModel* model = nullptr;
    std::atomic<bool> running{true};
    std::atomic<std::uint64_t> blocks{0};
    std::thread audio;
};

// A framed window of our own standing in for the host's plug-in window.
class HostWindow final : public UIA::Window, public UIA::ResizeHandler {
public:
    bool Open() {
        UIA::WindowParams p;
        p.flags = UIA::WindowParams::SizeGiven | UIA::WindowParams::ClientSize;
        p.rect = {0, 0, 400, 300};
        return Create(p);
    }
    void RequestSize(std::int32_t width, std::int32_t height) override {
        SetSize({width, height}, true);
        if (editor != nullptr) editor->OnHostResized({width, height});
        ++requests;
    }
    TolvarEditor* editor = nullptr;
    int requests = 0;
};

void PumpFor(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        UIA::PumpUI();
        if (UIA::WindowSystem* ws = UIA::PeekWindowSystem()) ws->Wait(5);
    }
}

// Pumps until the condition holds, for at most the time given (a loaded machine may take a while for a tick).
template <class Condition>
bool PumpUntil(Condition done, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        UIA::PumpUI();
        if (UIA::WindowSystem* ws = UIA::PeekWindowSystem()) ws->Wait(5);
    }
    return done();
}

// One opening of the editor: the libraries, the host's window and the editor inside it.
struct OpenEditor {
    explicit OpenEditor(DB::Database& db)
        : started(StartEditorLibraries()) {
        if (!started) {
            failure = "the libraries did not start";
            return;
        }
        if (!host.Open()) {
            failure = "the host's window was not made";
            return;
        }
        editor = std::make_unique<TolvarEditor>(db);
        host.editor = editor.get();
        opened = editor->Open(host, &host);
        if (!opened) failure = "the editor did not open";
    }
    ~OpenEditor() {
        host.editor = nullptr;
        editor.reset();
        host.Close();
        if (started) StopEditorLibraries();
    }
    bool started;
    HostWindow host;
    std::unique_ptr<TolvarEditor> editor;
    bool opened = false;
    const char* failure = "";
};

struct EditorWindowFixture : ::testing::Test {
    void SetUp() override {
        if (!Xvfb::Get().ok()) GTEST_SKIP() << Xvfb::Get().reason;
    }
};

TEST_F(EditorWindowFixture, OpensClosesAndOpensAgainWhileTheAudioRuns) {
    Instance instance;
    DB::UIDatabase& ui = *instance.GetDatabase().GetUIDatabase();
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        const std::uint64_t before = instance.Blocks();
        {
            OpenEditor window(instance.GetDatabase());
            ASSERT_TRUE(window.opened) << "round " << round << ": " << window.failure;
            EXPECT_EQ(ui.GetUserInterface(), &window.editor->GetUserInterface());
            // Timer ticks: the panels paint, the host has been asked for their size and the audio moves on.
            EXPECT_TRUE(PumpUntil([&] { return window.host.requests >= 1 && instance.Blocks() > before; }, 3000))
                << "round " << round;
            // As large as the panels: the medium height the preferences offer, and the width of the columns shown.
            EXPECT_EQ(window.editor->GetSize(true), window.editor->GetContentSize());
            TolvarFormManagerTV& manager = window.editor->GetEditorFormManager();
            const std::int32_t medium = GlobalPreferences::WindowHeights(manager.GetMaxHeight())[1];
            EXPECT_EQ(window.editor->GetSize(true).height,
                      manager.BoundWindowSize(manager.GetWindowWidth(), medium).second);
            // Components, frames and modulators' handles are dropped on it.
            EXPECT_TRUE(window.editor->GetPlatformWindow()->AcceptsDrops());
        }
        EXPECT_EQ(ui.GetUserInterface(), nullptr);
        EXPECT_FALSE(AreEditorLibrariesRunning());
        EXPECT_GT(instance.Blocks(), before) << "the audio thread stood still in round " << round;
    }
    EXPECT_EQ(instance.Dropped(), 0u);
}

TEST_F(EditorWindowFixture, TwoInstancesKeepTheirOwnEditorsOpenAtOnce) {
    Instance first, second;
    auto a = std::make_unique<OpenEditor>(first.GetDatabase());
    auto b = std::make_unique<OpenEditor>(second.GetDatabase());
    ASSERT_TRUE(a->opened);
    ASSERT_TRUE(b->opened);
    PumpFor(100);
    EXPECT_EQ(first.GetDatabase().GetUIDatabase()->GetUserInterface(), &a->editor->GetUserInterface());
    EXPECT_EQ(second.GetDatabase().GetUIDatabase()->GetUserInterface(), &b->editor->GetUserInterface());
    // Closing one leaves the other running on the same libraries.
    a.reset();
    EXPECT_TRUE(AreEditorLibrariesRunning());
    EXPECT_EQ(first.GetDatabase().GetUIDatabase()->GetUserInterface(), nullptr);
    PumpFor(100);
    EXPECT_TRUE(b->editor->IsOpen());
    // And a new one opens beside it.
    a = std::make_unique<OpenEditor>(first.GetDatabase());
    ASSERT_TRUE(a->opened);
    PumpFor(50);
    a.reset();
    b.reset();
    EXPECT_FALSE(AreEditorLibrariesRunning());
    EXPECT_EQ(first.Dropped() + second.Dropped(), 0u);
}

// The panels, the window's size and the preferences go into the instance's state while the editor is open, stay in
// it while none is, and come back in the editor of an instance that reads the state.
TEST_F(EditorWindowFixture, TheArrangementTravelsWithTheStateAndComesBackInTheNextEditor) {
    const auto layoutOf = [](const GP::XmlDocument& document) {
        GP::XmlNode root, ui, layout;
        if (!document.GetRootElement(root) || !GP::FindKeyedChild(root, u"uidatabase", ui) ||
            !GP::FindKeyedChild(ui, u"tolvarformmanagertv", layout))
            return std::u16string(u"(none)");
        return layout.GetAttributeValue(u"preferences-visible") + u" " + layout.GetAttributeValue(u"windowsize-y") +
               u" " + layout.GetAttributeValue(u"left-frame-visible");
    };
    const auto write = [](DB::Database& db, GP::XmlDocument& document) {
        GP::XmlNode root;
        ASSERT_TRUE(document.Create("state") && document.GetRootElement(root));
        db.WriteContent(root);
    };
    Instance first;
    bool preferences = false;
    bool leftFrame = false;
    std::int32_t height = 0;
    GP::XmlDocument whileOpen;
    {
        OpenEditor window(first.GetDatabase());
        ASSERT_TRUE(window.opened) << window.failure;
        TolvarFormManagerTV& m = window.editor->GetEditorFormManager();
        m.TogglePreferences();
        m.SetWindowSize(m.GetWindowWidth(), m.GetWindowHeight() - 40); // a height the screen holds
        preferences = m.IsPreferencesShown();
        leftFrame = m.IsLeftFrameVisible();
        height = m.GetWindowHeight();
        write(first.GetDatabase(), whileOpen);
    }
    const std::u16string expected = std::u16string(preferences ? u"true" : u"false") + u" " + GP::IntToWString(height) +
                                    u" " + (leftFrame ? u"true" : u"false");
    EXPECT_EQ(layoutOf(whileOpen), expected);
    GP::XmlDocument closed;
    write(first.GetDatabase(), closed);
    EXPECT_EQ(layoutOf(closed), expected) << "the state lost the arrangement when the editor closed";

    Instance second;
    GP::XmlNode root;
    ASSERT_TRUE(closed.GetRootElement(root));
    ASSERT_TRUE(second.GetDatabase().ReadContent(root));
    OpenEditor window(second.GetDatabase());
    ASSERT_TRUE(window.opened) << window.failure;
    TolvarFormManagerTV& m = window.editor->GetEditorFormManager();
    EXPECT_EQ(m.IsPreferencesShown(), preferences);
    EXPECT_EQ(m.IsLeftFrameVisible(), leftFrame);
    EXPECT_EQ(m.GetWindowHeight(), height);
}

// A walk with the mouse and keys: every event goes in where the window's own events go in, and the work that
// follows each one (rebuilt frames, refreshed views) runs as it does in the host.
struct EditorWalk : EditorWindowFixture {
    static constexpr int kDemon = 44000, kCat = 42000;

    void SetUp() override {
        EditorWindowFixture::SetUp();
        if (IsSkipped()) return;
        instance = std::make_unique<Instance>();
        demon = instance->GetModel().InsertComponent(kDemon);
        cat = instance->GetModel().InsertComponent(kCat);
        open = std::make_unique<OpenEditor>(instance->GetDatabase());
        ASSERT_TRUE(open->opened) << open->failure;
        ASSERT_TRUE(PumpUntil([&] { return open->host.requests >= 1; }, 3000));
    }
    void TearDown() override {
        open.reset();
        instance.reset();
    }

    TolvarFormManagerTV& manager() { return open->editor->GetEditorFormManager(); }
    Rack& rack() { return *dynamic_cast<Rack*>(manager().GetRack()); }
    DB::Rack& document() { return instance->GetModel().GetRack(); }
    void Send(std::uint32_t code, void* data) { (void)open->editor->ProcessEvent(code, data); }
    void Click(GP::Point p, std::int32_t button = UIA::MouseButtonBit::Left) {
        UIA::MouseEventData move;
        move.x = p.x;
        move.y = p.y;
        Send(UIA::Event::MouseMove, &move);
        UIA::MouseButtonEventData m;
        m.x = p.x;
        m.y = p.y;
        m.button = button;
        for (std::int32_t action : {UIA::ButtonAction::Pressed, UIA::ButtonAction::Released}) {
            m.action = action;
            Send(UIA::Event::MouseButton, &m);
        }
    }
    void Key(std::uint32_t key) {
        UIA::KeyEventData k;
        k.key = key;
        Send(UIA::Event::KeyDown, &k);
        Send(UIA::Event::KeyUp, &k);
    }
    void Type(char16_t c) {
        UIA::TextInputEventData text(1, c);
        Send(UIA::Event::Character, &text);
    }
    // The component's view in its rack frame; null when it shows none.
    COMP::ComponentUI* View(COMP::Component* c) {
        RackFrameControl* frame = rack().FindFrame(c);
        return frame != nullptr
                   ? dynamic_cast<COMP::ComponentUI*>(frame->GetFrame()->GetViewControl()->GetEmbeddedForm())
                   : nullptr;
    }
    // A point on the view's plate beside its name, where no control lies, in window coordinates.
    static GP::Point PlatePoint(COMP::ComponentUI& view) {
        GP::Point plate{view.GetSize().width - 12, 8};
        view.PointToWindow(plate);
        return plate;
    }
    // The component's name field, in window coordinates; null when it has none on show.
    MGL::TextEditControl* NameEdit(COMP::Component* c, GP::Point& at) {
        RackFrameControl* frame = rack().FindFrame(c);
        if (frame == nullptr) return nullptr;
        auto* view = dynamic_cast<COMP::ComponentUI*>(frame->GetFrame()->GetViewControl()->GetEmbeddedForm());
        if (view == nullptr || view->GetLabelControlId() == -1) return nullptr;
        auto* edit = dynamic_cast<MGL::TextEditControl*>(view->GetControl(view->GetLabelControlId()));
        if (edit == nullptr) return nullptr;
        const GP::Rect b = edit->GetBounds();
        at = {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        view->PointToWindow(at);
        return edit;
    }
    // Clicks into the component's name and types into it; the field is the keyboard's then.
    void EditName(COMP::Component* c) {
        rack().ScrollToComponent(c, false);
        GP::Point at{};
        MGL::TextEditControl* edit = NameEdit(c, at);
        ASSERT_NE(edit, nullptr);
        Click(at);
        Type(u'x');
        ASSERT_EQ(manager().GetFocusedControl(), edit);
    }
    // Keys, clicks and ticks after the step: none may reach a control that has gone.
    void CarryOn() {
        Key('a');
        Type(u'b');
        Key(UIA::Key::Enter);
        Click({300, 300});
        PumpFor(60);
        if (MGL::Control* focused = manager().GetFocusedControl()) {
            EXPECT_NE(focused->GetForm(), nullptr);
        }
    }

    int UserComponents() {
        int n = 0;
        for (COMP::Component* c = document().GetFirst(); c != nullptr; c = c->next)
            n += c->IsUserComponent() ? 1 : 0;
        return n;
    }
    COMP::Component* LastUserComponent() {
        COMP::Component* last = nullptr;
        for (COMP::Component* c = document().GetFirst(); c != nullptr; c = c->next)
            if (c->IsUserComponent()) last = c;
        return last;
    }

    std::unique_ptr<Instance> instance;
    std::unique_ptr<OpenEditor> open;
    COMP::Component* demon = nullptr;
    COMP::Component* cat = nullptr;
};

// What takes an edited name's frame away, each from a fresh editor.
struct FrameGoes {
    const char* name;
    void (*act)(EditorWalk&);
};
const FrameGoes kFrameGoes[] = {
    {"Delete", [](EditorWalk& w) { w.Key(UIA::Key::Delete); }},
    {"CtrlX", [](EditorWalk& w) { w.Key('X' | UIA::Modifier::Ctrl); }},
    {"CtrlZ", [](EditorWalk& w) { w.Key('Z' | UIA::Modifier::Ctrl); }},
    {"UndoneInsert",
     [](EditorWalk& w) {
         (void)w.instance->GetDatabase().GetUndoBuffer()->Undo();
         w.Click({300, 300});
     }},
    {"DeletedByTheDocument",
     [](EditorWalk& w) {
         w.document().ClearSelectedComponents();
         w.Click({300, 300});
     }},
    {"FramesRebuilt",
     [](EditorWalk& w) {
         w.rack().OnEditorWindowDestroyed();
         w.rack().OnEditorWindowCreated();
     }},
};

struct EditedNameWalk : EditorWalk, ::testing::WithParamInterface<FrameGoes> {};

TEST_P(EditedNameWalk, TheNameGivesUpTheKeyboardWhenItsFrameGoes) {
    document().SelectComponent(*cat, false);
    EditName(cat);
    if (HasFatalFailure()) return;
    GetParam().act(*this);
    CarryOn();
}

INSTANTIATE_TEST_SUITE_P(Steps, EditedNameWalk, ::testing::ValuesIn(kFrameGoes),
                         [](const auto& info) { return std::string(info.param.name); });

// A press and a walk of the real pointer, sent by xdotool while the editor's loop runs, so that the rack's drag
// runs its own loop on the display's grab as it does under a host. False when xdotool fails.
bool DragWithThePointer(GP::Point from, GP::Point to) {
    const auto text = [](std::int32_t v) { return std::to_string(v); };
    std::vector<std::string> all{"xdotool", "mousemove", text(from.x), text(from.y), "sleep",
                                 "0.1",     "mousedown", "1",          "sleep",      "0.2"};
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i)
        for (const std::string& a :
             {std::string("mousemove"), text(from.x + (to.x - from.x) * i / kSteps),
              text(from.y + (to.y - from.y) * i / kSteps), std::string("sleep"), std::string("0.05")})
            all.push_back(a);
    for (const char* a : {"sleep", "0.2", "mouseup", "1"})
        all.emplace_back(a);
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0)
        PumpFor(5);
    PumpFor(150);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The frame of a component whose name holds the keyboard, dragged out of the editor by its plate with the real
// pointer: the drag takes the component out of the rack, and the keys and clicks after it reach no freed control.
TEST_F(EditorWalk, AFrameDraggedAwayByThePointerWhileItsNameIsEditedLeavesNothingBehind) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    document().SelectComponent(*cat, false);
    EditName(cat);
    if (HasFatalFailure()) return;
    // The host's window at the editor's size and at the screen's top left, where the whole editor is on the screen
    // (the window's size is known once the display has answered the resize).
    const UIA::Size content = open->editor->GetContentSize();
    open->host.SetSize({content.width, content.height}, true);
    PumpFor(100);
    open->host.SetPosition({0, 0}, false);
    PumpFor(100);
    auto* view =
        dynamic_cast<COMP::ComponentUI*>(rack().FindFrame(cat)->GetFrame()->GetViewControl()->GetEmbeddedForm());
    ASSERT_NE(view, nullptr);
    // A point of its bare plate: no control but the wordless pictures of the face under it.
    GP::Point from{-1, -1};
    for (std::int32_t y = 4; y < view->GetSize().height && from.x < 0; y += 4)
        for (std::int32_t x = 4; x < view->GetSize().width && from.x < 0; x += 4) {
            bool bare = true;
            for (const MGL::Control* c : view->GetControls()) {
                const auto* label = dynamic_cast<const MGL::LabelControl*>(c);
                if (c->IsVisible() && c->GetBounds().ContainsPoint({x, y}) &&
                    (label == nullptr || !label->GetText().empty()))
                    bare = false;
            }
            if (bare) from = {x, y};
        }
    ASSERT_GE(from.x, 0);
    view->PointToScreen(from);
    GP::Point corner{0, 0};
    open->host.ClientToScreen(corner);
    // Below the editor, on the display's bare root.
    const GP::Point away{from.x, corner.y + content.height + 40};
    ASSERT_LT(away.y, 800) << "no room below the editor";
    ASSERT_TRUE(DragWithThePointer(from, away));
    EXPECT_TRUE(PumpUntil([&] { return rack().FindFrame(cat) == nullptr; }, 2000)) << "the frame stayed";
    bool inRack = false;
    for (COMP::Component* c = document().GetFirst(); c != nullptr; c = c->next)
        inRack |= c == cat;
    EXPECT_FALSE(inRack) << "the component stayed in the rack";
    CarryOn();
    // Undone, the component comes back with its frame.
    Key('Z' | UIA::Modifier::Ctrl);
    EXPECT_NE(rack().FindFrame(cat), nullptr);
}

TEST_F(EditorWalk, CtrlZUndoesAndCtrlShiftZAndCtrlYRedo) {
    auto cats = [&] {
        int n = 0;
        for (COMP::Component* c = document().GetFirst(); c != nullptr; c = c->next)
            n += c->GetTypeId() == kCat;
        return n;
    };
    constexpr std::uint32_t kCtrl = UIA::Modifier::Ctrl, kShift = UIA::Modifier::Shift;
    const std::pair<std::uint32_t, int> keys[] = {
        {'Z' | kCtrl, 0}, {'Y' | kCtrl, 1}, {'Z' | kCtrl, 0}, {'Z' | kCtrl | kShift, 1}, {'Y' | kCtrl | kShift, 1}};
    for (const auto& [key, expected] : keys) {
        Key(key);
        EXPECT_EQ(cats(), expected) << std::hex << key;
        EXPECT_EQ(rack().FindFrame(cat) != nullptr, expected == 1) << "the frames follow at once";
    }
    // While a name is edited the keys are the name's.
    EditName(cat);
    Key('Z' | kCtrl);
    EXPECT_EQ(cats(), 1);
}

// Drawn for a person to look at: the editor's back buffer in each state, one PNG each in the build folder's
// contact sheet. The menus are opened the way a right click opens them.
TEST_F(EditorWalk, TheMenusAreDrawnForAPersonToLookAt) {
    std::filesystem::create_directories(TOLVAR_CONTACT_SHEET_DIR);
    auto shoot = [&](const std::string& name) {
        ASSERT_TRUE(manager().Paint(false));
        EXPECT_TRUE(TEST::WritePng(manager().GetBackBuffer(),
                                   (std::string(TOLVAR_CONTACT_SHEET_DIR) + "/" + name + ".png").c_str()));
    };
    auto rightClick = [&](GP::Point p) { Click(p, UIA::MouseButtonBit::Right); };
    rack().ScrollToComponent(demon, false);
    document().SelectComponent(*demon, false);
    PumpFor(60);
    shoot("editor");

    COMP::ComponentUI* view = View(demon);
    ASSERT_NE(view, nullptr);
    // The component's menu, from a point on its plate beside its name.
    rightClick(PlatePoint(*view));
    shoot("menu-component");
    Key(UIA::Key::Escape);
    EXPECT_FALSE(open->editor->GetUserInterface().GetPopupMenuControl()->IsOpen());

    // The rack's own menu, with nothing to undo and with something, and a knob's menu.
    GP::Point rackPoint{60, 20};
    ASSERT_TRUE(rack().OnRightRelease(rackPoint, 0));
    shoot("menu-rack");
    Key(UIA::Key::Escape);
    (void)instance->GetDatabase().GetUndoBuffer()->Undo();
    ASSERT_TRUE(rack().OnRightRelease(rackPoint, 0));
    shoot("menu-rack-undone");
    Key(UIA::Key::Escape);
    for (MGL::Control* c : view->GetControls())
        if (c->IsBoundToParameter()) {
            GP::Point knob{(c->GetBounds().left + c->GetBounds().right) / 2,
                           (c->GetBounds().top + c->GetBounds().bottom) / 2};
            view->PointToWindow(knob);
            rightClick(knob);
            shoot("menu-knob");
            Key(UIA::Key::Escape);
            break;
        }
}

// "Learn" on a knob's menu marks the knob until a controller moves; the learned controller is told in a notice that
// leaves the editor going, and not once the player turned it off.
// A click on a component in the rack shows its type's presets in the component box, whichever page the left column
// showed; a selection the program makes (a load, a paste, the document's own) leaves the page alone, and so does a
// drag of the component.
TEST_F(EditorWalk, AClickOnARackComponentShowsItsPresetsInTheComponentBox) {
    auto* box = dynamic_cast<ComponentBoxForm*>(manager().GetComponentBoxForm());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(manager().IsPresetManagerShown());
    document().SelectComponent(*cat, false);
    PumpFor(30);
    EXPECT_TRUE(manager().IsPresetManagerShown()) << "a selection the program made took the sound library away";

    rack().ScrollToComponent(demon, false);
    PumpFor(30);
    COMP::ComponentUI* view = View(demon);
    ASSERT_NE(view, nullptr);
    Click(PlatePoint(*view));
    PumpFor(30);
    EXPECT_TRUE(document().IsSelected(*demon));
    EXPECT_TRUE(manager().IsComponentBoxShown());
    const COMP::ComponentDescriptor* shown = box->GetPresetsList()->GetComponentType();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->typeId, kDemon);

    // The rack's own parts show nothing; the global effects show the container's presets.
    manager().SelectLeftPanel(static_cast<std::int32_t>(LeftPanel::PresetManager));
    COMP::Component* globalFx = nullptr;
    for (COMP::Component* c = document().GetFirst(); c != nullptr; c = c->next) {
        if (c->GetTypeId() == DB::Rack::kGlobalFxType) globalFx = c;
        const COMP::ComponentDescriptor* type =
            instance->GetDatabase().GetComponentsDatabase()->GetDescriptor(c->GetTypeId());
        if (type != nullptr && type->category == u"Hidden" && c != globalFx)
            open->editor->GetUserInterface().ShowComponentPresetsInBrowser(*c);
    }
    EXPECT_TRUE(manager().IsPresetManagerShown());
    ASSERT_NE(globalFx, nullptr);
    open->editor->GetUserInterface().ShowComponentPresetsInBrowser(*globalFx);
    EXPECT_TRUE(manager().IsComponentBoxShown());
    EXPECT_EQ(box->GetPresetsList()->GetComponentType()->displayName, u"Container");
    Click(PlatePoint(*view));
    std::filesystem::create_directories(TOLVAR_CONTACT_SHEET_DIR);
    ASSERT_TRUE(manager().Paint(false));
    EXPECT_TRUE(TEST::WritePng(manager().GetBackBuffer(), TOLVAR_CONTACT_SHEET_DIR "/rack-click-box.png"));
}

TEST_F(EditorWalk, ALearningKnobIsMarkedAndTheLearnedControllerIsToldUnlessTurnedOff) {
    // The player's settings, in a folder of this process.
    const std::filesystem::path settings =
        std::filesystem::temp_directory_path() / ("tolvar-learn-" + std::to_string(::getpid()));
    GP::SettingsLocations locations;
    locations.userFolder = settings.string();
    ASSERT_TRUE(GP::InitRegistry("Tolvar Test", locations));
    struct Closing {
        std::filesystem::path folder;
        ~Closing() {
            GP::ExitRegistry();
            std::filesystem::remove_all(folder);
        }
    } closing{settings};
    // The demon's first knob as the rack shows it now: an undo may build the frames anew.
    COMP::ComponentUI* view = nullptr;
    const auto knobNow = [&]() -> MGL::Control* {
        rack().ScrollToComponent(demon, false);
        RackFrameControl* frame = rack().FindFrame(demon);
        view = frame != nullptr
                   ? dynamic_cast<COMP::ComponentUI*>(frame->GetFrame()->GetViewControl()->GetEmbeddedForm())
                   : nullptr;
        if (view == nullptr) return nullptr;
        for (MGL::Control* c : view->GetControls())
            if (c->IsBoundToParameter() && dynamic_cast<MGL::SelectorControl*>(c) != nullptr) return c;
        return nullptr;
    };
    PumpFor(40);
    MGL::Control* knob = knobNow();
    ASSERT_NE(knob, nullptr);
    auto* poller = dynamic_cast<CapsulePoller*>(knob);
    ASSERT_NE(poller, nullptr);
    COMP::ParameterBase* parameter = poller->GetCapsule();
    DB::AELayer& layer = instance->GetDatabase().GetRealTimeControlDB()->GetLayer();
    UIDatabaseTV& ui = open->editor->GetUserInterface();

    const auto learn = [&] {
        knob = knobNow();
        ASSERT_NE(knob, nullptr);
        GP::Point at{(knob->GetBounds().left + knob->GetBounds().right) / 2,
                     (knob->GetBounds().top + knob->GetBounds().bottom) / 2};
        view->PointToWindow(at);
        Click(at, UIA::MouseButtonBit::Right);
        ASSERT_TRUE(ui.GetParameterMenu().IsOpen());
        ui.GetParameterMenu().ActivateEntry({0}); // "Learn"
        ASSERT_TRUE(layer.IsLearningFor(parameter));
    };
    const auto move = [&](int controller) {
        layer.HandleController(controller, 0.75f, true);
        instance->GetModel().RunPendingWork();
    };

    learn();
    ASSERT_TRUE(PumpUntil([&] { return knob->GetHighlight(-1) == kLearnHighlight; }, 2000))
        << "the knob does not show that it waits for a controller";
    ASSERT_TRUE(manager().Paint(false));
    std::filesystem::create_directories(TOLVAR_CONTACT_SHEET_DIR);
    EXPECT_TRUE(TEST::WritePng(manager().GetBackBuffer(), TOLVAR_CONTACT_SHEET_DIR "/learn-armed.png"));

    move(21);
    ASSERT_TRUE(PumpUntil([&] { return ui.GetLearnedNotice() != nullptr && ui.GetLearnedNotice()->IsShown(); }, 2000))
        << "no notice of the learned controller";
    EXPECT_TRUE(PumpUntil([&] { return knob->GetHighlight(-1) == 0; }, 2000)) << "the mark outlives the learning";
    const auto* message =
        dynamic_cast<const MGL::TextEditControl*>(ui.GetLearnedNotice()->GetShownForm()->GetControl(3));
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->GetText().find(parameter->GetLongName()), std::u16string::npos);
    MGL::FormManager* notice = ui.GetLearnedNotice()->GetFormManager();
    ASSERT_TRUE(notice->Paint(false));
    EXPECT_TRUE(TEST::WritePng(notice->GetBackBuffer(), TOLVAR_CONTACT_SHEET_DIR "/learned-notice.png"));
    // The notice holds nothing: the editor takes its events meanwhile.
    Key('Z' | UIA::Modifier::Ctrl);
    EXPECT_EQ(layer.GetAssignmentCount(), 0u) << "the learned assignment is one undo step";

    // Turned off in the settings, a second learning is told by the mark only.
    ASSERT_TRUE(GP::WriteRegistryInt32("ImplicitLearnedInfo", 0x10));
    ui.GetLearnedNotice()->EndDialog();
    PumpFor(40);
    learn();
    move(22);
    PumpFor(200);
    EXPECT_FALSE(ui.GetLearnedNotice()->IsShown());
    EXPECT_EQ(layer.GetAssignmentCount(), 1u);
}

// Resting the pointer on a knob shows its name and value after the tooltip's delay, where the tip covers no
// caption of the face; turning it keeps the tip and its value follows.
TEST_F(EditorWalk, AKnobRestedOnTellsItsValueWithoutCoveringACaption) {
    rack().ScrollToComponent(demon, false);
    PumpFor(40);
    auto* view =
        dynamic_cast<COMP::ComponentUI*>(rack().FindFrame(demon)->GetFrame()->GetViewControl()->GetEmbeddedForm());
    ASSERT_NE(view, nullptr);
    std::vector<MGL::Control*> knobs;
    for (MGL::Control* c : view->GetControls())
        if (c->IsBoundToParameter() && dynamic_cast<MGL::SelectorControl*>(c) != nullptr) knobs.push_back(c);
    ASSERT_FALSE(knobs.empty());
    HintControl& hint = manager().GetHintControl();
    for (MGL::Control* knob : knobs) {
        COMP::ParameterBase* parameter = dynamic_cast<CapsulePoller*>(knob)->GetCapsule();
        GP::Point at{(knob->GetBounds().left + knob->GetBounds().right) / 2,
                     (knob->GetBounds().top + knob->GetBounds().bottom) / 2};
        view->PointToWindow(at);
        UIA::MouseEventData move;
        move.x = at.x;
        move.y = at.y;
        Send(UIA::Event::MouseMove, &move);
        ASSERT_TRUE(PumpUntil([&] { return manager().IsHintShown(); }, 3000))
            << "no tip on " << GP::WStringToUtf8(parameter->GetLongName());
        EXPECT_EQ(hint.GetText().substr(0, parameter->GetLongName().size() + 2), parameter->GetLongName() + u": ");
        EXPECT_NE(hint.GetText().find(parameter->GetValueText()), std::u16string::npos);
        const GP::Rect tip = hint.GetBounds();
        for (const MGL::Control* c : view->GetControls()) {
            const auto* label = dynamic_cast<const MGL::LabelControl*>(c);
            if (label == nullptr || !c->IsVisible() || label->GetText().empty()) continue;
            GP::Rect r = c->GetBounds();
            c->RectToWindow(r);
            EXPECT_FALSE(tip.Intersects(r)) << "the tip of " << GP::WStringToUtf8(parameter->GetLongName())
                                            << " covers \"" << GP::WStringToUtf8(label->GetText()) << "\"";
        }
        if (knob == knobs.front()) {
            ASSERT_TRUE(manager().Paint(false));
            std::filesystem::create_directories(TOLVAR_CONTACT_SHEET_DIR);
            EXPECT_TRUE(TEST::WritePng(manager().GetBackBuffer(), TOLVAR_CONTACT_SHEET_DIR "/knob-hint.png"));
        }
        // Off the knob the tip goes.
        move.x = 2;
        move.y = 2;
        Send(UIA::Event::MouseMove, &move);
        PumpFor(20);
        EXPECT_FALSE(manager().IsHintShown());
    }
}

// The about box leaves the editor, and the host's window, going: it returns at once, a second request raises the
// same box, and the editor closes with the box up.
TEST_F(EditorWalk, TheAboutBoxHoldsNeitherTheEditorNorItsHost) {
    UIDatabaseTV& ui = open->editor->GetUserInterface();
    ui.ShowAbout();
    ASSERT_TRUE(ui.GetAboutBox().IsShown());
    ui.ShowAbout();
    EXPECT_TRUE(ui.GetAboutBox().IsShown());
    PumpFor(60);
    Key('Z' | UIA::Modifier::Ctrl);
    EXPECT_EQ(rack().FindFrame(cat), nullptr) << "the editor took no key while the box was up";
    open.reset();
}

TEST_F(EditorWalk, TheDragShadowTintsTheRackOnceWhileItMoves) {
    ASSERT_TRUE(manager().Paint(false));
    const GP::Point probe{600, 300};
    const std::uint32_t under = manager().GetBackBuffer().GetPixel(probe.x, probe.y);
    UIDatabaseTV& ui = open->editor->GetUserInterface();
    for (int step = 0; step < 12; ++step) {
        ui.MoveDragShadow({450, 250 + step}, 500, 100, nullptr);
        PumpFor(45);
    }
    EXPECT_EQ(manager().GetBackBuffer().GetPixel(probe.x, probe.y) & 0xFFFFFF,
              UIA::BlendColour(under, DNDShadowControl::kShadowColour) & 0xFFFFFF);
    std::filesystem::create_directories(TOLVAR_CONTACT_SHEET_DIR);
    EXPECT_TRUE(TEST::WritePng(manager().GetBackBuffer(), TOLVAR_CONTACT_SHEET_DIR "/drag-shadow.png"));
    ui.HideDragShadow();
}

TEST_F(EditorWalk, AHostWindowMadeTallerOrShorterGivesTheRackTheRoom) {
    const std::int32_t width = open->editor->GetContentSize().width;
    const std::int32_t opened = open->editor->GetContentSize().height;
    const std::int32_t rackHeight = rack().GetSize().height;
    // Shorter, taller, and taller than the screen allows: the window stops at the work area.
    for (const std::int32_t asked : {opened - 40, opened + 30, manager().GetMaxHeight() + 200}) {
        const std::int32_t expected = manager().BoundWindowSize(width, asked).second;
        open->editor->OnHostResized({width, asked});
        PumpFor(20);
        EXPECT_EQ(open->editor->GetContentSize().height, expected) << asked;
        EXPECT_EQ(rack().GetSize().height, rackHeight + expected - opened) << asked;
    }
}

TEST_F(EditorWalk, TheEditorIsDrawnAtEveryWindowHeightItOffers) {
    std::filesystem::create_directories(TOLVAR_CONTACT_SHEET_DIR);
    const std::int32_t width = open->editor->GetContentSize().width;
    const char* const names[] = {"editor-small", "editor-medium", "editor-large"};
    const auto heights = GlobalPreferences::WindowHeights(manager().GetMaxHeight());
    for (std::size_t i = 0; i < heights.size(); ++i) {
        open->editor->OnHostResized({width, heights[i]});
        PumpFor(60);
        EXPECT_EQ(open->editor->GetContentSize().height, manager().BoundWindowSize(width, heights[i]).second);
        ASSERT_TRUE(manager().Paint(false));
        EXPECT_TRUE(TEST::WritePng(manager().GetBackBuffer(),
                                   (std::string(TOLVAR_CONTACT_SHEET_DIR) + "/" + names[i] + ".png").c_str()));
        // The settings in the left column at the same height, both pages.
        manager().TogglePreferences();
        for (const char* page : {"settings-", "controllers-"}) {
            if (page[0] == 'c') {
                manager().ShowControllerPreferences();
            } else if (auto* form = dynamic_cast<PreferencesForm*>(manager().GetPreferencesForm())) {
                form->SelectPage(PreferencesForm::kGlobalPage);
            }
            PumpFor(60);
            ASSERT_TRUE(manager().Paint(false));
            EXPECT_TRUE(
                TEST::WritePng(manager().GetBackBuffer(),
                               (std::string(TOLVAR_CONTACT_SHEET_DIR) + "/" + page + names[i] + ".png").c_str()));
        }
        manager().TogglePreferences();
    }
}

// The title bar's live switch swaps the rack for the stage page and back; the page is drawn at every height.
TEST_F(EditorWalk, TheLiveSwitchShowsTheStagePageAtEveryWindowHeight) {
    std::filesystem::create_directories(TOLVAR_CONTACT_SHEET_DIR);
    MGL::Form* title = manager().GetTitleBar();
    ASSERT_NE(title, nullptr);
    auto* bar = dynamic_cast<MGL::ControlListener*>(title);
    ASSERT_NE(bar, nullptr);
    MGL::Form* live = manager().GetLiveModeForm();
    ASSERT_NE(live, nullptr);
    (void)bar->OnControlEvent(TitleBar::kLiveMode, MGL::Notify::Action, nullptr);
    PumpFor(60);
    ASSERT_TRUE(manager().IsLiveMode());
    EXPECT_TRUE(live->IsShown());
    EXPECT_FALSE(manager().GetRightFrame()->IsShown());
    const std::int32_t width = open->editor->GetContentSize().width;
    const char* const names[] = {"live-window-small", "live-window-medium", "live-window-large"};
    const auto heights = GlobalPreferences::WindowHeights(manager().GetMaxHeight());
    for (std::size_t i = 0; i < heights.size(); ++i) {
        open->editor->OnHostResized({width, heights[i]});
        PumpFor(60);
        // The foot controller spans the page beneath it, whatever view size the right frame left it.
        if (MGL::Form* stompel = manager().GetStompelPanel()) {
            const GP::Rect page = TEST::ShownRect(manager(), live);
            const GP::Rect strip = TEST::ShownRect(manager(), stompel);
            EXPECT_EQ(strip.Width(), page.Width()) << heights[i];
            EXPECT_EQ(strip.top, page.bottom) << heights[i];
        }
        ASSERT_TRUE(manager().Paint(false));
        EXPECT_TRUE(TEST::WritePng(manager().GetBackBuffer(),
                                   (std::string(TOLVAR_CONTACT_SHEET_DIR) + "/" + names[i] + ".png").c_str()));
    }
    (void)bar->OnControlEvent(TitleBar::kLiveMode, MGL::Notify::Action, nullptr);
    PumpFor(60);
    EXPECT_FALSE(manager().IsLiveMode());
    EXPECT_FALSE(live->IsShown());
    EXPECT_TRUE(manager().GetRightFrame()->IsShown());
}

TEST_F(EditorWalk, ClosingTheEditorWhileANameIsEditedLeavesNothingBehind) {
    EditName(demon);
    open.reset();
    // A second opening walks the same way.
    open = std::make_unique<OpenEditor>(instance->GetDatabase());
    ASSERT_TRUE(open->opened);
    EditName(cat);
    CarryOn();
}

} // namespace
} // namespace MV::TAV::GUI
