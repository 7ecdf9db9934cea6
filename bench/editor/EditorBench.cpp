// The editor on a private display server, over an instance with ten components of its users: the time it takes to
// open (libraries, panels, the rack's frames, to the first paint that shows all of it on the screen), the time a
// rack edit takes to show (one component moved, the frames built again and the rack painted and on the screen), and
// the share of one core an idle editor takes with its update timer, silent and while a signal plays.

#include "engine/audio/TolvarAudioClassTV.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/LoopPlayer.h"
#include "host/command/RackRecipe.h"
#include "rack/model/Rack.h"
#include "tests/support/HostedEditor.h"
#include "tests/support/PrivateXvfb.h"
#include "uia/app/Application.h"
#include "uia/app/UiLoop.h"
#include "uia/platform/WindowSystem.h"
#include "uia/windows/WindowImpl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>

namespace {

using namespace MV;
using Clock = std::chrono::steady_clock;
namespace DB = TAV::DB;
namespace COMP = TAV::COMP;

constexpr double kRate = 48000.0;
constexpr int kMostWaitMilliseconds = 5000;
// Ten components of the user's: the Lead 800 brings its cabinet.
const std::vector<std::string> kTenComponents = {"Noise Gate",  "Demon",     "Zaduzuzi",      "Lead 800", "Ensemble",
                                                 "Phaser Nine", "Delay Man", "Studio Reverb", "LFO"};

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The libraries stay up for the run, as a host keeps the module open; the editor's own come and go with it.
class Libraries {
public:
    Libraries()
        : started(HOST::StartLibraries()) {}
    ~Libraries() {
        if (started) HOST::StopLibraries();
    }
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;
    bool started;
};

// An instance with the ten components, not rendering: nothing but the editor moves.
struct Instance {
    Instance() {
        auto owned = std::make_unique<TAV::AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
        model = owned.get();
        instrument.SetRackModel(std::move(owned));
        if (!instrument.Initialize(nullptr, {1, 2})) return;
        instrument.SetSampleRate(kRate);
        std::string error;
        ready = HOST::ApplyRecipe(*model, {kTenComponents, {}}, error);
    }
    TAV::AUDIO::TolvarAudioClassTV instrument;
    TAV::AUDIO::DatabaseRackModel* model = nullptr;
    bool ready = false;
};

// The editor hosted over an instance, with what tells when it is on the screen.
class ShownEditor : public TEST::HostedEditor {
public:
    using HostedEditor::HostedEditor;

    [[nodiscard]] bool FormsDrawn() {
        TAV::GUI::TolvarFormManagerTV& manager = GetEditor().GetEditorFormManager();
        GP::Region pending;
        for (std::uint32_t i = 0; MGL::Form* form = manager.GetFormAt(i); ++i)
            if (form->IsShown() && form->GetUpdateRegion(pending) && !pending.IsEmpty()) return false;
        return true;
    }
    [[nodiscard]] int Paints() { return GetEditor().GetPlatformWindow()->GetPaintCount(); }
    // Pumps until a paint has put on the screen a back buffer into which every shown form was drawn: a paint counted
    // after `paintsBefore` (the count before the work to be shown began) and after the last moment a form still had
    // something to draw. A quiet editor paints nothing more once it is shown, so the paint may already have come.
    bool PumpUntilShown(int paintsBefore) {
        int since = paintsBefore;
        const auto end = Clock::now() + std::chrono::milliseconds(kMostWaitMilliseconds);
        while (Clock::now() < end) {
            if (!FormsDrawn())
                since = Paints();
            else if (Paints() > since)
                return true;
            UIA::PumpUI();
            UIA::GetWindowSystem()->Wait(1);
        }
        return false;
    }
};

// The display, the libraries, the instance and its editor opened and shown; what failed skips the row.
struct EditorOverTen {
    explicit EditorOverTen(benchmark::State& state) {
        const TEST::PrivateXvfb& xvfb = TEST::PrivateXvfb::Get();
        if (!xvfb.ok()) {
            state.SkipWithError(xvfb.reason.c_str());
            return;
        }
        if (!libraries.started || !instance.ready) {
            state.SkipWithError("the instance did not get ready");
            return;
        }
        open = std::make_unique<ShownEditor>(instance.model->GetDatabase());
        if (!open->IsOpen() || !open->PumpUntilShown(0)) {
            state.SkipWithError("the editor did not open");
            open.reset();
        }
    }
    [[nodiscard]] bool ready() const { return open != nullptr; }

    Libraries libraries;
    Instance instance;
    std::unique_ptr<ShownEditor> open;
};

void EditorOpen(benchmark::State& state) {
    EditorOverTen rig(state);
    if (!rig.ready()) return;
    rig.open.reset();
    double total = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto open = std::make_unique<ShownEditor>(rig.instance.model->GetDatabase());
        if (!open->IsOpen() || !open->PumpUntilShown(0)) {
            state.SkipWithError("the editor did not open");
            return;
        }
        total += Milliseconds(Clock::now() - start);
        state.PauseTiming();
        open.reset();
        UIA::PumpUI();
        state.ResumeTiming();
    }
    state.counters["ms to shown"] = total / static_cast<double>(state.iterations());
}

void RackEditShown(benchmark::State& state) {
    EditorOverTen rig(state);
    if (!rig.ready()) return;
    ShownEditor& open = *rig.open;
    TAV::GUI::Rack* view = open.GetRack();
    DB::Rack& rack = *rig.instance.model->GetDatabase().GetRack();
    std::vector<COMP::Component*> user;
    for (COMP::Component* c = rack.GetFirst(); c != nullptr; c = c->next)
        if (c->IsUserComponent()) user.push_back(c);
    if (view == nullptr || user.size() < 3) {
        state.SkipWithError("no rack to edit");
        return;
    }
    double total = 0.0;
    bool forth = true;
    int phase = 0;
    for (auto _ : state) {
        if (state.range(0) == 1) {
            // A user's edit comes at any moment of the update period: spread over it.
            state.PauseTiming();
            phase = (phase + 17) % UIA::Application::kDefaultTimerPeriod;
            for (const auto until = Clock::now() + std::chrono::milliseconds(phase); Clock::now() < until;) {
                UIA::PumpUI();
                UIA::GetWindowSystem()->Wait(1);
            }
            state.ResumeTiming();
        }
        // The second component moves to the head of the user's and back, as a drop moves it.
        const int paintsBefore = open.Paints();
        const auto start = Clock::now();
        if (forth)
            rack.MoveComponent(*user[1], user[0], false);
        else
            rack.MoveComponent(*user[1], user[2], false);
        forth = !forth;
        view->WaitAndRefresh();
        open.GetEditor().GetUserInterface().AfterEvent(UIA::Event::Drop, nullptr);
        // The next update tick paints: at once (the work alone), or when the editor's timer brings it.
        if (state.range(0) == 0) (void)open.GetEditor().GetEditorFormManager().Paint(true);
        if (!open.PumpUntilShown(paintsBefore)) {
            state.SkipWithError("the rack was not shown again");
            return;
        }
        total += Milliseconds(Clock::now() - start);
    }
    state.counters["ms to shown"] = total / static_cast<double>(state.iterations());
}

void IdleEditor(benchmark::State& state) {
    EditorOverTen rig(state);
    if (!rig.ready()) return;
    // With argument 1 a signal plays round through the rack, so that the meters move, as they do while a host plays.
    std::vector<float> tone(static_cast<std::size_t>(kRate));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.3f * std::sin(0.0575f * static_cast<float>(i));
    HOST::LoopPlayer player(rig.instance.instrument, {tone}, kRate);
    if (state.range(0) == 1) {
        rig.instance.instrument.Activate();
        player.Start();
    }
    // Settled first: the first ticks after opening still paint.
    for (const auto end = Clock::now() + std::chrono::milliseconds(500); Clock::now() < end;) {
        UIA::PumpUI();
        UIA::GetWindowSystem()->Wait(10);
    }
    double share = 0.0;
    for (auto _ : state) {
        // The loop of `tolvar edit` and of a host's idle calls: pump, then wait for the next event or 10 ms.
        const double cpu = ThreadCpuSeconds();
        const auto start = Clock::now();
        while (Clock::now() - start < std::chrono::seconds(1)) {
            UIA::PumpUI();
            UIA::GetWindowSystem()->Wait(10);
        }
        share += (ThreadCpuSeconds() - cpu) / std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["% of a core"] = 100.0 * share / static_cast<double>(state.iterations());
    if (state.range(0) == 1) {
        player.Stop();
        rig.instance.instrument.Deactivate();
    }
}

BENCHMARK(EditorOpen)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(RackEditShown)->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(IdleEditor)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
