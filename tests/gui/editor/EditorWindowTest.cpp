// The editor on a private display server: opened, closed and opened again while the audio thread renders, and two
// instances' editors open at once. Each open starts the editor's libraries and each close ends them, as an LV2
// host's UI instances do.

#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/text/Numbers.h"
#include "gp/xml/XmlDocument.h"
#include "gui/editor/app/EditorLibraries.h"
#include "gui/editor/window/TolvarEditor.h"
#include "host/catalogue/Catalogue.h"
#include "rack/databases/UIDatabase.h"
#include "tests/support/PrivateXvfb.h"
#include "uia/app/UiLoop.h"
#include "uia/events/Events.h"
#include "uia/platform/WindowSystem.h"
#include "uia/windows/WindowImpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
            // As large as the panels: the default height, and the width of the columns shown.
            EXPECT_EQ(window.editor->GetSize(true), window.editor->GetContentSize());
            EXPECT_EQ(window.editor->GetSize(true).height, TolvarFormManagerTV::kDefaultWindowHeight);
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
        m.SetWindowSize(m.GetWindowWidth(), m.GetWindowHeight() + 120);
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

} // namespace
} // namespace MV::TAV::GUI
