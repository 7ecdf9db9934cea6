// What an instance's own threads cost while it is played in real time: an instance as the module makes it (the
// empty rack, the sound library in a temporary home and the browser controller with it) renders blocks of 64 frames
// at 48 kHz, each at its wall-clock time, for two seconds. Counters, per second of play: the processor time (ms) and
// the wake-ups of the rack's suspend/resume thread, and of all the instance's other threads together (not the
// rendering one), and each thread's time and wake-ups by its name. Read from /proc/self/task/*/schedstat and status.

#include "browser/controller/InstrumentLink.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/files/FileOperations.h"
#include "gp/filetypes/FileTypes.h"
#include "host/catalogue/Catalogue.h"
#include "host/catalogue/SoundState.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/sound/SoundFile.h"
#include "presets/store/SoundDatabase.h"
#include "presets/store/StoreFolders.h"
#include "tests/support/RunningLibraries.h"
#include "tests/support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kBlock = 64;
constexpr double kRate = 48000.0;
constexpr double kPlaySeconds = 2.0;

struct ThreadTimes {
    std::string name;
    double cpuMs = 0.0;
    double wakes = 0.0; // voluntary context switches: each is a sleep that ended in a wake-up
};

std::map<long, ThreadTimes> ReadThreads() {
    std::map<long, ThreadTimes> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        const long tid = std::stol(entry.path().filename().string());
        ThreadTimes t;
        std::ifstream(entry.path() / "comm") >> t.name;
        std::uint64_t ns = 0;
        std::ifstream(entry.path() / "schedstat") >> ns;
        t.cpuMs = static_cast<double>(ns) * 1e-6;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) t.wakes = std::stod(line.substr(line.find(':') + 1));
        threads[tid] = t;
    }
    return threads;
}

// The module's share of an instance's start: the sound library of the process and the browser controller's maker.
class OpenSoundLibrary {
public:
    OpenSoundLibrary() {
        if (MV::SND::GetSoundFileType() == nullptr) {
            const MV::GP::FileTypeBatch batch = MV::GP::BeginFileTypeBatch();
            (void)MV::SND::RegisterSoundFileType();
            (void)MV::GP::EndFileTypeBatch(batch);
        }
        MV::DB::InitSoundDatabaseForApp();
        MV::GP::FilePath sounds;
        ready = MV::DB::GetSoundsFolder(sounds) && MV::GP::CreateDirectoryTree(sounds);
        MV::TAV::GUI::RegisterBrowserControllerFactory();
    }
    // The rows after this one make their instances without a browser controller, as before it.
    ~OpenSoundLibrary() {
        MV::PM::MGR::SetBrowserControllerFactory({});
        MV::DB::ExitSoundDatabaseForApp();
    }
    OpenSoundLibrary(const OpenSoundLibrary&) = delete;
    OpenSoundLibrary& operator=(const OpenSoundLibrary&) = delete;

    bool ready = false;
};

void PacedEmptyRack(benchmark::State& state) {
    const MV::TEST::TemporaryHome home("tolvar-paced");
    const MV::TEST::RunningLibraries libraries;
    const OpenSoundLibrary library;
    auto instrument = std::make_unique<MV::TAV::AUDIO::TolvarAudioClassTV>();
    instrument->SetRackModel(std::make_unique<MV::TAV::AUDIO::DatabaseRackModel>(MV::HOST::MakeCatalogue()));
    instrument->SetStateFormat(std::make_unique<MV::HOST::SoundDocumentState>());
    if (!libraries.started || !library.ready || !instrument->Initialize(nullptr, {1, 2})) {
        state.SkipWithError("the instance did not get ready");
        return;
    }
    instrument->SetSampleRate(kRate);
    (void)instrument->WaitUntilSettled(5000);
    instrument->Activate();
    std::vector<float> in(kBlock, 0.0f), left(kBlock), right(kBlock);
    const float* inputs[1] = {in.data()};
    float* outputs[2] = {left.data(), right.data()};
    const MV::DSP::TransportInfo transport;
    const auto blockTime = std::chrono::duration<double>(kBlock / kRate);
    const long self = static_cast<long>(syscall(SYS_gettid));

    double suspendMs = 0.0, suspendWakes = 0.0, otherMs = 0.0, otherWakes = 0.0, seconds = 0.0;
    std::map<std::string, std::pair<double, double>> perName; // ms, wakes
    for (auto _ : state) {
        // A second of play first, so that what the start-up left behind is over.
        for (int pass = 0; pass < 2; ++pass) {
            const auto before = ReadThreads();
            const auto start = std::chrono::steady_clock::now();
            const int blocks = static_cast<int>(kPlaySeconds * kRate / kBlock);
            for (int b = 0; b < blocks; ++b) {
                std::this_thread::sleep_until(
                    start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockTime * (b + 1)));
                instrument->Render(inputs, outputs, kBlock, {}, transport);
                benchmark::DoNotOptimize(left[0]);
            }
            const double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (pass == 0) continue;
            for (const auto& [tid, after] : ReadThreads()) {
                if (tid == self) continue;
                const auto was = before.find(tid);
                const double ms = after.cpuMs - (was != before.end() ? was->second.cpuMs : 0.0);
                const double wakes = after.wakes - (was != before.end() ? was->second.wakes : 0.0);
                perName[after.name].first += ms;
                perName[after.name].second += wakes;
                if (after.name.rfind("SuspendResume", 0) == 0) {
                    suspendMs += ms;
                    suspendWakes += wakes;
                } else {
                    otherMs += ms;
                    otherWakes += wakes;
                }
            }
            seconds += played;
        }
    }
    instrument->Deactivate();
    instrument.reset();
    state.counters["suspend ms/s"] = suspendMs / seconds;
    state.counters["suspend wakes/s"] = suspendWakes / seconds;
    state.counters["others ms/s"] = otherMs / seconds;
    state.counters["others wakes/s"] = otherWakes / seconds;
    for (const auto& [name, spent] : perName) {
        if (spent.first <= 0.0 && spent.second <= 0.0) continue;
        state.counters[name + " ms/s"] = spent.first / seconds;
        state.counters[name + " wakes/s"] = spent.second / seconds;
    }
}

BENCHMARK(PacedEmptyRack)->Name("BackgroundThreads/empty_rack_paced")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
