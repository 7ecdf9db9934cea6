// The rescan of a sounds folder: every sound file's item brought in line with the file. The files are read ahead,
// a window at a time, by reader threads of their own, while the library's thread alone decides and touches the store
// in file order, as a file-by-file rescan would; a file that neither changed on disk nor had its item changed since
// the last rescan is not opened at all (its fingerprint, in a file beside the store, says so).

#include "gp/settings/Registry.h"
#include "gp/system/Log.h"
#include "gp/threads/Thread.h"
#include "presets/browser/FactoryContent.h"
#include "presets/browser/FolderFiles.h"
#include "presets/browser/SoundFingerprints.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/sound/PresetFormatVSD.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace MV::PM::MGR {

namespace {

// Enough files in flight to keep the readers busy, few enough that their rack states stay a few megabytes.
constexpr std::size_t kWindow = 256;
constexpr unsigned kMaxReaders = 8;
constexpr std::u16string_view kFingerprintSuffix = u".fingerprints";

// A reader of the rescan: takes the next index until none is left.
class ReaderThread final : public GP::Thread {
public:
    ReaderThread(std::atomic<std::size_t>& next, std::size_t count, const std::function<void(std::size_t)>& job)
        : next_(next)
        , count_(count)
        , job_(job) {}
    ~ReaderThread() override {
        handle().Join();
        (void)handle().Close();
    }
    ReaderThread(const ReaderThread&) = delete;
    ReaderThread& operator=(const ReaderThread&) = delete;

    void Run() override {
        for (std::size_t i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1))
            job_(i);
    }

private:
    std::atomic<std::size_t>& next_;
    const std::size_t count_;
    const std::function<void(std::size_t)>& job_;
};

// job(i) for every i below count, on reader threads started at once; Wait, or the end of the batch, returns when
// every job is done. A reader the system will not start leaves its share to the others, and to Wait when none runs.
class ReaderBatch {
public:
    ReaderBatch() = default;
    ReaderBatch(std::size_t count, std::function<void(std::size_t)> job)
        : count_(count)
        , job_(std::move(job)) {
        const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t readers = std::min<std::size_t>({count, kMaxReaders, hardware});
        for (std::size_t r = 0; r < readers; ++r) {
            threads_.push_back(std::make_unique<ReaderThread>(next_, count_, job_));
            if (!threads_.back()->Start("SoundReader")) threads_.pop_back();
        }
    }
    ~ReaderBatch() { Wait(); }
    ReaderBatch(const ReaderBatch&) = delete;
    ReaderBatch& operator=(const ReaderBatch&) = delete;

    void Wait() {
        threads_.clear(); // joins
        ReaderThread(next_, count_, job_).Run();
    }

private:
    std::atomic<std::size_t> next_{0};
    std::size_t count_ = 0;
    std::function<void(std::size_t)> job_ = [](std::size_t) {};
    std::vector<std::unique_ptr<ReaderThread>> threads_;
};

bool Read(PRS::PresetFormatVSD& sound, const GP::FilePath& path) {
    return sound.ReadFromFile(path) == SND::SoundResult::Ok;
}

// One file of the window: what the readers found, for the library's thread to decide on.
struct RescanFile {
    GP::FilePath path;
    std::u16string name;
    std::optional<FileFingerprint> fingerprint;
    bool skippable = false; // the fingerprint matches the last rescan's
    bool infoRead = false;
    bool infoLoaded = false; // a sound file, whatever its inner name
    bool infoOk = false;
    bool soundRead = false;
    bool soundOk = false;
    PRS::PresetFormatVSD info;
    std::unique_ptr<PRS::PresetFormatVSD> sound;

    void ReadInfo() {
        info.infoOnly = true;
        infoLoaded = Read(info, path);
        infoOk = infoLoaded && info.soundInfo.name == name;
        infoRead = true;
    }
    void ReadSound() {
        sound = std::make_unique<PRS::PresetFormatVSD>();
        soundOk = Read(*sound, path) && sound->soundInfo.name == name;
        soundRead = true;
    }
};

std::int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::uint64_t TV4BrowserManager::ItemDigest(DB::Item item) const {
    TextDigest digest;
    std::u16string text;
    for (const std::u16string_view key :
         {ItemKey::Url, ItemKey::Name, ItemKey::Author, ItemKey::Comment, ItemKey::Bank}) {
        text.clear();
        (void)GetItemString(item, key, text);
        digest.Add(text);
    }
    std::vector<std::u16string> list;
    (void)GetItemStringList(item, DB::AttributeRef(ItemKey::Components), list);
    digest.Add(u"components");
    for (const std::u16string& component : list)
        digest.Add(component);
    list.clear();
    for (const std::u16string& tag : item.GetTags())
        list.push_back(tag);
    std::sort(list.begin(), list.end());
    digest.Add(u"tags");
    for (const std::u16string& tag : list)
        digest.Add(tag);
    return digest.Value();
}

GP::FilePath TV4BrowserManager::GetFingerprintFilePath() const {
    return GP::FilePath(databaseFilePath_ + std::u16string(kFingerprintSuffix));
}

bool TV4BrowserManager::RescanPresetFolder(const GP::FilePath& folder, const BrowserProgress& progress) {
    const std::u16string directory = folder.GetDirectory(true);
    const GP::FilePath fingerprintFile = GetFingerprintFilePath();
    const bool keepFingerprints = !databaseFilePath_.empty();
    SoundFingerprints last;
    if (keepFingerprints) (void)last.Load(fingerprintFile, directory);
    SoundFingerprints next(directory);
    const std::int64_t settledBefore = NowNanoseconds() - SoundFingerprints::kSettledNanoseconds;
    const auto remember = [&](const RescanFile& file, std::uint64_t itemDigest) {
        const FileFingerprint& print = *file.fingerprint;
        if (print.modified < settledBefore && print.changed < settledBefore) next.Set(file.name, {print, itemDigest});
    };
    const auto knownItem = [&](const RescanFile& file) {
        return FindItemByUrlValue(GetUrlValue(MakeTV4RackPresetUrl(file.name)));
    };
    const auto unchangedOnDisk = [&](const RescanFile& file) {
        const FingerprintEntry* entry = last.Find(file.name);
        return entry && file.fingerprint && entry->file == *file.fingerprint;
    };
    // The last rescan's verdict still holds: the file is as it was, and so is its item (or it was refused).
    const auto stillHolds = [&](const RescanFile& file) {
        if (!unchangedOnDisk(file)) return false;
        const FingerprintEntry* entry = last.Find(file.name);
        if (entry->itemDigest == 0) return true;
        const DB::Item item = knownItem(file);
        return item.IsValid() && ItemDigest(item) == entry->itemDigest;
    };

    const std::vector<GP::FilePath> paths = ListSoundFiles(folder);
    using Window = std::vector<std::unique_ptr<RescanFile>>;
    // The next window's files, their infos read, and the whole files its items are likely to need being read on
    // the readers. The guess is made before the files ahead of it are taken; one that proves wrong only costs a
    // read on this thread.
    const auto readAhead = [&](std::size_t start, Window& window, std::unique_ptr<ReaderBatch>& sounds) {
        const std::size_t count = std::min(kWindow, paths.size() - start);
        window.clear();
        window.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            auto file = std::make_unique<RescanFile>();
            file->path = paths[start + i];
            file->name = file->path.GetFileName(false);
            // Taken before the file is read: a change while it is read shows at the next rescan.
            file->fingerprint = ReadFileFingerprint(file->path);
            file->skippable = unchangedOnDisk(*file);
            window.push_back(std::move(file));
        }
        std::vector<RescanFile*> infos;
        for (const auto& file : window)
            if (!file->skippable) infos.push_back(file.get());
        ReaderBatch(infos.size(), [&](std::size_t i) { infos[i]->ReadInfo(); }).Wait();
        std::vector<RescanFile*> wholes;
        for (const auto& file : window) {
            if (file->skippable || !file->infoOk) continue;
            const DB::Item known = knownItem(*file);
            if (!known.IsValid() || !ItemHoldsSoundInfo(known, file->info.soundInfo, true))
                wholes.push_back(file.get());
        }
        sounds = std::make_unique<ReaderBatch>(wholes.size(), [wholes](std::size_t i) { wholes[i]->ReadSound(); });
    };

    int total = 0;
    int imported = 0;
    Window window;
    Window ahead;
    std::unique_ptr<ReaderBatch> sounds;
    std::unique_ptr<ReaderBatch> aheadSounds;
    if (!paths.empty()) readAhead(0, ahead, aheadSounds);
    for (std::size_t start = 0; start < paths.size(); start += kWindow) {
        window.swap(ahead);
        sounds = std::move(aheadSounds);
        // The files of this window are read; the next window is read while this one is taken.
        sounds->Wait();
        if (start + kWindow < paths.size()) readAhead(start + kWindow, ahead, aheadSounds);

        for (const auto& owned : window) {
            RescanFile& file = *owned;
            if (progress) progress(file.path.GetFileName(true));
            ++total;
            if (stillHolds(file)) {
                next.Set(file.name, *last.Find(file.name));
                continue;
            }
            if (!file.infoRead) file.ReadInfo();
            if (!file.infoOk) {
                // A readable file of another inner name stays refused until it changes.
                if (file.fingerprint && file.infoLoaded) remember(file, 0);
                continue;
            }
            const DB::Item known = knownItem(file);
            if (known.IsValid() && ItemHoldsSoundInfo(known, file.info.soundInfo, true)) {
                if (file.fingerprint) remember(file, ItemDigest(known));
                continue;
            }
            if (!file.soundRead) file.ReadSound();
            if (!file.soundOk) continue;
            const AddPresetFileResult added = AddLoadedSound(*file.sound, true, true, true);
            if (added.changed) ++imported;
            // A file whose tags are assigned at every rescan (an attribute without user-set text) is never skipped.
            if (file.fingerprint && added.item.IsValid() && ItemHoldsSoundInfo(added.item, file.sound->soundInfo, true))
                remember(file, ItemDigest(added.item));
            file.sound.reset();
        }
    }
    const bool committed = imported == 0 || DB::AttributeStore::Instance().Commit();
    // Only what the store now holds may be remembered; a failed save of the record leaves the last one, whose
    // entries each still compare the file and its item.
    if (keepFingerprints && committed) (void)next.Save(fingerprintFile);
    // After a restore of the factory content the hierarchy may hold tags of sounds that are gone.
    bool restored = false;
    (void)GP::ReadRegistryBool(kFactoryContentRestoredSetting, false, restored, GP::SettingsScope::User);
    if (restored) {
        (void)GP::WriteRegistryBool(kFactoryContentRestoredSetting, false);
        RemoveUnusedTags(true, true);
    }
    GP::DebugPrintf("%d overall presets, %d were imported and %d were rejected\n", total, imported, total - imported);
    return imported > 0;
}

} // namespace MV::PM::MGR
