// The sound library page of an open editor over a library of 10,000 rack presets in a real store, each under a
// three-level tag, in milliseconds until the result list is repainted on the screen:
// - one keystroke into the quick-search field, the list refilled. The keys alternate between a digit (a few thousand
//   sounds match) and Backspace (all of them again), so that every keystroke refills a long list;
// - one notch of the mouse wheel over the list of all 10,000, the list scrolled; the wheel turns one way until the
//   list's end, then back.

#include "bench/library/BenchInstance.h"
#include "browser/controller/InstrumentLink.h"
#include "browser/controller/TV4BrowserController.h"
#include "browser/tagbrowser/TV4BrowserForm.h"
#include "browser/tagbrowser/TV4BrowserQuickSearchTextEdit.h"
#include "browser/tagbrowser/TV4BrowserTaggingPanel.h"
#include "browser/tagbrowser/TV4CustomListControl.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/SoundFiles.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/store/SoundDatabase.h"
#include "presets/store/TagHierarchy.h"
#include "tests/support/HostedEditor.h"
#include "tests/support/PrivateXvfb.h"
#include "uia/app/UiLoop.h"
#include "uia/keys/KeyCodes.h"
#include "uia/platform/WindowSystem.h"
#include "uia/windows/WindowImpl.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

using namespace MV;
using Clock = std::chrono::steady_clock;

constexpr int kPresets = 10'000;
constexpr double kRate = 48000.0;
constexpr int kMostWaitMilliseconds = 5000;
const char16_t* const kWords[] = {u"Rock", u"Blues", u"Jazz",   u"Metal", u"Clean", u"Crunch", u"Lead", u"Rhythm",
                                  u"Dark", u"Funk",  u"Bright", u"Pop",   u"Warm",  u"Fuzz",   u"Air",  u"Edge"};

std::u16string Number(int n) {
    return GP::Utf8ToWString(std::to_string(n));
}

DB::TagPath Tag(const std::u16string& first, const std::u16string& second, const std::u16string& third) {
    DB::TagPath path;
    path.SetRoot(DB::kRackPresetRoot);
    path.SetLevels(path.GetRoot(), first, second, third);
    return path;
}

// The store in a folder of its own with the presets, the instance and its browser; all go at exit.
class Library {
public:
    Library() {
        char pattern[] = "/tmp/tolvar-quicksearch-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            failure = "no folder for the library";
            return;
        }
        folder = pattern;
        // The run's settings stay in its own folder.
        std::filesystem::create_directories(folder / "config");
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        if (!HOST::StartLibraries()) {
            failure = "the libraries did not start";
            return;
        }
        started = true;
        HOST::RegisterCommandFileTypes();
        TAV::GUI::RegisterBrowserControllerFactory();
        BENCH::OpenStore(folder);
        if (failure = BENCH::StartInstance(folder, kRate, *instrument, model, manager); !failure.empty()) return;
        for (int n = 0; n < kPresets; ++n) {
            const std::u16string name = std::u16string(kWords[n % std::size(kWords)]) + u" Sound " + Number(n);
            const DB::Item item = manager->GetOrCreateItem(PM::MGR::MakeTV4RackPresetUrl(name));
            item.SetValue(DB::AttributeRef(PM::MGR::ItemKey::ItemType), DB::AttributeValue(u"RP://"));
            item.SetValue(DB::AttributeRef(PM::MGR::ItemKey::Name), DB::AttributeValue(name));
            item.SetValue(DB::AttributeRef(PM::MGR::ItemKey::Author), DB::AttributeValue(u"Author " + Number(n % 300)));
            const DB::TagPath path =
                Tag(u"Group" + Number(n % 8), u"Kind" + Number(n / 8 % 5), u"Shade" + Number(n / 40 % 4));
            (void)DB::AddTagPath(path, true, false);
            manager->AssignTag(item, path, false, false, false, -1);
        }
        if (!DB::AttributeStore::Instance().Commit()) failure = "the library was not saved";
        if (manager->GetController() == nullptr)
            failure = "the browser was not made";
        else // the presets have no sound files: the first editor's upkeep would take them out
            manager->GetController()->SetSynchronised();
        ok = failure.empty();
    }
    // The instance and the manager go before the libraries they use.
    ~Library() {
        manager.reset();
        instrument.reset();
        if (started) {
            DB::ExitSoundDatabase();
            HOST::StopLibraries();
        }
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    std::filesystem::path folder;
    bool started = false;
    bool ok = false;
    std::string failure;
    std::unique_ptr<TAV::AUDIO::TolvarAudioClassTV> instrument = std::make_unique<TAV::AUDIO::TolvarAudioClassTV>();
    TAV::AUDIO::DatabaseRackModel* model = nullptr;
    std::unique_ptr<PM::MGR::TV4BrowserManager> manager;
};

// The editor with the browser attached, as the module attaches it, and what tells when a paint is on the screen.
class ShownEditor : public TEST::HostedEditor {
public:
    explicit ShownEditor(Library& library)
        : HostedEditor(library.model->GetDatabase()) {
        if (IsOpen()) GetEditor().AttachBrowser(*library.manager->GetController());
    }
    [[nodiscard]] TAV::GUI::TV4BrowserForm* Page() {
        return dynamic_cast<TAV::GUI::TV4BrowserForm*>(GetEditor().GetEditorFormManager().GetBrowserForm());
    }
    [[nodiscard]] int Paints() { return GetEditor().GetPlatformWindow()->GetPaintCount(); }
    // Pumps until a paint since the given count put the back buffer on the screen.
    bool PumpUntilPainted(int paintsBefore) {
        const auto end = Clock::now() + std::chrono::milliseconds(kMostWaitMilliseconds);
        while (Clock::now() < end) {
            UIA::PumpUI();
            if (Paints() > paintsBefore) return true;
            UIA::GetWindowSystem()->Wait(1);
        }
        return false;
    }
};

// The key as the window delivers it to the focused field: press, the character it types, release.
void Key(MGL::TextEditControl& field, std::uint32_t code, std::u16string typed) {
    UIA::KeyEventData key{code, -1, 1};
    (void)field.HandleEvent(UIA::Event::KeyDown, &key);
    if (!typed.empty()) (void)field.HandleEvent(UIA::Event::Character, &typed);
    (void)field.HandleEvent(UIA::Event::KeyUp, &key);
}

// The editor opened over the library, its sound library page shown, settled and listing every preset; null, with the
// reason given to the benchmark, when it is not. The library is made once for all the benchmarks.
TAV::GUI::TV4BrowserForm* OpenPage(benchmark::State& state, std::optional<ShownEditor>& open) {
    const TEST::PrivateXvfb& xvfb = TEST::PrivateXvfb::Get();
    if (!xvfb.ok()) return state.SkipWithError(xvfb.reason.c_str()), nullptr;
    static Library library;
    if (!library.ok) return state.SkipWithError(library.failure.c_str()), nullptr;
    open.emplace(library);
    TAV::GUI::TV4BrowserForm* page = open->IsOpen() ? open->Page() : nullptr;
    if (page == nullptr || page->GetTaggingPanel() == nullptr || page->GetResultList() == nullptr)
        return state.SkipWithError("the editor did not open with its sound library"), nullptr;
    if (!open->GetEditor().GetEditorFormManager().IsPresetManagerShown())
        return state.SkipWithError("the sound library is not shown"), nullptr;
    // Settled first: the first ticks after opening still paint.
    for (const auto end = Clock::now() + std::chrono::milliseconds(500); Clock::now() < end;) {
        UIA::PumpUI();
        UIA::GetWindowSystem()->Wait(10);
    }
    if (const std::int32_t listed = page->GetResultList()->GetRowCount(); listed < kPresets)
        return state.SkipWithError(("the library is not listed: " + std::to_string(listed) + " rows").c_str()), nullptr;
    return page;
}

void KeystrokeToRepaintedList(benchmark::State& state) {
    std::optional<ShownEditor> shown;
    TAV::GUI::TV4BrowserForm* page = OpenPage(state, shown);
    if (page == nullptr) return;
    ShownEditor& open = *shown;
    TAV::GUI::TV4BrowserQuickSearchTextEdit& field = *page->GetTaggingPanel()->GetQuickSearchField();
    // A click into the field, as the user gives it. The display server gives the window no keyboard focus, so
    // the field's edit ends as the window loses it; the click is given again, off the clock.
    const auto clickIntoField = [&field] {
        const GP::Rect r = field.GetBounds();
        UIA::MouseButtonEventData click;
        click.x = r.left + 4;
        click.y = r.top + 4;
        click.button = UIA::MouseButtonBit::Left;
        for (std::int32_t action : {UIA::ButtonAction::Pressed, UIA::ButtonAction::Released}) {
            click.action = action;
            (void)field.HandleEvent(UIA::Event::MouseButton, &click);
        }
    };
    bool typing = true;
    double worst = 0.0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        if (field.GetEditState() == MGL::TextEditControl::EditState::Idle) {
            state.PauseTiming();
            clickIntoField();
            Key(field, UIA::Key::End, {}); // typing goes after the text
            state.ResumeTiming();
        }
        const auto start = Clock::now();
        const int paints = open.Paints();
        if (typing)
            Key(field, '5', u"5");
        else
            Key(field, UIA::Key::Backspace, {});
        // The editor's tick draws what changed into its back buffer; the window then puts it on the screen.
        // What the editor's tick does: the forms draw what changed into the back buffer, then the window shows it.
        if (!open.GetEditor().GetEditorFormManager().Paint(true) || !open.PumpUntilPainted(paints))
            return state.SkipWithError("the list was not repainted");
        worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        rows += page->GetResultList()->GetRowCount();
        typing = !typing;
    }
    state.counters["worst ms"] = worst;
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

BENCHMARK(KeystrokeToRepaintedList)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

void WheelNotchToRepaintedList(benchmark::State& state) {
    std::optional<ShownEditor> shown;
    TAV::GUI::TV4BrowserForm* page = OpenPage(state, shown);
    if (page == nullptr) return;
    ShownEditor& open = *shown;
    TAV::GUI::TV4CustomListControl& list = *page->GetResultList();
    const GP::Rect bounds = list.GetBounds();
    UIA::WheelEventData notch;
    notch.x = (bounds.left + bounds.right) / 2;
    notch.y = (bounds.top + bounds.bottom) / 2;
    notch.delta = 120;
    double worst = 0.0;
    std::int64_t scrolled = 0;
    for (auto _ : state) {
        const std::int32_t before = list.GetScrollY();
        const auto start = Clock::now();
        const int paints = open.Paints();
        (void)list.HandleEvent(UIA::Event::MouseWheel, &notch);
        if (list.GetScrollY() == before) { // at an end: the wheel turns back
            notch.delta = -notch.delta;
            (void)list.HandleEvent(UIA::Event::MouseWheel, &notch);
        }
        if (!open.GetEditor().GetEditorFormManager().Paint(true) || !open.PumpUntilPainted(paints))
            return state.SkipWithError("the list was not repainted");
        worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        scrolled += std::abs(list.GetScrollY() - before);
    }
    state.counters["worst ms"] = worst;
    state.counters["pixels"] = static_cast<double>(scrolled) / static_cast<double>(state.iterations());
}

BENCHMARK(WheelNotchToRepaintedList)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
