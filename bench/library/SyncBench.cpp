// The library brought in line with a sounds folder of 10,000 sound files of a guitarist's full rack, each filed
// under two tags: a rescan when every file is new to the library, a rescan when nothing changed on disk (with the
// fingerprints of the last rescan, and without them), and an import of 1,000 presets of the previous version from
// eight bank files. Each runs on a worker thread as the browser controller runs it, while a stand-in for the GUI
// thread finds an item by its address and reads its name from the store every millisecond, naming the key by its
// text; "gui_ms" is the longest of those reads.

#include "bench/library/BenchInstance.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "presets/banks/BankRecord.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/library/Preset.h"
#include "presets/sound/PresetFormatVSD.h"
#include "presets/store/SoundDatabase.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

using namespace MV;
using Clock = std::chrono::steady_clock;

constexpr int kSounds = 10'000;
constexpr int kOldPresets = 1'000;
constexpr int kBankSlots = 128;
constexpr std::size_t kOldStateBytes = 6000; // a previous-version rack of a few components
constexpr double kRate = 48000.0;
using BENCH::kTypes;
using BENCH::kWords;
using BENCH::Number;

std::u16string SoundName(int n) {
    return std::u16string(kWords[n % std::size(kWords)]) + u" Tone " + Number(n);
}

// The item the stand-in for the GUI thread reads, as a list shows an item: its name.
constexpr std::u16string_view kShownItem = u"TV4://RackPreset/Shown in the list";

// The longest single store read of a thread that reads while the work runs on another.
class GuiProbe {
public:
    explicit GuiProbe(PM::MGR::TV4BrowserManager& manager)
        : thread_([this, &manager] {
            while (!done_.load()) {
                const auto start = Clock::now();
                std::u16string name;
                const DB::Item shown = manager.FindItemByUrl(kShownItem);
                benchmark::DoNotOptimize(manager.GetItemString(shown, DB::AttributeRef(PM::MGR::ItemKey::Name), name));
                const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                longest_ = std::max(longest_.load(), took);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }) {}
    ~GuiProbe() { Stop(); }
    GuiProbe(const GuiProbe&) = delete;
    GuiProbe& operator=(const GuiProbe&) = delete;
    double Stop() {
        done_.store(true);
        if (thread_.joinable()) thread_.join();
        return longest_.load();
    }

private:
    std::atomic<bool> done_{false};
    std::atomic<double> longest_{0};
    std::thread thread_;
};

class SoundsFolder {
public:
    SoundsFolder() {
        if (failure_ = BENCH::StartRun("/tmp/tolvar-sync-bench-XXXXXX", folder_, started_); !failure_.empty()) return;
        TAV::AUDIO::DatabaseRackModel* model = nullptr;
        if (failure_ = BENCH::StartInstance(folder_, kRate, *instrument_, model, manager_); !failure_.empty()) return;
        for (const char16_t* name : kTypes)
            (void)model->InsertComponent(model->GetRegistry().FindTypeByName(name));
        (void)instrument_->WaitUntilSettled(60000);
        GP::XmlDocument state;
        PM::PRS::PresetFormatVSD sound;
        if (!instrument_->WriteStateChunk(state) || !sound.SetFromInstrumentState(state)) {
            failure_ = "the rack was not written";
            return;
        }
        sound.soundInfo.author = u"Bench";
        for (int n = 0; n < kSounds && failure_.empty(); ++n) {
            sound.soundInfo.name = SoundName(n);
            sound.soundInfo.ClearAttributes();
            (void)sound.soundInfo.AddAttribute(u"Style", u"RP://Styles\t" + std::u16string(kWords[n % 16]));
            (void)sound.soundInfo.AddAttribute(u"Amp", u"RP://Amps\tGroup " + Number(n % 40));
            const std::filesystem::path path = folder_ / "Sounds" / (GP::WStringToUtf8(sound.soundInfo.name) + ".vsd");
            if (sound.SaveToFile(GP::FilePath(GP::Utf8ToWString(path.string()))) != SND::SoundResult::Ok)
                failure_ = "the sound files were not written";
        }
        WriteOldBanks();
        const DB::Item shown = manager_->GetOrCreateItem(kShownItem);
        shown.SetValue(DB::AttributeRef(PM::MGR::ItemKey::Name), DB::AttributeValue(u"Shown in the list"));
        if (!DB::AttributeStore::Instance().Commit()) failure_ = "the library was not saved";
        ok_ = failure_.empty();
    }
    ~SoundsFolder() {
        manager_.reset();
        instrument_.reset();
        BENCH::EndRun(folder_, started_);
    }
    SoundsFolder(const SoundsFolder&) = delete;
    SoundsFolder& operator=(const SoundsFolder&) = delete;

    [[nodiscard]] bool Ok() const { return ok_; }
    [[nodiscard]] const char* Failure() const { return failure_.c_str(); }
    PM::MGR::TV4BrowserManager& Manager() { return *manager_; }
    [[nodiscard]] GP::FilePath Folder(const char* name) const {
        GP::FilePath path;
        path.SetDirectory(BENCH::FolderText(folder_ / name), true);
        return path;
    }

    // Every item of the library goes, as in a library made anew over the same folder.
    void EmptyLibrary() {
        for (int n = 0; n < kSounds; ++n)
            manager_->RemoveItem(manager_->FindItemByUrl(PM::MGR::MakeTV4RackPresetUrl(SoundName(n))), false, false);
        (void)DB::AttributeStore::Instance().Commit();
        ForgetFingerprints();
    }
    void ForgetFingerprints() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "Db"))
            if (entry.path().extension() == ".fingerprints") std::filesystem::remove(entry.path(), ignored);
    }
    // The manager anew, with no bank loaded, and the library without the previous version's items.
    void ForgetOldBanks() {
        const std::u16string db = BENCH::FolderText(folder_ / "Db");
        for (const DB::Item item : OldItems())
            DB::AttributeStore::Instance().DeleteItem(item);
        (void)DB::AttributeStore::Instance().Commit();
        std::error_code ignored;
        std::filesystem::remove_all(folder_ / "docs", ignored);
        manager_ = std::make_unique<PM::MGR::TV4BrowserManager>(
            db + u"tv4db", db, db, BENCH::FolderText(folder_ / "Sounds"), BENCH::FolderText(folder_ / "CP"));
    }

    // The items of the previous version's presets.
    [[nodiscard]] std::vector<DB::Item> OldItems() const {
        const auto hits = DB::Query(DB::QueryTerm(DB::AttributeRef(PM::MGR::ItemKey::ItemType),
                                                  DB::AttributeValue(std::u16string(PM::MGR::kRackPresetItemType))),
                                    {})
                              .Execute();
        std::vector<DB::Item> items;
        for (std::int32_t i = 0; hits && i < hits->GetCount(); ++i) {
            const DB::Item item(hits->GetAt(i));
            if (manager_->IsTV3RackPreset(item)) items.push_back(item);
        }
        return items;
    }

private:
    void WriteOldBanks() {
        std::filesystem::create_directories(folder_ / "Old");
        setenv("XDG_DOCUMENTS_DIR", (folder_ / "docs").c_str(), 1);
        for (int first = 0; first < kOldPresets && failure_.empty(); first += kBankSlots) {
            PM::PRS::PresetCollection bank;
            bank.category = 1 + first / kBankSlots;
            for (int n = first; n < std::min(first + kBankSlots, kOldPresets); ++n) {
                auto preset = std::make_unique<PM::MGR::Preset>();
                // Every fourth name is taken by an earlier bank: the import renames it.
                preset->SetName(SoundName(n % 4 == 3 ? n - 3 : n));
                preset->SetAttribute(PM::MGR::Preset::kAuthorAttribute, u"Author " + Number(n % 30));
                preset->SetComment(u"An old sound, number " + Number(n));
                preset->SetState(std::string(kOldStateBytes, static_cast<char>(n)));
                bank.slots.push_back(std::move(preset));
            }
            GP::MemoryStream memory;
            if (!memory.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 1 << 20, 1 << 20) ||
                !bank.WriteBank(memory)) {
                failure_ = "a bank was not written";
                return;
            }
            std::ofstream(folder_ / "Old" / ("Old Bank " + std::to_string(first / kBankSlots) + ".bnk"),
                          std::ios::binary)
                .write(reinterpret_cast<const char*>(memory.GetMemoryStorage().GetBuffer()),
                       static_cast<std::streamsize>(memory.GetMemoryStorage().Tell()));
        }
    }

    std::filesystem::path folder_;
    bool started_ = false;
    bool ok_ = false;
    std::string failure_;
    std::unique_ptr<TAV::AUDIO::TolvarAudioClassTV> instrument_ = std::make_unique<TAV::AUDIO::TolvarAudioClassTV>();
    std::unique_ptr<PM::MGR::TV4BrowserManager> manager_;
};

SoundsFolder& TheFolder() {
    static SoundsFolder folder;
    return folder;
}

// The rescan on a worker thread, as the controller runs it; the number of files it reported.
int Rescan(SoundsFolder& folder, double& gui) {
    int reported = 0;
    GuiProbe probe(folder.Manager());
    std::thread worker([&] {
        (void)folder.Manager().RescanPresetFolder(folder.Folder("Sounds"), [&](const std::u16string&) { ++reported; });
    });
    worker.join();
    gui = std::max(gui, probe.Stop());
    return reported;
}

void RescanEveryFileNew(benchmark::State& state) {
    SoundsFolder& folder = TheFolder();
    if (!folder.Ok()) return state.SkipWithError(folder.Failure());
    double gui = 0;
    for (auto _ : state) {
        state.PauseTiming();
        folder.EmptyLibrary();
        state.ResumeTiming();
        if (Rescan(folder, gui) != kSounds) state.SkipWithError("a file was not reported");
    }
    if (!folder.Manager().FindItemByUrl(PM::MGR::MakeTV4RackPresetUrl(SoundName(kSounds - 1))).IsValid())
        state.SkipWithError("the files did not come in");
    state.counters["gui_ms"] = gui;
}

void RescanNothingChanged(benchmark::State& state, bool withFingerprints) {
    SoundsFolder& folder = TheFolder();
    if (!folder.Ok()) return state.SkipWithError(folder.Failure());
    double gui = 0;
    (void)Rescan(folder, gui);
    gui = 0;
    for (auto _ : state) {
        if (!withFingerprints) {
            state.PauseTiming();
            folder.ForgetFingerprints();
            state.ResumeTiming();
        }
        if (Rescan(folder, gui) != kSounds) state.SkipWithError("a file was not reported");
    }
    state.counters["gui_ms"] = gui;
}

void RescanNothingChangedWithFingerprints(benchmark::State& state) {
    RescanNothingChanged(state, true);
}

void RescanNothingChangedReadingEveryFile(benchmark::State& state) {
    RescanNothingChanged(state, false);
}

void ImportOldBanks(benchmark::State& state) {
    SoundsFolder& folder = TheFolder();
    if (!folder.Ok()) return state.SkipWithError(folder.Failure());
    double gui = 0;
    for (auto _ : state) {
        state.PauseTiming();
        folder.ForgetOldBanks();
        state.ResumeTiming();
        GuiProbe probe(folder.Manager());
        bool imported = false;
        std::thread worker(
            [&] { imported = folder.Manager().ImportTV3BankFolder(folder.Folder("Old"), true, true, nullptr); });
        worker.join();
        gui = std::max(gui, probe.Stop());
        if (!imported) state.SkipWithError("no bank was imported");
    }
    state.counters["items"] = static_cast<double>(folder.OldItems().size());
    state.counters["gui_ms"] = gui;
}

} // namespace

// Every file new first: the rescans after it find the library as the files say.
BENCHMARK(RescanEveryFileNew)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(RescanNothingChangedReadingEveryFile)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(RescanNothingChangedWithFingerprints)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(ImportOldBanks)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
