// The browser manager over a library of 10,000 rack presets, each filed under a three-level tag and one tag that
// holds them all, with an order number there: 1,000 sound files taken in from a folder, a preset loaded into a rack
// whose audio runs on a thread of its own, 100 presets moved to another tag (their files rewritten), and the sorted
// result list of the large tag filled by name and by the user's order, in milliseconds.

#include "bench/library/BenchInstance.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/SoundFiles.h"
#include "presets/browser/BrowserResults.h"
#include "presets/browser/PresetOrder.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/sound/PresetFormatVSD.h"
#include "presets/store/SoundDatabase.h"
#include "presets/store/TagHierarchy.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

using namespace MV;

// Times operations on one large preset library that a function-local static builds on first use
// and the benchmarks then share. Building it fills the attribute store, writes the sound files and
// commits before a measured loop starts; a step that fails leaves a text that the benchmarks pass
// on as their skip reason. Since the store, the rack and the folder outlive a single benchmark,
// one that changes them must leave the large tag with its 10,000 presets. The import therefore
// removes what it added, and the retagging uses tags of its own.
constexpr int kPresets = 10'000;
constexpr int kImported = 1'000;
constexpr int kRetagged = 100;
constexpr int kBlock = 64;
constexpr double kRate = 48000.0;
using BENCH::kTypes;
using BENCH::kWords;
using BENCH::Number;

// Scrambles the bits of a preset's number with shifts and odd multipliers, the same way in each
// run. Neighbouring numbers so pick unrelated words, and the names do not simply follow the order
// in which the items are made.
std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    return x ^ (x >> 16);
}

// Levels left empty are not set, so a call with one argument names a first-level tag.
DB::TagPath Tag(const std::u16string& first, const std::u16string& second = {}, const std::u16string& third = {}) {
    DB::TagPath path;
    path.SetRoot(DB::kRackPresetRoot);
    path.SetFirstLevel(first);
    if (!second.empty()) path.SetSecondLevel(second);
    if (!third.empty()) path.SetThirdLevel(third);
    return path;
}

// A sound file of the state, named inside as its file is.
bool WriteSound(const GP::XmlDocument& state, const std::filesystem::path& path) {
    // The state is turned into a sound first and the name is set after it. The stem drops the
    // folder and the extension, so "Imported 7.vsd" is named "Imported 7" inside.
    PM::PRS::PresetFormatVSD sound;
    if (!sound.SetFromInstrumentState(state)) return false;
    sound.soundInfo.name = GP::Utf8ToWString(path.stem().string());
    sound.soundInfo.author = u"Bench";
    return sound.SaveToFile(GP::FilePath(GP::Utf8ToWString(path.string()))) == SND::SoundResult::Ok;
}

// The library, the instrument it loads into and its rack, made once for the run; the folder goes at exit.
class Library {
public:
    // Each step leaves its text in failure_ and an empty text means go on. An early return leaves
    // ok_ false, yet the object counts as constructed, so the destructor still runs and cleans up.
    Library() {
        if (failure_ = BENCH::StartRun("/tmp/tolvar-library-bench-XXXXXX", folder_, started_); !failure_.empty())
            return;
        if (failure_ = BENCH::StartInstance(folder_, kRate, *instrument_, model_, manager_); !failure_.empty()) return;

        // The full rack of a guitarist is the preset that is loaded.
        for (const char16_t* name : kTypes)
            (void)model_->InsertComponent(model_->GetRegistry().FindTypeByName(name));
        (void)instrument_->WaitUntilSettled(60000);
        // Taken after the wait for the inserted components to settle. This one state is the
        // content of the retagged files and of the import files alike.
        if (!instrument_->WriteStateChunk(state_)) {
            failure_ = "the rack was not written";
            return;
        }
        // Whether the preset was stored is tested only after the fill loop.
        full_ = manager_->SaveRackAsNewPreset(u"Full Rack", nullptr);

        const DB::TagPath all = Tag(u"Library");
        (void)DB::AddTagPath(all, true, false);
        // Items are written straight to the store here, without a sound file for most of them,
        // which keeps the setup short.
        for (int n = 0; n < kPresets; ++n) {
            const std::u16string word = kWords[Mix(static_cast<std::uint32_t>(n)) % std::size(kWords)];
            const std::u16string name = word + u" Sound " + Number(n);
            const DB::Item item = manager_->GetOrCreateItem(PM::MGR::MakeTV4RackPresetUrl(name));
            item.SetValue(DB::AttributeRef(PM::MGR::ItemKey::ItemType), DB::AttributeValue(u"RP://"));
            item.SetValue(DB::AttributeRef(PM::MGR::ItemKey::Name), DB::AttributeValue(name));
            item.SetValue(DB::AttributeRef(PM::MGR::ItemKey::Author), DB::AttributeValue(u"Author " + Number(n % 300)));
            // The three divisions spread the presets over 8 x 5 x 4 = 160 paths of 62 or 63
            // presets each. Preset 47 gets group 47 % 8 = 7, kind 47 / 8 % 5 = 0 and shade 47 / 40
            // % 4 = 1.
            manager_->AssignTag(
                item, Tag(u"Group" + Number(n % 8), u"Kind" + Number(n / 8 % 5), u"Shade" + Number(n / 40 % 4)), false,
                false, false, n / 320);
            // The user's order runs against the names.
            manager_->AssignTag(item, all, false, false, false, kPresets - n);
            // Only the first 100 presets get a file on disk, since those are the ones whose
            // retagging is timed. An item joins the list only if its file was written, so the size
            // test below catches a failed write.
            if (n < kRetagged && WriteSound(state_, folder_ / "Sounds" / (GP::WStringToUtf8(name) + ".vsd")))
                retag_.push_back(item);
        }
        // These tests overwrite one another, so the last one that fails gives the reported text.
        if (!full_.IsValid()) failure_ = "the full rack was not stored: " + GP::WStringToUtf8(manager_->GetLastError());
        if (static_cast<int>(retag_.size()) != kRetagged) failure_ = "the sound files were not written";
        if (!DB::AttributeStore::Instance().Commit()) failure_ = "the library was not saved";
        std::filesystem::create_directories(folder_ / "Import");
        // The loop stops at the first failure. The names must stay the same as those
        // ForgetImported builds, or the imported presets would not be found again.
        for (int n = 0; n < kImported && failure_.empty(); ++n)
            if (!WriteSound(state_, folder_ / "Import" / ("Imported " + std::to_string(n) + ".vsd")))
                failure_ = "the sound files to import were not written";
        ok_ = failure_.empty();
    }
    // The order matters: members would otherwise be destroyed after this body, when EndRun has
    // already been called. The manager goes first, then the instrument it was started with.
    ~Library() {
        manager_.reset();
        instrument_.reset();
        state_.Release(); // the XML parser goes with the libraries
        BENCH::EndRun(folder_, started_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    [[nodiscard]] bool Ok() const { return ok_; }
    [[nodiscard]] const char* Failure() const { return failure_.c_str(); }
    [[nodiscard]] std::u16string SoundsFolder() const { return GP::Utf8ToWString((folder_ / "Sounds").string() + "/"); }
    // The path is set as a directory, with a closing slash.
    [[nodiscard]] GP::FilePath ImportFolder() const {
        GP::FilePath path;
        path.SetDirectory(GP::Utf8ToWString((folder_ / "Import").string() + "/"), true);
        return path;
    }
    PM::MGR::TV4BrowserManager& Manager() { return *manager_; }
    TAV::AUDIO::TolvarAudioClassTV& Instrument() { return *instrument_; }
    [[nodiscard]] DB::Item FullRack() const { return full_; }
    [[nodiscard]] const std::vector<DB::Item>& Retagged() const { return retag_; }

    // Takes the imported presets out again, files and items, so that the next import finds them new.
    void ForgetImported() {
        // The item is found by the address made from its name, and the file by the same name in
        // Sounds. A file that is not there is no error for remove, which then returns false.
        for (int n = 0; n < kImported; ++n) {
            const std::u16string name = u"Imported " + Number(n);
            manager_->RemoveItem(manager_->FindItemByUrl(PM::MGR::MakeTV4RackPresetUrl(name)), false, false);
            std::filesystem::remove(folder_ / "Sounds" / (GP::WStringToUtf8(name) + ".vsd"));
        }
        (void)DB::AttributeStore::Instance().Commit();
    }

private:
    std::filesystem::path folder_;
    // Handed to EndRun by the destructor, which also runs after a start that failed.
    bool started_ = false;
    bool ok_ = false;
    std::string failure_;
    // Made and let go inside the libraries' lifetime: the instance's rack and views use them to the end.
    std::unique_ptr<TAV::AUDIO::TolvarAudioClassTV> instrument_ = std::make_unique<TAV::AUDIO::TolvarAudioClassTV>();
    // Filled in by StartInstance and not deleted here; the constructor uses it to insert the
    // components.
    TAV::AUDIO::DatabaseRackModel* model_ = nullptr;
    std::unique_ptr<PM::MGR::TV4BrowserManager> manager_;
    GP::XmlDocument state_;
    DB::Item full_;
    std::vector<DB::Item> retag_;
};

// The first caller pays for the building, before its measured loop. Later callers get the same
// object with whatever earlier benchmarks left in it.
Library& TheLibrary() {
    static Library library;
    return library;
}

void ImportSoundFiles(benchmark::State& state) {
    Library& library = TheLibrary();
    if (!library.Ok()) return state.SkipWithError(library.Failure());
    const DB::TagPath factory = Tag(u"Factory");
    for (auto _ : state) {
        if (library.Manager().ImportSoundFolder(library.ImportFolder(), &factory, {}) != kImported)
            state.SkipWithError("not every sound file was taken in");
        // Taking the presets out again is not timed, and every pass starts from a library of the
        // same size.
        state.PauseTiming();
        library.ForgetImported();
        state.ResumeTiming();
    }
}

void LoadIntoRunningRack(benchmark::State& state) {
    Library& library = TheLibrary();
    if (!library.Ok()) return state.SkipWithError(library.Failure());
    TAV::AUDIO::TolvarAudioClassTV& instrument = library.Instrument();
    // The instrument is activated before the audio thread starts to render and deactivated only
    // after that thread has been joined.
    instrument.Activate();
    const std::vector<float> phrase = DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kRate)});
    std::atomic<bool> done{false};
    std::atomic<int> late{0};
    // The thread holds references to locals of this function, so it must be joined before they go
    // out of scope.
    std::thread audio([&] {
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        DSP::TransportInfo transport;
        // 64 frames at 48,000 a second last 1,333 whole microseconds.
        const auto blockTime = std::chrono::microseconds(kBlock * 1000000 / static_cast<int>(kRate));
        std::size_t at = 0;
        while (!done.load()) {
            const float* inputs[1] = {phrase.data() + at};
            const auto start = std::chrono::steady_clock::now();
            instrument.Render(inputs, outputs, kBlock, {}, transport);
            const auto took = std::chrono::steady_clock::now() - start;
            // A block is late when rendering it took longer than it lasts; blocks between two
            // loads count too.
            if (took > blockTime) late.fetch_add(1);
            // Moves on only if the next block lies wholly inside the phrase, otherwise starts
            // again at 0, so the input pointer never runs past the end.
            at = at + 2 * kBlock < phrase.size() ? at + kBlock : 0;
            // Sleeps for what is left of the block: 933 microseconds after a render of 400. The
            // minimum keeps the sleep from going negative when a block is late.
            std::this_thread::sleep_for(blockTime - std::min(took, decltype(took)(blockTime)));
        }
    });
    // A pass lasts from the load request until the rack has settled. Do not return from inside
    // this loop: destroying a thread that was not joined ends the program.
    for (auto _ : state) {
        if (!library.Manager().LoadPresetItem(library.FullRack())) state.SkipWithError("the preset was not loaded");
        (void)instrument.WaitUntilSettled(60000);
    }
    done.store(true);
    audio.join();
    instrument.Deactivate();
    state.counters["late blocks"] = late.load();
}

void Retag100(benchmark::State& state) {
    Library& library = TheLibrary();
    if (!library.Ok()) return state.SkipWithError(library.Failure());
    // The presets of the row, and only they, are filed under a; each pass moves them all, as the library command
    // moves a tag's presets.
    const DB::TagPath a = Tag(u"Retag");
    const DB::TagPath b = Tag(u"Moved");
    for (const DB::TagPath& path : {a, b})
        (void)DB::AddTagPath(path, true, false);
    for (const DB::Item item : library.Retagged())
        library.Manager().AssignTag(item, a, false, false, false, -1);
    // Passes alternate, a to b and then b to a, so each finds the 100 presets where the last one
    // put them.
    bool forward = true;
    for (auto _ : state) {
        if (!library.Manager().MoveTaggedPresets(forward ? a : b, forward ? b : a, true, true))
            state.SkipWithError("a preset was not retagged");
        forward = !forward;
    }
}

void FillResults(benchmark::State& state, PM::MGR::ResultSort mode) {
    Library& library = TheLibrary();
    if (!library.Ok()) return state.SkipWithError(library.Failure());
    const DB::TagPath all = Tag(u"Library");
    for (auto _ : state) {
        // Made anew in each pass, so no pass can profit from entries of the last one; its
        // construction and destruction are timed too.
        PM::MGR::TV4BrowserQueryResults results;
        // The full rack and the imported presets are not filed under this tag, so the count is
        // exactly the 10,000 of the setup.
        if (PM::MGR::QueryTagPath(all, results, mode) != kPresets) state.SkipWithError("the tag lost presets");
        benchmark::DoNotOptimize(results.Entries().data());
    }
}

void FillByName(benchmark::State& state) {
    FillResults(state, PM::MGR::ResultSort::NameAscending);
}

void FillByOrder(benchmark::State& state) {
    FillResults(state, PM::MGR::ResultSort::PresetOrder);
}

} // namespace

// Real time is reported because work on other threads and waiting would not show in this thread's
// CPU time. The fixed counts bound the passes that change the library or load a rack.
BENCHMARK(ImportSoundFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(LoadIntoRunningRack)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(Retag100)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
// Queries leave the library as it is, so the benchmark library may choose the number of passes.
BENCHMARK(FillByName)->Unit(benchmark::kMillisecond);
BENCHMARK(FillByOrder)->Unit(benchmark::kMillisecond);
