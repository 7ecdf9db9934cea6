// The editor tried as a new user tries it, on a private display server and with nothing but real pointer and key
// input sent by xdotool: an amplifier dragged from the component box into the rack, one of its knobs turned, two
// frames reordered, copy, paste, delete, undo and redo, an LFO connected to a knob through its handle, a MIDI
// controller learned through a knob's menu; the sound saved, opened again and found whole, and the turned knob heard
// in the rendered audio. Then the sound library: a sound saved with tags, found, loaded, rated, renamed, reordered
// under its tag and deleted, each step that the library records taken back with Ctrl+Z. The
// instance runs in the test's process, as in `tolvar edit`, so that the controller can come in through its MIDI input.
// Screens of the steps are written to the build folder (walk-*.ppm).

#include "browser/componentbox/ComponentBoxForm.h"
#include "browser/componentbox/ComponentBoxReiter.h"
#include "browser/controller/InstrumentLink.h"
#include "browser/controller/TV4BrowserController.h"
#include "browser/tagbrowser/TV4BrowserForm.h"
#include "browser/tagbrowser/TV4BrowserPresetInfoForm.h"
#include "browser/tagbrowser/TV4BrowserResultsPanel.h"
#include "browser/tagbrowser/TV4BrowserResultsSubForm.h"
#include "browser/tagbrowser/TV4BrowserSaveDialogForm.h"
#include "browser/tagbrowser/TV4BrowserTagList.h"
#include "browser/tagbrowser/TV4BrowserTagSubForm.h"
#include "browser/tagbrowser/TV4BrowserTaggingPanel.h"
#include "browser/tagbrowser/TV4CustomListControl.h"
#include "browser/tagbrowser/TV4TagListControl.h"
#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/ui/CapsulePoller.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/files/FileOperations.h"
#include "gp/text/Convert.h"
#include "gui/controls/rack/DragDropConnectionSwitch.h"
#include "gui/editor/dialogs/InfoDialog.h"
#include "gui/editor/panels/LeftFrameMenu.h"
#include "gui/editor/rack/Rack.h"
#include "gui/editor/rack/RackFrame.h"
#include "gui/editor/window/TolvarEditor.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/AudioFiles.h"
#include "host/command/SoundFiles.h"
#include "mgl/src/Lists/ListControlBase.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "presets/browser/TV4BrowserQueryResults.h"
#include "presets/store/SoundDatabase.h"
#include "presets/store/StoreFolders.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/model/Rack.h"
#include "rack/undo/UndoBuffer.h"
#include "tests/support/HostedEditor.h"
#include "tests/support/PrivateXvfb.h"
#include "uia/app/AsyncEventTarget.h"
#include "uia/app/UiLoop.h"
#include "uia/platform/WindowSystem.h"
#include "uia/windows/WindowImpl.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>

extern char** environ;

namespace MV::HOST {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace DB = TAV::DB;
namespace COMP = TAV::COMP;

constexpr double kRate = 48000.0;
constexpr int kLead800 = 56000;
constexpr int kLfo = 59000;
constexpr int kIconIdOffset = 1000; // a component box cell's id is its type's id + 1000
constexpr int kLearnedController = 74;

bool OnPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The instance, rendered at the pace of a sound card on a thread of its own, with a MIDI input the test can play a
// controller into.
class Instance {
public:
    static constexpr int kFrames = 256;

    Instance() {
        auto owned = std::make_unique<TAV::AUDIO::DatabaseRackModel>(MakeCatalogue());
        model = owned.get();
        instrument.SetRackModel(std::move(owned));
        EXPECT_TRUE(instrument.Initialize(nullptr, {1, 2}));
        instrument.SetSampleRate(kRate);
    }
    ~Instance() { Stop(); }
    void Start() {
        instrument.Activate();
        running = true;
        audio = std::thread([this] { Render(); });
    }
    void Stop() {
        if (!running) return;
        running = false;
        audio.join();
        instrument.Deactivate();
    }
    // The controller's value goes out with the next block. The value is in place before the controller number
    // that the audio thread takes it by.
    void SendController(int controller, int value) {
        sent = false;
        pendingValue = value;
        pendingController = controller;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!sent.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        EXPECT_TRUE(sent.load()) << "no block took controller " << controller;
    }
    TAV::AUDIO::TolvarAudioClassTV& GetInstrument() { return instrument; }
    DB::Database& GetDatabase() { return model->GetDatabase(); }
    DB::Rack& GetRack() { return *GetDatabase().GetRack(); }

private:
    void Render() {
        std::vector<float> in(kFrames), left(kFrames), right(kFrames);
        const float* inputs[] = {in.data()};
        float* outputs[] = {left.data(), right.data()};
        float phase = 0.0f;
        while (running) {
            for (float& s : in) {
                s = 0.3f * std::sin(phase);
                phase = std::fmod(phase + 0.0575f, 6.2831853f); // 440 Hz
            }
            AB::InstrumentEvent event;
            std::span<const AB::InstrumentEvent> events;
            if (const int cc = pendingController.exchange(-1); cc >= 0) {
                event.midi[0] = 0xB0;
                event.midi[1] = static_cast<std::uint8_t>(cc);
                event.midi[2] = static_cast<std::uint8_t>(pendingValue.load());
                events = {&event, 1};
            }
            instrument.Render(inputs, outputs, kFrames, events, DSP::TransportInfo{});
            if (!events.empty()) sent = true;
            std::this_thread::sleep_for(5ms);
        }
    }

    TAV::AUDIO::TolvarAudioClassTV instrument;
    TAV::AUDIO::DatabaseRackModel* model = nullptr;
    std::atomic<bool> running{false};
    std::atomic<int> pendingController{-1};
    std::atomic<int> pendingValue{0};
    std::atomic<bool> sent{false};
    std::thread audio;
};

// Runs the editor's loop as a host's idle calls would, with the instance's waiting work.
void Pump(Instance& instance, std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    do {
        UIA::PumpUI();
        if (instance.GetInstrument().HasPendingWork()) instance.GetInstrument().RunPendingWork();
        if (UIA::WindowSystem* ws = UIA::PeekWindowSystem()) ws->Wait(5);
    } while (std::chrono::steady_clock::now() < end);
}

// Pumps until the condition holds, for at most the bound; whether it came to hold.
bool PumpUntil(Instance& instance, const std::function<bool()>& holds, std::chrono::milliseconds bound = 5s) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        Pump(instance, 10ms);
    }
    return true;
}

// One xdotool command line, run while the editor's loop goes on, so that each event is seen as it comes.
bool Xdo(Instance& instance, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0)
        Pump(instance, 5ms);
    Pump(instance, 150ms);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Text(int v) {
    return std::to_string(v);
}

// The screen point of a point in a control's form.
GP::Point OnScreen(const MGL::Control& control, GP::Point p) {
    control.PointToScreen(p);
    return p;
}
GP::Point CentreOnScreen(const MGL::Control& control) {
    const GP::Rect& b = control.GetBounds();
    return OnScreen(control, {(b.left + b.right) / 2, (b.top + b.bottom) / 2});
}

std::vector<std::string> MoveTo(GP::Point p) {
    return {"mousemove", Text(p.x), Text(p.y), "sleep", "0.05"};
}

// A press at one point, a walk in steps to another and a release there.
bool Drag(Instance& instance, GP::Point from, GP::Point to, int steps = 12) {
    std::vector<std::string> a = MoveTo(from);
    for (const char* s : {"mousedown", "1", "sleep", "0.1"})
        a.emplace_back(s);
    for (int i = 1; i <= steps; ++i) {
        const GP::Point at{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
        const auto m = MoveTo(at);
        a.insert(a.end(), m.begin(), m.end());
    }
    for (const char* s : {"sleep", "0.2", "mouseup", "1"})
        a.emplace_back(s);
    return Xdo(instance, a);
}

// A knob turned as a hand turns it: pressed at one position of its travel (0 at the bottom, clockwise) and dragged
// round its centre to another.
bool Turn(Instance& instance, const MGL::Control& knob, float from, float to) {
    constexpr float kRadius = 14.0f;
    constexpr int kSteps = 10;
    const GP::Point centre = CentreOnScreen(knob);
    auto at = [&](float position) {
        const double angle = 2.0 * 3.14159265358979 * position;
        return GP::Point{centre.x - static_cast<std::int32_t>(std::lround(kRadius * std::sin(angle))),
                         centre.y + static_cast<std::int32_t>(std::lround(kRadius * std::cos(angle)))};
    };
    std::vector<std::string> a = MoveTo(at(from));
    for (const char* s : {"mousedown", "1", "sleep", "0.1"})
        a.emplace_back(s);
    for (int i = 1; i <= kSteps; ++i) {
        const auto m = MoveTo(at(from + (to - from) * static_cast<float>(i) / kSteps));
        a.insert(a.end(), m.begin(), m.end());
    }
    for (const char* s : {"sleep", "0.1", "mouseup", "1"})
        a.emplace_back(s);
    return Xdo(instance, a);
}

bool Click(Instance& instance, GP::Point at, int button = 1) {
    auto a = MoveTo(at);
    a.insert(a.end(), {"click", Text(button)});
    return Xdo(instance, a);
}

// Wheels the rack until the control lies wholly in its view; false when it cannot be brought there.
bool WheelIntoView(Instance& instance, TAV::GUI::Rack& rack, const MGL::Control& control) {
    constexpr int kMostNotches = 20;
    for (int i = 0; i < kMostNotches; ++i) {
        GP::Point view{-rack.GetScrollX(), -rack.GetScrollY()};
        rack.PointToScreen(view);
        const GP::Rect& b = control.GetBounds();
        const GP::Point top = OnScreen(control, {b.left, b.top}), bottom = OnScreen(control, {b.right, b.bottom});
        const std::int32_t height = rack.GetSize().height;
        if (top.y >= view.y && bottom.y <= view.y + height) return true;
        const GP::Point middle{view.x + rack.GetSize().width / 2, view.y + height / 2};
        if (!Click(instance, middle, top.y < view.y ? 4 : 5)) return false;
    }
    return false;
}

bool Key(Instance& instance, const char* keys) {
    return Xdo(instance, {"key", "--clearmodifiers", keys});
}

// The whole screen as a PPM picture, to look at after a run.
void Screenshot(const std::string& name) {
    ::Display* x = XOpenDisplay(nullptr);
    if (x == nullptr) return;
    const int screen = DefaultScreen(x);
    const int w = DisplayWidth(x, screen), h = DisplayHeight(x, screen);
    if (XImage* image = XGetImage(x, RootWindow(x, screen), 0, 0, w, h, AllPlanes, ZPixmap)) {
        std::ofstream out(fs::path(TOLVAR_BUILD_DIR) / ("walk-" + name + ".ppm"), std::ios::binary);
        out << "P6\n" << w << " " << h << "\n255\n";
        for (int y = 0; y < h; ++y)
            for (int xx = 0; xx < w; ++xx) {
                const unsigned long p = XGetPixel(image, xx, y);
                const char rgb[] = {static_cast<char>((p >> 16) & 0xFF), static_cast<char>((p >> 8) & 0xFF),
                                    static_cast<char>(p & 0xFF)};
                out.write(rgb, 3);
            }
        XDestroyImage(image);
    }
    XCloseDisplay(x);
}

COMP::ParameterBase* Parameter(COMP::Component& c, std::u16string_view name) {
    return c.GetAudio() != nullptr ? c.GetAudio()->FindParameterByName(name) : nullptr;
}

// The control of a component's view that is bound to the parameter.
MGL::Control* ControlOf(COMP::Component& c, const COMP::ParameterBase* parameter) {
    MGL::Form* view = c.GetCurrentView();
    if (view == nullptr) return nullptr;
    for (MGL::Control* control : view->GetControls())
        if (auto* poller = dynamic_cast<TAV::GUI::CapsulePoller*>(control))
            if (poller->GetCapsule() == parameter && control->IsVisible()) return control;
    return nullptr;
}

// A point of the view, in screen coordinates, where only its plates and captions lie: where a press takes the whole
// frame.
std::optional<GP::Point> BareSpotOf(COMP::Component& c) {
    MGL::Form* view = c.GetCurrentView();
    if (view == nullptr) return std::nullopt;
    auto bare = [&](GP::Point p) {
        for (MGL::Control* control : view->GetControls())
            if (control->IsVisible() && control->GetBounds().ContainsPoint(p) && control->GetClassName() != "Label")
                return false;
        return true;
    };
    const MGL::Size size = view->GetSize();
    for (std::int32_t x = size.width / 3; x < size.width - 10; x += 7)
        for (std::int32_t y = 6; y < size.height - 6; y += 5)
            if (bare({x, y})) {
                GP::Point p{x, y};
                view->PointToScreen(p);
                return p;
            }
    return std::nullopt;
}

// The users' components of the rack, in order.
std::vector<COMP::Component*> UserComponents(DB::Rack& rack) {
    std::vector<COMP::Component*> out;
    for (COMP::Component* c = rack.GetFirst(); c != nullptr; c = c->next)
        if (c->IsUserComponent()) out.push_back(c);
    return out;
}

// The screen centre of the open menu's row whose text is the one given.
std::optional<GP::Point> MenuRow(TAV::GUI::TolvarEditor& editor, std::u16string_view text) {
    TAV::GUI::UIDatabaseTV& ui = editor.GetUserInterface();
    MGL::PopupMenuControl* popup = nullptr;
    for (MGL::PopupMenuControl* menu :
         {ui.GetPopupMenuControl(), static_cast<MGL::PopupMenuControl*>(&ui.GetParameterMenu()),
          static_cast<MGL::PopupMenuControl*>(&ui.GetModulatorMenu())})
        if (menu != nullptr && menu->IsOpen()) popup = menu;
    if (popup == nullptr) return std::nullopt;
    MGL::DETAIL::ListControlBase* level = popup->GetLevel(0);
    if (level == nullptr) return std::nullopt;
    const std::int32_t count = popup->GetEntryCount({});
    for (std::int32_t row = 0; row < count; ++row) {
        MGL::DETAIL::MenuEntry* entry = popup->GetEntry({row});
        if (entry == nullptr || entry->text != text) continue;
        GP::Rect r = level->GetCellRect(row, 0);
        GP::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        level->MGL::Control::PointToScreen(p);
        return p;
    }
    return std::nullopt;
}

// Answers the next question box with a click on one of its buttons, as the user answers it. The box runs its own
// loop inside the editor's, so the test cannot click it between two steps: a thread waits (with a bound) for the
// box's window, its title matching the pattern, to be mapped and to have had time to paint, then hands over to the
// editor's loop, which screens the box, finds the button on the screen and has xdotool click it.
class QuestionAnswerer : public UIA::AsyncEventTarget {
public:
    static constexpr std::int32_t kYesButton = 6; // the box's Yes switch

    // The title pattern is a regular expression without quotes.
    QuestionAnswerer(std::string title_, std::int32_t button_, std::string screenName_)
        : title(std::move(title_))
        , button(button_)
        , screenName(std::move(screenName_))
        , watcher([this] { Watch(); }) {}
    ~QuestionAnswerer() override {
        Unregister();
        Finish();
    }
    // Waits for the watcher and the click; true when the button was clicked.
    bool Finish() {
        if (watcher.joinable()) watcher.join();
        if (clicker > 0) {
            int status = 0;
            (void)waitpid(clicker, &status, 0);
            clicker = 0;
            clicked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        return clicked;
    }
    [[nodiscard]] bool WasShown() const { return shown.load(); }

    // The editor's loop, once the box is up.
    bool ProcessEvent(std::uint32_t, void*) override {
        UIA::WindowSystem* ws = UIA::PeekWindowSystem();
        if (ws == nullptr || clicker > 0) return true;
        // The point lies in the window of the box's form, a child of the box's own.
        auto* window = dynamic_cast<UIA::WindowImpl*>(ws->FindClientAt(centre));
        PM::GUI::InfoDialog* box = nullptr;
        for (UIA::WindowBase* w = window != nullptr ? window->GetOwner() : nullptr; w != nullptr && box == nullptr;
             w = w->GetParent())
            box = dynamic_cast<PM::GUI::InfoDialog*>(w);
        MGL::Form* form = box != nullptr ? box->GetShownForm() : nullptr;
        MGL::Control* answer = form != nullptr ? form->GetControl(button) : nullptr;
        if (answer == nullptr || !answer->IsVisible()) return true;
        Screenshot(screenName);
        const GP::Point at = CentreOnScreen(*answer);
        std::vector<std::string> all{"xdotool"};
        const auto move = MoveTo(at);
        all.insert(all.end(), move.begin(), move.end());
        all.insert(all.end(), {"click", "1"});
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&clicker, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) clicker = 0;
        return true;
    }

private:
    // xdotool waits for a viewable window whose title matches and tells where it lies; the thread itself keeps
    // clear of Xlib, which the editor's loop uses meanwhile.
    void Watch() {
        const std::string command = "timeout 10 xdotool search --sync --onlyvisible --name '" + title +
                                    "' getwindowgeometry --shell 2>/dev/null";
        FILE* out = popen(command.c_str(), "r");
        if (out == nullptr) return;
        std::map<std::string, int> geometry;
        char line[128];
        while (std::fgets(line, sizeof line, out) != nullptr) {
            const std::string text(line);
            if (const auto equals = text.find('='); equals != std::string::npos)
                geometry[text.substr(0, equals)] = std::atoi(text.c_str() + equals + 1);
        }
        (void)pclose(out);
        for (const char* key : {"X", "Y", "WIDTH", "HEIGHT"})
            if (!geometry.contains(key)) return;
        centre = {geometry["X"] + geometry["WIDTH"] / 2, geometry["Y"] + geometry["HEIGHT"] / 2};
        shown = true;
        // Time for the box to paint before it is screened; its loop pumps meanwhile.
        std::this_thread::sleep_for(400ms);
        (void)Post(1);
    }

    std::string title;
    std::int32_t button;
    std::string screenName;
    GP::Point centre{};
    std::atomic<bool> shown{false};
    pid_t clicker = 0;
    bool clicked = false;
    std::thread watcher;
};

struct Rendered {
    std::vector<float> left;
    bool ok = false;
};

// `tolvar render --sound` of a sound over an input.
Rendered Render(const fs::path& sound, const fs::path& in, const fs::path& out) {
    const std::string command = std::string(TOLVAR_COMMAND) + " render --sound '" + sound.string() + "' '" +
                                in.string() + "' '" + out.string() + "' >/dev/null 2>&1";
    Rendered r;
    if (std::system(command.c_str()) != 0) return r;
    AudioData data;
    std::string error;
    r.ok = ReadAudioFile(out.string(), data, error) && !data.channels.empty();
    if (r.ok) r.left = data.channels[0];
    return r;
}

double RmsDb(const std::vector<float>& a) {
    double sum = 0.0;
    for (float v : a)
        sum += double(v) * v;
    return 10.0 * std::log10(sum / std::max<std::size_t>(a.size(), 1) + 1e-30);
}

class Libraries : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(StartLibraries());
        RegisterCommandFileTypes();
    }
    void TearDown() override { StopLibraries(); }
};
const auto* const kLibraries = ::testing::AddGlobalTestEnvironment(new Libraries);

TEST(EditorWalk, ANewUserBuildsASoundWithMouseAndKeysAndFindsItAgain) {
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    const TEST::PrivateXvfb& xvfb = TEST::PrivateXvfb::Get();
    if (!xvfb.ok()) GTEST_SKIP() << xvfb.reason;
    const fs::path folder = fs::temp_directory_path() / ("tolvar-walk-" + std::to_string(getpid()));
    fs::create_directories(folder);

    Instance instance;
    instance.Start();
    DB::Rack& rack = instance.GetRack();
    auto hosted = std::make_unique<TEST::HostedEditor>(instance.GetDatabase());
    ASSERT_TRUE(hosted->IsOpen());
    ASSERT_NE(hosted->GetRack(), nullptr);
    TAV::GUI::Rack& rackView = *hosted->GetRack();
    Pump(instance, 500ms);
    TAV::GUI::TolvarEditor& editor = hosted->GetEditor();
    TAV::GUI::TolvarFormManagerTV& manager = editor.GetEditorFormManager();
    Screenshot("0-opened");

    // The editor opens on the sound library; the component box is the next tab.
    MGL::Form* leftMenu = manager.GetLeftFrameMenu();
    ASSERT_NE(leftMenu, nullptr);
    MGL::Control* componentsTab = leftMenu->GetControl(TAV::GUI::LeftFrameMenu::kComponentBoxTab);
    ASSERT_NE(componentsTab, nullptr);
    ASSERT_TRUE(Click(instance, CentreOnScreen(*componentsTab)));
    Pump(instance, 200ms);
    ASSERT_TRUE(manager.IsComponentBoxShown());

    // The amplifier, dragged by its icon from the component box into the rack, onto the top of the first frame after
    // the tape deck that a new rack shows (the metronome), where the user's chain begins.
    MGL::Form* box = manager.GetComponentBox();
    ASSERT_NE(box, nullptr);
    MGL::Control* icon = box->GetControl(kLead800 + kIconIdOffset);
    ASSERT_NE(icon, nullptr) << "the amplifiers' page shows no Lead 800";
    TAV::GUI::RackFrameControl* metronomeFrame = rackView.FindFrame(rack.GetMetronome());
    ASSERT_NE(metronomeFrame, nullptr);
    const GP::Rect mb = metronomeFrame->GetBounds();
    ASSERT_TRUE(Drag(instance, CentreOnScreen(*icon), OnScreen(*metronomeFrame, {mb.left + 200, mb.top + 3})));
    Screenshot("1-amplifier");
    std::vector<COMP::Component*> user = UserComponents(rack);
    ASSERT_EQ(user.size(), 2u) << "the amplifier and its cabinet";
    COMP::Component* amp = user[0];
    COMP::Component* cabinet = user[1];
    const int cabinetType = cabinet->GetTypeId();
    ASSERT_EQ(amp->GetTypeId(), kLead800);
    const fs::path before = folder / "before.vsd";
    std::string error;
    ASSERT_TRUE(SaveSound(instance.GetInstrument(), before.string(), error)) << error;

    // Its pre-amp volume turned up with a drag.
    COMP::ParameterBase* gain = Parameter(*amp, u"Pre-Amp Volume");
    ASSERT_NE(gain, nullptr);
    const float gainBefore = gain->GetNormalized();
    MGL::Control* gainKnob = ControlOf(*amp, gain);
    ASSERT_NE(gainKnob, nullptr);
    ASSERT_TRUE(Turn(instance, *gainKnob, gainBefore, 0.9f));
    const float gainTurned = gain->GetNormalized();
    EXPECT_GT(gainTurned, gainBefore + 0.2f);
    const fs::path turned = folder / "turned.vsd";
    ASSERT_TRUE(SaveSound(instance.GetInstrument(), turned.string(), error)) << error;
    Screenshot("2-knob");

    // The cabinet dragged by its frame above the amplifier.
    const auto cabinetSpot = BareSpotOf(*cabinet);
    ASSERT_TRUE(cabinetSpot.has_value());
    TAV::GUI::RackFrameControl* ampFrame = rackView.FindFrame(amp);
    ASSERT_NE(ampFrame, nullptr);
    const GP::Rect ab = ampFrame->GetBounds();
    ASSERT_TRUE(Drag(instance, *cabinetSpot, OnScreen(*ampFrame, {ab.left + 250, ab.top + 6})));
    user = UserComponents(rack);
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(user[0], cabinet);
    EXPECT_EQ(user[1], amp);
    Screenshot("3-reordered");

    // Copy and paste the amplifier with the keys, then delete the copy.
    auto ampSpot = BareSpotOf(*amp);
    ASSERT_TRUE(ampSpot.has_value());
    ASSERT_TRUE(Click(instance, *ampSpot));
    EXPECT_TRUE(rack.IsSelected(*amp));
    ASSERT_TRUE(Key(instance, "ctrl+c"));
    ASSERT_TRUE(Key(instance, "ctrl+v"));
    EXPECT_EQ(rack.CountComponentsOfType(kLead800), 2);
    Screenshot("4-pasted");
    COMP::Component* copy = nullptr;
    for (COMP::Component* c : UserComponents(rack))
        if (c->GetTypeId() == kLead800 && c != amp) copy = c;
    ASSERT_NE(copy, nullptr);
    Pump(instance, 200ms);
    const auto copySpot = BareSpotOf(*copy);
    ASSERT_TRUE(copySpot.has_value());
    ASSERT_TRUE(Click(instance, *copySpot));
    ASSERT_TRUE(Key(instance, "Delete"));
    EXPECT_EQ(rack.CountComponentsOfType(kLead800), 1);
    EXPECT_TRUE(rack.ContainsComponent(*amp));

    // Undo brings the copy back and redo takes it away again, both from the amplifier's menu (the rack's keys are
    // Delete, Backspace and Ctrl with C, V and X).
    auto chooseFromMenu = [&](COMP::Component& c, std::u16string_view entry) {
        const auto spot = BareSpotOf(c);
        if (!spot || !Click(instance, *spot, 3)) return false;
        const auto row = MenuRow(editor, entry);
        Screenshot("5-menu");
        return row.has_value() && Click(instance, *row);
    };
    ASSERT_TRUE(chooseFromMenu(*amp, u"Undo"));
    EXPECT_EQ(rack.CountComponentsOfType(kLead800), 2);
    ASSERT_TRUE(chooseFromMenu(*amp, u"Redo"));
    EXPECT_EQ(rack.CountComponentsOfType(kLead800), 1);
    Screenshot("5-undone-redone");

    // An LFO from the modifiers' page of the box, dropped in front of the cabinet; its handle dragged onto the
    // amplifier's bass knob.
    auto* boxForm = dynamic_cast<TAV::GUI::ComponentBoxForm*>(manager.GetComponentBoxForm());
    ASSERT_NE(boxForm, nullptr);
    auto* tabs = dynamic_cast<MGL::SubFormControl*>(boxForm->GetControl(TAV::GUI::ComponentBoxForm::kTabsId));
    ASSERT_TRUE(tabs != nullptr && tabs->GetEmbeddedForm() != nullptr);
    MGL::Control* modifiersTab = tabs->GetEmbeddedForm()->GetControl(TAV::GUI::ComponentBoxReiter::kLastTab);
    ASSERT_NE(modifiersTab, nullptr);
    ASSERT_TRUE(Click(instance, CentreOnScreen(*modifiersTab)));
    MGL::Control* lfoIcon = manager.GetComponentBox()->GetControl(kLfo + kIconIdOffset);
    ASSERT_TRUE(lfoIcon != nullptr && lfoIcon->IsVisible()) << "the modifiers' page shows no LFO";
    TAV::GUI::RackFrameControl* cabinetFrame = rackView.FindFrame(cabinet);
    ASSERT_NE(cabinetFrame, nullptr);
    const GP::Rect cb = cabinetFrame->GetBounds();
    ASSERT_TRUE(Drag(instance, CentreOnScreen(*lfoIcon), OnScreen(*cabinetFrame, {cb.left + 250, cb.top + 3})));
    COMP::Component* lfo = rack.GetComponentOfType(kLfo);
    ASSERT_NE(lfo, nullptr);
    Pump(instance, 200ms);
    Screenshot("6-lfo");
    TAV::GUI::DragDropConnectionSwitch* handle = nullptr;
    for (MGL::Control* c : lfo->GetCurrentView()->GetControls())
        if (auto* h = dynamic_cast<TAV::GUI::DragDropConnectionSwitch*>(c)) handle = h;
    ASSERT_NE(handle, nullptr);
    COMP::ParameterBase* bass = Parameter(*amp, u"Bass");
    ASSERT_NE(bass, nullptr);
    MGL::Control* bassKnob = ControlOf(*amp, bass);
    ASSERT_NE(bassKnob, nullptr);
    ASSERT_TRUE(WheelIntoView(instance, rackView, *bassKnob));
    ASSERT_TRUE(WheelIntoView(instance, rackView, *handle)) << "the handle and the knob do not fit in one view";
    ASSERT_TRUE(Drag(instance, CentreOnScreen(*handle), CentreOnScreen(*bassKnob)));
    ASSERT_FALSE(lfo->GetAudio()->GetModulators().empty());
    COMP::Modulator& lfoOutput = *lfo->GetAudio()->GetModulators().front();
    DB::ModulationDatabase& modulation = instance.GetDatabase().GetRealTimeControlDB()->GetModulation();
    const float lfoAmount = modulation.GetAmount(lfoOutput, *bass);
    EXPECT_NE(lfoAmount, 0.0f);
    // The handle's menu names the target.
    ASSERT_TRUE(Click(instance, CentreOnScreen(*handle), 3));
    Screenshot("7-targets");
    EXPECT_TRUE(MenuRow(editor, u"Lead 800: Bass").has_value());
    ASSERT_TRUE(Key(instance, "Escape"));

    // Learn: the treble knob's menu, then a controller played into the instance's MIDI input.
    COMP::ParameterBase* treble = Parameter(*amp, u"Treble");
    ASSERT_NE(treble, nullptr);
    MGL::Control* trebleKnob = ControlOf(*amp, treble);
    ASSERT_NE(trebleKnob, nullptr);
    ASSERT_TRUE(Click(instance, CentreOnScreen(*trebleKnob), 3));
    const auto learn = MenuRow(editor, u"Learn");
    Screenshot("8-learn-menu");
    ASSERT_TRUE(learn.has_value()) << "the knob's menu has no Learn";
    ASSERT_TRUE(Click(instance, *learn));
    DB::AELayer& layer = instance.GetDatabase().GetRealTimeControlDB()->GetLayer();
    EXPECT_TRUE(layer.IsLearning());
    instance.SendController(kLearnedController, 30);
    Pump(instance, 300ms);
    EXPECT_EQ(layer.CountAssignments(*treble), 1);

    // Closed and saved, as `tolvar edit` does when its window closes.
    hosted.reset();
    const fs::path saved = folder / "saved.vsd";
    ASSERT_TRUE(SaveSound(instance.GetInstrument(), saved.string(), error)) << error;
    instance.Stop();

    // Opened again: every step is there, in the document and on the screen.
    {
        Instance again;
        ASSERT_TRUE(LoadSound(again.GetInstrument(), saved.string(), error)) << error;
        again.Start();
        DB::Rack& reopened = again.GetRack();
        const std::vector<COMP::Component*> order = UserComponents(reopened);
        std::vector<int> types;
        for (const COMP::Component* c : order)
            types.push_back(c->GetTypeId());
        ASSERT_EQ(types, (std::vector<int>{kLfo, cabinetType, kLead800})) << "the LFO, the cabinet, the amplifier";
        COMP::Component& ampAgain = *order[2];
        EXPECT_NEAR(Parameter(ampAgain, u"Pre-Amp Volume")->GetNormalized(), gainTurned, 1e-4f);
        COMP::ParameterBase* bassAgain = Parameter(ampAgain, u"Bass");
        COMP::ParameterBase* trebleAgain = Parameter(ampAgain, u"Treble");
        DB::RealTimeControlDB& control = *again.GetDatabase().GetRealTimeControlDB();
        EXPECT_NEAR(control.GetModulation().GetAmount(*order[0]->GetAudio()->GetModulators().front(), *bassAgain),
                    lfoAmount, 1e-4f);
        ASSERT_EQ(control.GetLayer().CountAssignments(*trebleAgain), 1);
        // The learned controller still turns the knob.
        again.SendController(kLearnedController, 127);
        EXPECT_TRUE([&] {
            for (int i = 0; i < 100 && trebleAgain->GetNormalized() < 0.99f; ++i)
                std::this_thread::sleep_for(10ms);
            return trebleAgain->GetNormalized() >= 0.99f;
        }()) << "treble "
             << trebleAgain->GetNormalized();
        TEST::HostedEditor view(again.GetDatabase());
        ASSERT_TRUE(view.IsOpen() && view.GetRack() != nullptr);
        Pump(again, 500ms);
        for (COMP::Component* c : order)
            EXPECT_NE(view.GetRack()->FindFrame(c), nullptr);
        Screenshot("9-opened-again");
    }

    // The turned knob is heard: the sounds from before and after the turn rendered over the guitar phrase.
    const fs::path phrase = folder / "phrase.wav";
    ASSERT_EQ(std::system((std::string(TOLVAR_COMMAND) + " phrase '" + phrase.string() + "' >/dev/null").c_str()), 0);
    const Rendered a = Render(before, phrase, folder / "before.wav");
    const Rendered b = Render(turned, phrase, folder / "turned.wav");
    ASSERT_TRUE(a.ok && b.ok);
    ASSERT_EQ(a.left.size(), b.left.size());
    std::vector<float> difference(a.left.size());
    for (std::size_t i = 0; i < difference.size(); ++i)
        difference[i] = b.left[i] - a.left[i];
    const double change = RmsDb(difference) - RmsDb(a.left);
    // A difference 20 dB under the signal is still plainly heard; a knob that did nothing leaves none.
    EXPECT_GT(change, -20.0);
    std::printf("pre-amp volume %.2f -> %.2f: %.1f dB rms before, %.1f dB after, the difference %.1f dB against "
                "the signal\n",
                gainBefore, gainTurned, RmsDb(a.left), RmsDb(b.left), change);

    fs::remove_all(folder);
}

// The sound library's own walk, with the user's library in the test's folders: the rack saved as a sound with three
// levels of tags through the save panel, found again by typing part of its name and by clicking its tags level by
// level, another sound loaded and this one again (each load undone with Ctrl+Z), rated with a click on its stars
// and renamed from its menu (neither of which is an undo step), moved below another sound of its root tag by
// dragging its row, and deleted from disk through its menu after the question; the move and the deletion are each
// taken back with Ctrl+Z. Screens of the steps are written to the build folder (walk-library-*.ppm).
TEST(EditorWalk, ANewUserSavesASoundWithTagsFindsLoadsRatesRenamesReordersAndDeletesIt) {
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    const TEST::PrivateXvfb& xvfb = TEST::PrivateXvfb::Get();
    if (!xvfb.ok()) GTEST_SKIP() << xvfb.reason;
    MV::DB::InitSoundDatabaseForApp();
    TAV::GUI::RegisterBrowserControllerFactory();
    GP::FilePath soundsFolder;
    ASSERT_TRUE(MV::DB::GetSoundsFolder(soundsFolder));
    ASSERT_TRUE(GP::CreateDirectoryTree(soundsFolder));
    struct CloseLibrary {
        ~CloseLibrary() { MV::DB::ExitSoundDatabaseForApp(); }
    } closeLibrary;

    Instance instance;
    ASSERT_TRUE(instance.GetInstrument().HasBrowserController());
    TAV::GUI::TV4BrowserController& browser = instance.GetInstrument().GetBrowserController();
    // Crunch shares the root tag with the sound the walk saves, so that there is an order under it to change.
    MV::DB::TagPath style;
    style.SetRoot(MV::DB::kRackPresetRoot);
    style.SetFirstLevel(u"Style");
    MV::DB::TagPath blues = style;
    blues.SetSecondLevel(u"Blues");
    MV::DB::TagPath lead = style;
    lead.SetSecondLevel(u"Rock");
    lead.SetThirdLevel(u"Lead");
    browser.AddTag(blues, false);
    browser.AddTag(lead, false);
    const MV::DB::Item crunch = browser.SavePreset(u"Crunch", u"Bob", u"", 3, u"", std::vector{blues});
    const MV::DB::Item clean = browser.SavePreset(u"Clean Chorus", u"Ann", u"", 0, u"");
    ASSERT_TRUE(crunch.IsValid() && clean.IsValid());
    instance.Start();
    auto hosted = std::make_unique<TEST::HostedEditor>(instance.GetDatabase());
    ASSERT_TRUE(hosted->IsOpen());
    TAV::GUI::TolvarEditor& editor = hosted->GetEditor();
    editor.AttachBrowser(browser);
    Pump(instance, 500ms);
    TAV::GUI::TolvarFormManagerTV& manager = editor.GetEditorFormManager();
    auto* page = dynamic_cast<TAV::GUI::TV4BrowserForm*>(manager.GetBrowserForm());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(manager.IsPresetManagerShown());
    TAV::GUI::TV4BrowserResultsPanel& results = *page->GetResultsPanel();
    TAV::GUI::TV4CustomListControl& list = *page->GetResultList();
    TAV::GUI::TV4BrowserTagSubForm& tags = *page->GetTagSubForm();
    const auto control = [](MGL::SubFormControl& panel, std::int32_t id) {
        return panel.GetEmbeddedForm()->GetControl(id);
    };
    // A row of the result list or of a tag list, on the screen.
    const auto rowPoint = [](MGL::DETAIL::ListControlBase& l, std::int32_t row, std::int32_t column, int dx = 6) {
        const GP::Rect cell = l.GetCellRect(row, column);
        const GP::Rect b = l.GetBounds();
        return OnScreen(l, {b.left + cell.left + dx, b.top + (cell.top + cell.bottom) / 2});
    };
    const auto tagRow = [&](int level, std::u16string_view name) -> std::optional<GP::Point> {
        TAV::GUI::TV4TagListControl* l = tags.GetList(level)->GetTagList();
        for (std::int32_t row = 0; row < l->GetRowCount(); ++row)
            if (l->GetCellText(row, 0) == name) return rowPoint(*l, row, 0);
        return std::nullopt;
    };
    const auto names = [&] {
        std::vector<std::u16string> out;
        for (const auto& row : list.GetRows())
            out.push_back(row.name);
        return out;
    };
    const auto sorted = [](std::vector<std::u16string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    Screenshot("library-0-opened");

    // Save As: the save panel in the results' place, the tag lists choosing the new sound's tags.
    ASSERT_TRUE(Click(instance, CentreOnScreen(*control(results, TAV::GUI::TV4BrowserResultsPanel::kSaveAsButton))));
    ASSERT_TRUE(page->IsSavePanelShown());
    TAV::GUI::TV4BrowserSaveDialogForm& save = *page->GetSavePanel();
    EXPECT_EQ(manager.GetFocusedControl(), control(save, TAV::GUI::TV4BrowserSaveDialogForm::kNameField))
        << "the name is the keyboard's";
    ASSERT_TRUE(Key(instance, "ctrl+a"));
    ASSERT_TRUE(Xdo(instance, {"type", "--delay", "30", "Night Drive"}));
    EXPECT_EQ(save.GetName(), u"Night Drive") << "the name typed replaces the proposal";
    ASSERT_TRUE(Click(instance, CentreOnScreen(*control(save, TAV::GUI::TV4BrowserSaveDialogForm::kAuthorField))));
    ASSERT_TRUE(Xdo(instance, {"type", "--delay", "30", "Ann"}));
    ASSERT_TRUE(Click(instance, CentreOnScreen(*control(save, TAV::GUI::TV4BrowserSaveDialogForm::kNotesField))));
    ASSERT_TRUE(Xdo(instance, {"type", "--delay", "30", "Bridge pickup, a touch of spring."}));
    // Three stars: a click on the third.
    MGL::Control& stars = *control(save, TAV::GUI::TV4BrowserSaveDialogForm::kRating);
    ASSERT_TRUE(Click(instance, OnScreen(stars, {stars.GetBounds().left + 42, stars.GetBounds().top + 10})));
    EXPECT_EQ(save.GetRating(), 3);
    for (auto [level, name] : {std::pair{0, u"Style"}, std::pair{1, u"Rock"}, std::pair{2, u"Lead"}}) {
        const auto at = tagRow(level, name);
        ASSERT_TRUE(at.has_value()) << "level " << level;
        ASSERT_TRUE(Click(instance, *at));
    }
    Screenshot("library-1-save-panel");
    ASSERT_TRUE(Click(instance, CentreOnScreen(*control(save, TAV::GUI::TV4BrowserSaveDialogForm::kSaveButton))));
    Pump(instance, 300ms);
    EXPECT_FALSE(page->IsSavePanelShown());
    const MV::DB::Item night = browser.GetLibrary().FindRackPreset(u"Night Drive");
    ASSERT_TRUE(night.IsValid()) << "the sound is saved";
    std::u16string text;
    EXPECT_TRUE(browser.GetItemAuthor(night, text) && text == u"Ann");
    EXPECT_TRUE(browser.GetItemComment(night, text) && text == u"Bridge pickup, a touch of spring.");
    EXPECT_EQ(browser.GetItemRating(night), 3);
    const std::vector<std::u16string> tagged = browser.GetItemValues(night);
    EXPECT_NE(std::find(tagged.begin(), tagged.end(), lead.ToText()), tagged.end()) << "tagged on all three levels";
    Screenshot("library-2-saved");

    // Found by typing part of its name.
    TAV::GUI::TV4BrowserTaggingPanel& tagging = *page->GetTaggingPanel();
    tags.ClearRootSelection(true);
    Pump(instance, 100ms);
    ASSERT_TRUE(Click(instance, CentreOnScreen(*control(tagging, TAV::GUI::TV4BrowserTaggingPanel::kSearchField))));
    ASSERT_TRUE(Xdo(instance, {"type", "--delay", "60", "nig"}));
    Pump(instance, 200ms);
    EXPECT_EQ(names(), std::vector<std::u16string>{u"Night Drive"});
    Screenshot("library-3-typed");
    ASSERT_TRUE(Click(instance, CentreOnScreen(*control(tagging, TAV::GUI::TV4BrowserTaggingPanel::kClearButton))));
    Pump(instance, 200ms);
    EXPECT_EQ(names().size(), 3u);

    // Found by its tags, level by level.
    int step = 4;
    const std::vector<std::u16string> underStyle{u"Crunch", u"Night Drive"}, underRock{u"Night Drive"};
    for (auto [level, name, found] : {std::tuple{0, u"Style", &underStyle}, std::tuple{1, u"Rock", &underRock},
                                      std::tuple{2, u"Lead", &underRock}}) {
        const auto at = tagRow(level, name);
        ASSERT_TRUE(at.has_value()) << "level " << level;
        ASSERT_TRUE(Click(instance, *at));
        Pump(instance, 150ms);
        EXPECT_EQ(sorted(names()), *found) << "level " << level;
        Screenshot("library-" + std::to_string(step++) + "-tag-level-" + std::to_string(level + 1));
    }
    tags.ClearRootSelection(true);
    Pump(instance, 150ms);

    // Another sound loaded with a double click, then this one again; Ctrl+Z takes each load back.
    const auto doubleClick = [&](MV::DB::Item item) {
        const std::int32_t row = list.FindRowOfItem(item);
        if (row < 0) return false;
        auto a = MoveTo(rowPoint(list, row, TAV::GUI::TV4CustomListControl::kNameColumn));
        a.insert(a.end(), {"click", "--repeat", "2", "--delay", "80", "1"});
        return Xdo(instance, a);
    };
    ASSERT_TRUE(doubleClick(crunch));
    EXPECT_EQ(browser.GetCurrentItem(), crunch);
    ASSERT_TRUE(doubleClick(night));
    EXPECT_EQ(browser.GetCurrentItem(), night);
    Screenshot("library-7-loaded-again");
    ASSERT_TRUE(Key(instance, "ctrl+z"));
    Pump(instance, 200ms);
    EXPECT_EQ(browser.GetCurrentItem(), crunch) << "the second load is undone";
    Screenshot("library-8-load-undone");
    ASSERT_TRUE(Key(instance, "ctrl+y"));
    Pump(instance, 200ms);
    EXPECT_EQ(browser.GetCurrentItem(), night);

    // Rated with a click on its fourth star. The rating and the rename below are kept at once and are no undo steps.
    PM::UndoBuffer& undo = *browser.GetUndoBuffer();
    const int steps = undo.UndoStepCount();
    const std::int32_t nightRow = list.FindRowOfItem(night);
    ASSERT_GE(nightRow, 0);
    ASSERT_TRUE(
        Click(instance, rowPoint(list, nightRow, TAV::GUI::TV4CustomListControl::kRatingColumn, 4 + 3 * 12 + 3)));
    Pump(instance, 150ms);
    EXPECT_EQ(browser.GetItemRating(night), 4);
    EXPECT_EQ(undo.UndoStepCount(), steps) << "the rating left an undo step";
    // Its details in the info panel.
    ASSERT_TRUE(
        Click(instance, rowPoint(list, list.FindRowOfItem(night), TAV::GUI::TV4CustomListControl::kNameColumn)));
    ASSERT_TRUE(Click(instance, CentreOnScreen(*control(results, TAV::GUI::TV4BrowserResultsPanel::kInfoButton))));
    Pump(instance, 150ms);
    EXPECT_TRUE(page->IsPresetInfoShown());
    EXPECT_EQ(page->GetPresetInfoPanel()->GetName(), u"Night Drive");
    Screenshot("library-9-rated-info");
    ASSERT_TRUE(Click(instance, CentreOnScreen(*control(results, TAV::GUI::TV4BrowserResultsPanel::kInfoButton))));

    // Renamed from its menu.
    ASSERT_TRUE(
        Click(instance, rowPoint(list, list.FindRowOfItem(night), TAV::GUI::TV4CustomListControl::kNameColumn), 3));
    Pump(instance, 150ms);
    const auto rename = MenuRow(editor, u"Rename Preset");
    ASSERT_TRUE(rename.has_value()) << "the row's menu offers the rename";
    ASSERT_TRUE(Click(instance, *rename));
    ASSERT_TRUE(Key(instance, "ctrl+a"));
    ASSERT_TRUE(Xdo(instance, {"type", "--delay", "30", "Night Ride"}));
    ASSERT_TRUE(Key(instance, "Return"));
    Pump(instance, 300ms);
    EXPECT_TRUE(browser.GetLibrary().FindRackPreset(u"Night Ride").IsValid()) << "renamed";
    EXPECT_FALSE(browser.GetLibrary().FindRackPreset(u"Night Drive").IsValid());
    EXPECT_EQ(undo.UndoStepCount(), steps) << "the rename left an undo step";
    Screenshot("library-10-renamed");
    const MV::DB::Item ride = browser.GetLibrary().FindRackPreset(u"Night Ride");
    ASSERT_TRUE(ride.IsValid());

    // Reordered under its root tag: the first row dragged below the second. The order is kept under the tag, and
    // Ctrl+Z brings the one from before back.
    const std::u16string styleText = style.ToText();
    const auto storedOrder = [&] {
        const PM::MGR::TV4BrowserQueryResults order = browser.GetLibrary().ReadPresetOrder(styleText);
        std::vector<std::u16string> out;
        for (const auto& entry : order.Entries())
            if (std::u16string name; browser.GetItemName(entry.item, name)) out.push_back(name);
        return out;
    };
    const auto styleRow = tagRow(0, u"Style");
    ASSERT_TRUE(styleRow.has_value());
    ASSERT_TRUE(Click(instance, *styleRow));
    const std::vector<std::u16string> underStyleNow{u"Crunch", u"Night Ride"};
    ASSERT_TRUE(PumpUntil(instance, [&] { return sorted(names()) == underStyleNow; }));
    const std::vector<std::u16string> before = names(), storedBefore = storedOrder();
    const std::vector<std::u16string> moved{before[1], before[0]};
    ASSERT_TRUE(Drag(instance, rowPoint(list, 0, TAV::GUI::TV4CustomListControl::kNameColumn, 20),
                     rowPoint(list, 1, TAV::GUI::TV4CustomListControl::kNameColumn, 20), 8));
    EXPECT_TRUE(PumpUntil(instance, [&] { return names() == moved; })) << "the row is dropped below the other";
    EXPECT_EQ(storedOrder(), moved) << "the order is kept under the tag";
    EXPECT_EQ(undo.UndoStepCount(), steps + 1);
    EXPECT_EQ(undo.UndoName(), u"Set Preset Order");
    Screenshot("library-11-reordered");
    ASSERT_TRUE(Key(instance, "ctrl+z"));
    EXPECT_TRUE(PumpUntil(instance, [&] { return names() == before; })) << "the move is undone";
    EXPECT_EQ(storedOrder(), storedBefore) << "the order kept under the tag is the one from before";
    EXPECT_EQ(undo.UndoStepCount(), steps);
    Screenshot("library-12-reorder-undone");

    // Deleted from disk through its menu, the question answered Yes with a click; Ctrl+Z brings the file, the sound
    // and its place under the tag back.
    const std::optional<std::u16string> rideFile = browser.GetLibrary().GetOwnPresetFilePath(ride);
    ASSERT_TRUE(rideFile.has_value());
    const fs::path ridePath = GP::WStringToUtf8(*rideFile);
    ASSERT_TRUE(fs::exists(ridePath));
    ASSERT_TRUE(
        Click(instance, rowPoint(list, list.FindRowOfItem(ride), TAV::GUI::TV4CustomListControl::kNameColumn), 3));
    std::optional<GP::Point> removeFromDisk;
    (void)PumpUntil(instance, [&] { return (removeFromDisk = MenuRow(editor, u"Remove from disk")).has_value(); });
    Screenshot("library-13-menu");
    ASSERT_TRUE(removeFromDisk.has_value()) << "the row's menu offers the deletion";
    {
        QuestionAnswerer answerer("^This will delete the selected preset.* from your hard-disk$",
                                  QuestionAnswerer::kYesButton, "library-14-question");
        ASSERT_TRUE(Click(instance, *removeFromDisk));
        EXPECT_TRUE(answerer.WasShown()) << "no question before the deletion";
        EXPECT_TRUE(answerer.Finish()) << "the question's Yes was not clicked";
    }
    EXPECT_TRUE(PumpUntil(instance, [&] { return names() == std::vector<std::u16string>{u"Crunch"}; }))
        << "the row is gone";
    EXPECT_FALSE(fs::exists(ridePath)) << "the file is deleted";
    EXPECT_FALSE(browser.GetLibrary().FindRackPreset(u"Night Ride").IsValid()) << "the sound is gone from the library";
    EXPECT_EQ(undo.UndoStepCount(), steps + 1);
    EXPECT_EQ(undo.UndoName(), u"Delete Preset");
    Screenshot("library-15-deleted");
    ASSERT_TRUE(Key(instance, "ctrl+z"));
    EXPECT_TRUE(PumpUntil(instance, [&] { return names() == before; })) << "back in its place under the tag";
    EXPECT_TRUE(fs::exists(ridePath)) << "the file is back";
    const MV::DB::Item back = browser.GetLibrary().FindRackPreset(u"Night Ride");
    ASSERT_TRUE(back.IsValid()) << "the sound is back";
    EXPECT_EQ(browser.GetItemRating(back), 4);
    EXPECT_EQ(undo.UndoStepCount(), steps);
    Screenshot("library-16-delete-undone");

    hosted.reset();
    instance.Stop();
}

} // namespace
} // namespace MV::HOST
