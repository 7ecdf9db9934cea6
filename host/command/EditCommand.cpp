/*
 * Runs the editor as a program of its own. RunEditor reads the signal first, because its channel
 * count and rate shape the engine, then opens the library, builds the instrument and applies the
 * sound and the recipe. RunWindow opens the window and, on the same thread, pumps events and the
 * instrument's pending work while a player feeds the signal through the rack. The scope classes
 * undo their work in reverse order of declaration, so the order of the locals in both functions
 * matters.
 */
#include "host/command/EditCommand.h"

#include "browser/controller/InstrumentLink.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/text/Convert.h"
#include "gui/editor/app/EditorLibraries.h"
#include "gui/editor/window/TolvarEditor.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/AudioFiles.h"
#include "host/command/LoopPlayer.h"
#include "host/command/SoundFiles.h"
#include "presets/store/SoundDatabase.h"
#include "uia/app/UiLoop.h"
#include "uia/events/Events.h"
#include "uia/windows/DeviceContext.h"

#include <atomic>
#include <csignal>

namespace MV::HOST {
namespace {

constexpr double kPhraseRate = 48000.0;
constexpr int kIdleMilliseconds = 10;

// An interrupt, a termination or a hang-up while the editor is open closes it as its window's close button does,
// so that what follows a close (saving the sound) still happens. The handler only sets the flag the window's loop
// reads; the previous handlers come back with the scope.
std::atomic<int> gStopRequested{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler's flag must be lock-free");

class StopSignals {
public:
    StopSignals() {
        // Cleared before the handlers go in, so that a request left by an earlier run does not
        // close this window at once.
        gStopRequested.store(0);
        struct sigaction action {};
        action.sa_handler = [](int) { gStopRequested.store(1); };
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &action, &previous[i]);
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &previous[i], nullptr);
    }
    // A copy would put the previous handlers back twice, the first time too early.
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    [[nodiscard]] static bool Requested() { return gStopRequested.load() != 0; }

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous[std::size(kSignals)];
};

// The editor's host: a framed window that takes the size the editor asks for.
class EditorHostWindow final : public UIA::Window, public UIA::ResizeHandler {
public:
    bool HandleEvent(std::uint32_t code, void* data) override {
        switch (code) {
        // The window's loop reads this flag and ends; nothing is torn down inside the event.
        case UIA::Event::Destroyed:
            closed = true;
            return true;
        case UIA::Event::Paint: {
            auto* dc = static_cast<UIA::DeviceContext*>(data);
            dc->GetTarget()->FillRectangle(dc->GetPaintRect(), kBackground);
            return true;
        }
        default:
            return false;
        }
    }
    // Called when the editor wants another size. If that height is below the usual minimum, it
    // becomes the lower limit itself, so the limits never forbid the size just set.
    void RequestSize(std::int32_t width, std::int32_t height) override {
        SetSize({width, height}, true);
        // The width is the panels'; the height is the user's to change, down to the editor's smallest.
        if (GetPlatformWindow() != nullptr && GetPlatformWindow()->GetNative() != nullptr)
            GetPlatformWindow()->GetNative()->SetSizeLimits(
                width, std::min(height, TAV::GUI::TolvarFormManagerTV::kMinimumWindowHeight), width, 0);
        // Null before the editor is attached and after it is let go; the window is then resized
        // without telling anyone.
        if (editor != nullptr) editor->OnHostResized({width, height});
    }

    static constexpr std::uint32_t kBackground = 0xFF16181C;
    TAV::GUI::TolvarEditor* editor = nullptr;
    bool closed = false;
};

// Fills in with one or two channels that are not empty, or fails with a message. Without a path it
// is the generated phrase, one channel at 48000 Hz, and the rack then gets one input.
bool ReadInput(const std::string& path, AudioData& in, std::string& error) {
    if (!path.empty()) {
        if (!ReadAudioFile(path, in, error)) return false;
        if (in.channels.empty() || in.channels[0].empty()) {
            error = "\"" + path + "\" holds no audio";
            return false;
        }
        if (in.channels.size() > 2) in.channels.resize(2);
        return true;
    }
    in.sampleRate = kPhraseRate;
    in.channels.push_back(DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kPhraseRate)}));
    return true;
}

// Starts the editor's libraries while the window is open.
class EditorLibraries {
public:
    EditorLibraries()
        : started(TAV::GUI::StartEditorLibraries()) {}
    ~EditorLibraries() {
        // Libraries that did not start are not stopped.
        if (started) TAV::GUI::StopEditorLibraries();
    }
    EditorLibraries(const EditorLibraries&) = delete;
    EditorLibraries& operator=(const EditorLibraries&) = delete;
    const bool started;
};

bool RunWindow(TAV::AUDIO::TolvarAudioClassTV& instrument, TAV::AUDIO::DatabaseRackModel& rack, const AudioData& in,
               std::string& error) {
    // Declared before the window and the editor, so that the libraries are stopped after both have
    // gone.
    const EditorLibraries libraries;
    if (!libraries.started) {
        error = "the editor's libraries did not start";
        return false;
    }
    UIA::WindowSystem* windows = UIA::GetWindowSystem();
    if (windows == nullptr) {
        error = "no display to open the editor on (is DISPLAY set?)";
        return false;
    }
    EditorHostWindow host;
    UIA::WindowParams params;
    params.flags = UIA::WindowParams::SizeGiven | UIA::WindowParams::ClientSize;
    params.rect = {0, 0, TAV::GUI::TolvarFormManagerTV::kDefaultWindowWidth,
                   TAV::GUI::TolvarFormManagerTV::kDefaultWindowHeight};
    params.SetTitle(u"Tolvar 4");
    if (!host.Create(params)) {
        error = "the editor's window could not be made";
        return false;
    }
    {
        TAV::GUI::TolvarEditor editor(rack.GetDatabase());
        // Set before Open, which is given the host as its resize handler, so that a size asked for
        // during opening reaches the editor.
        host.editor = &editor;
        if (!editor.Open(host, &host)) {
            host.editor = nullptr;
            error = "the editor could not be opened";
            return false;
        }
        if (instrument.HasBrowserController()) editor.AttachBrowser(instrument.GetBrowserController());
        editor.AttachBanks(instrument.GetPresetManager());
        LoopPlayer player(instrument, in.channels, in.sampleRate);
        player.Start();
        // A signal's handler only sets a flag, so a request is noticed when this condition is next
        // tested; the short wait at the end of each turn keeps that soon without spinning.
        while (!host.closed && !StopSignals::Requested()) {
            UIA::PumpUI();
            if (instrument.HasPendingWork()) instrument.RunPendingWork();
            windows->Wait(kIdleMilliseconds);
        }
        // The player uses the instrument and stops before the editor goes, and so before RunEditor
        // saves the sound.
        player.Stop();
        // The window outlives the editor by this block, and RequestSize would otherwise follow a
        // pointer to an object already destroyed.
        host.editor = nullptr;
    }
    return true;
}

} // namespace

// The user's sound library for the editor's life, as the plug-in's module opens it: the browser's controller with
// it, and what the editor changed in it committed at the end, after the instrument has gone.
class EditorLibrary {
public:
    EditorLibrary() {
        DB::InitSoundDatabaseForApp();
        TAV::GUI::RegisterBrowserControllerFactory();
    }
    ~EditorLibrary() {
        // The commit has to come before the exit, while the database is still open.
        DB::CommitSoundDatabase();
        DB::ExitSoundDatabaseForApp();
    }
    EditorLibrary(const EditorLibrary&) = delete;
    EditorLibrary& operator=(const EditorLibrary&) = delete;
};

bool RunEditor(const EditArguments& a, std::string& error) {
    // The first local, so the handlers hold until the sound has been saved. A signal that arrives
    // during loading is remembered: the window's loop then ends before its first turn, and the
    // save still follows.
    const StopSignals stop;
    AudioData in;
    if (!ReadInput(a.input, in, error)) return false;
    // Declared before the instrument and therefore destroyed after it, which puts the commit last.
    const EditorLibrary library;
    TAV::AUDIO::TolvarAudioClassTV instrument;
    auto model = std::make_unique<TAV::AUDIO::DatabaseRackModel>(MakeCatalogue());
    // Taken before the pointer is moved away; the move hands over ownership, while the model stays
    // at its address.
    TAV::AUDIO::DatabaseRackModel& rack = *model;
    instrument.SetRackModel(std::move(model));
    if (!instrument.Initialize(nullptr, {static_cast<int>(in.channels.size()), 2})) {
        error = "the audio engine did not start";
        return false;
    }
    instrument.SetSampleRate(in.sampleRate);
    if (!a.sound.empty() && !LoadSound(instrument, a.sound, error)) return false;
    // The recipe comes after the sound, so it works on the rack that the sound left.
    if (!ApplyRecipe(rack, a.recipe, error)) return false;
    if (!a.recipe.set.empty()) {
        GP::XmlDocument state;
        std::u16string message;
        // When the recipe sets values, the whole state is written out and read straight back, so
        // that the instrument takes them up as it takes up a loaded state.
        if (!instrument.WriteStateChunk(state) || !instrument.ReadStateChunk(state, message)) {
            error = "the rack could not be set up: " + GP::WStringToUtf8(message);
            return false;
        }
    }
    if (!RunWindow(instrument, rack, in, error)) return false;
    // Without a path to save to, closing the window is already success.
    return a.save.empty() || SaveSound(instrument, a.save, error);
}

} // namespace MV::HOST
