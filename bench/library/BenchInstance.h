#pragma once
// What the benchmarks over a large library start from: the sound library's store in a folder of the run's own
// ("Db", "Sounds" and "CP" below it), and an instance with its browser manager over that store.

#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/SoundFiles.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/store/SoundDatabase.h"
#include "presets/store/TagHierarchy.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

namespace MV::BENCH {

// The components of a guitarist's full rack, as the benchmarks' sounds hold them, and the words their names and tags
// are made of.
inline constexpr const char16_t* kTypes[] = {u"Noise Gate", u"Cry Wah",    u"Zaduzuzi",     u"Lead 800",
                                             u"Ensemble",   u"Twin Delay", u"Studio Reverb"};
inline const char16_t* const kWords[] = {u"Rock", u"Blues",  u"Jazz", u"Metal", u"Clean",  u"Crunch",
                                         u"Lead", u"Rhythm", u"Dark", u"Funk",  u"Bright", u"Pop",
                                         u"Warm", u"Fuzz",   u"Air",  u"Edge"};

inline std::u16string Number(int n) {
    return GP::Utf8ToWString(std::to_string(n));
}

inline std::u16string FolderText(const std::filesystem::path& folder) {
    return GP::Utf8ToWString(folder.string() + "/");
}

// Opens the store in folder/Db, with an empty sounds folder beside it.
inline void OpenStore(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "Db");
    std::filesystem::create_directories(folder / "Sounds");
    const std::u16string db = FolderText(folder / "Db");
    GP::FilePath definitions;
    definitions.SetDirectory(db, true);
    (void)DB::InitSoundDatabase(DB::kSoundDatabaseOwner, GP::FilePath(db + u"tv4db"), definitions, definitions, false);
    DB::InitItemTypes();
    DB::EnsureTagLevelSets();
}

// A folder of the run's own (the pattern's XXXXXX filled in), the libraries started and the store opened there. An
// empty text, or what failed; started says whether the libraries must be stopped at the end.
inline std::string StartRun(std::string pattern, std::filesystem::path& folder, bool& started) {
    if (!mkdtemp(pattern.data()) || !HOST::StartLibraries()) return "the libraries did not start";
    folder = pattern;
    started = true;
    HOST::RegisterCommandFileTypes();
    OpenStore(folder);
    return {};
}

// The end of a run StartRun began: the store closed, the libraries stopped and the folder gone.
inline void EndRun(const std::filesystem::path& folder, bool started) {
    if (started) {
        DB::ExitSoundDatabase();
        HOST::StopLibraries();
    }
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

// The instance at the rate, its rack model and the manager over the store OpenStore opened; an empty text, or what
// failed.
inline std::string StartInstance(const std::filesystem::path& folder, double rate,
                                 TAV::AUDIO::TolvarAudioClassTV& instrument, TAV::AUDIO::DatabaseRackModel*& model,
                                 std::unique_ptr<PM::MGR::TV4BrowserManager>& manager) {
    auto owned = std::make_unique<TAV::AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
    model = owned.get();
    instrument.SetRackModel(std::move(owned));
    if (!instrument.Initialize(nullptr, {1, 2})) return "the instance did not start";
    instrument.SetSampleRate(rate);
    const std::u16string db = FolderText(folder / "Db");
    manager = std::make_unique<PM::MGR::TV4BrowserManager>(db + u"tv4db", db, db, FolderText(folder / "Sounds"),
                                                           FolderText(folder / "CP"));
    manager->CreateController(instrument);
    manager->SetDatabase(&model->GetDatabase());
    return {};
}

} // namespace MV::BENCH
