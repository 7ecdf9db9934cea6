/*
 * Carries out the library command: synchronise, import, store, rename, and at the end either
 * render audio through a preset or print a list. RunLibrary checks the arguments and reads the
 * audio before it opens the library, then builds an instrument and works through its browser
 * manager. The steps run in that fixed order on the same library, so a later one sees what an
 * earlier one changed. Each helper that can fail returns false with a message, which ends the run;
 * LibraryScope commits the library on every way out.
 */
#include "host/command/Library.h"

#include "engine/components/DatabaseRackModel.h"
#include "gp/files/FileOperations.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/AudioFiles.h"
#include "host/command/OfflineRender.h"
#include "host/command/SoundFiles.h"
#include "presets/browser/BrowserResults.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/store/SoundDatabase.h"

#include <algorithm>
#include <optional>

namespace MV::HOST {

namespace {

using PM::MGR::ItemKey::Author;
using PM::MGR::ItemKey::Name;

constexpr double kSampleRate = 48000.0;
constexpr std::size_t kMaxTagLevels = 3;

// The library of the user's data folder for the command's life.
class LibraryScope {
public:
    LibraryScope() { DB::InitSoundDatabaseForApp(); }
    ~LibraryScope() {
        // The commit comes before the exit, and also runs when a step has failed, so the changes
        // of the steps before it are kept.
        DB::CommitSoundDatabase();
        DB::ExitSoundDatabaseForApp();
    }
    LibraryScope(const LibraryScope&) = delete;
    LibraryScope& operator=(const LibraryScope&) = delete;
};

// Splits "Bass/Clean" into its levels under the rack preset root. Nothing is returned, and error
// is set, for an empty part, a tab or a fourth level.
std::optional<DB::TagPath> ParseTag(const std::string& text, std::string& error) {
    DB::TagPath path;
    path.SetRoot(DB::kRackPresetRoot);
    std::size_t level = 0;
    std::size_t start = 0;
    // The test is <= so that a '/' at the end is caught. In "Bass/" the next start is 5, equal to
    // the size, and the part found there is empty and refused. After "Bass/Clean" the start is 11,
    // past the size of 10, and the loop ends.
    while (start <= text.size()) {
        const std::size_t slash = std::min(text.find('/', start), text.size());
        const std::u16string part = GP::Utf8ToWString(text.substr(start, slash - start));
        if (part.empty() || part.find(u'\t') != std::u16string::npos || ++level > kMaxTagLevels) {
            error = "\"" + text + "\" is not a tag path of one to three levels joined by '/'";
            return std::nullopt;
        }
        if (level == 1) path.SetFirstLevel(part);
        if (level == 2) path.SetSecondLevel(part);
        if (level == 3) path.SetThirdLevel(part);
        start = slash + 1;
    }
    return path;
}

// The reverse of ParseTag, for printing. Text that does not parse into levels is shown as it
// stands, and the root is put in front only when its kind is not 0.
std::string TagText(const std::u16string& tag) {
    const DB::TagPath path = DB::TagPath::Parse(tag);
    if (path.GetDepth() == 0) return GP::WStringToUtf8(tag);
    std::string text;
    for (unsigned level = 1; level <= path.GetDepth(); ++level)
        text += (level > 1 ? "/" : "") + GP::WStringToUtf8(path.GetLevel(level));
    return path.GetRootKind() == 0 ? text : GP::WStringToUtf8(path.GetRoot()) + text;
}

// An invalid item means that there is no such preset, and error is then already set; callers test
// IsValid and return.
DB::Item FindPreset(PM::MGR::TV4BrowserManager& manager, const std::string& name, std::string& error) {
    const DB::Item item = manager.FindItemByUrl(PM::MGR::MakeTV4RackPresetUrl(GP::Utf8ToWString(name)));
    if (!item.IsValid()) error = "the library has no preset \"" + name + "\"";
    return item;
}

// The manager's own message is preferred; the fallback keeps the error from being empty.
std::string LastError(const PM::MGR::TV4BrowserManager& manager, const std::string& fallback) {
    const std::u16string message = manager.GetLastError();
    return message.empty() ? fallback : GP::WStringToUtf8(message);
}

// Needs importFrom not to be empty, which RunLibrary sees to, because back() is called on it.
// Files left out are counted in the output and do not make the import fail.
bool Import(PM::MGR::TV4BrowserManager& manager, const LibraryArguments& a, const DB::TagPath* tag, std::ostream& out,
            std::string& error) {
    GP::FilePath folder;
    folder.SetDirectory(GP::Utf8ToWString(a.importFrom.back() == '/' ? a.importFrom : a.importFrom + "/"), true);
    if (!GP::DirectoryExists(folder)) {
        error = "there is no folder " + a.importFrom;
        return false;
    }
    int rejected = 0;
    const int imported = manager.ImportSoundFolder(folder, tag, {}, &rejected);
    out << "imported " << imported << ", left " << rejected << "\n";
    return true;
}

void Sync(PM::MGR::TV4BrowserManager& manager, std::ostream& out) {
    // The log collects the removals of this call, and they are added to those of the start-up: 3
    // there and 2 here print "dropped 5".
    PM::MGR::TV4BrowserLog log;
    (void)manager.RemoveMissingPresets(log);
    GP::FilePath sounds;
    sounds.SetDirectory(manager.GetSoundsFolder(), true);
    (void)manager.RescanPresetFolder(sounds, {});
    // The instance's start-up has already synchronised the library once; what it dropped counts too.
    out << "dropped " << manager.GetLastSynchronisation().removed + log.Count(PM::MGR::BrowserLogKind::PresetRemoved)
        << "\n";
}

// Stores the rack as it stands, after loading the sound if one is given. With replace and a preset
// of that name, that preset is overwritten and the tag is not used; with replace but no such
// preset, a new one is made as usual.
bool Store(TAV::AUDIO::TolvarAudioClassTV& instrument, PM::MGR::TV4BrowserManager& manager, const LibraryArguments& a,
           const DB::TagPath* tag, std::string& error) {
    if (!a.sound.empty() && !LoadSound(instrument, a.sound, error)) return false;
    const DB::Item existing = manager.FindItemByUrl(PM::MGR::MakeTV4RackPresetUrl(GP::Utf8ToWString(a.storeAs)));
    if (a.replace && existing.IsValid()) {
        if (manager.SaveRackToPreset(existing).IsValid()) return true;
        error = LastError(manager, "the preset could not be stored");
        return false;
    }
    if (manager.SaveRackAsNewPreset(GP::Utf8ToWString(a.storeAs), tag).IsValid()) return true;
    error = LastError(manager, "the preset could not be stored");
    return false;
}

bool Rename(PM::MGR::TV4BrowserManager& manager, const LibraryArguments& a, std::string& error) {
    // An unknown name ends here with the message that FindPreset set.
    const DB::Item item = FindPreset(manager, a.renameFrom, error);
    if (!item.IsValid()) return false;
    if (manager.RenamePreset(item, GP::Utf8ToWString(a.renameTo), true).IsValid()) return true;
    error = LastError(manager, "the preset could not be renamed");
    return false;
}

bool LoadAndRender(TAV::AUDIO::TolvarAudioClassTV& instrument, PM::MGR::TV4BrowserManager& manager,
                   const LibraryArguments& a, const AudioData& in, std::string& error) {
    const DB::Item item = FindPreset(manager, a.load, error);
    if (!item.IsValid()) return false;
    if (!manager.LoadPresetItem(item)) {
        error = LastError(manager, "the preset could not be loaded");
        return false;
    }
    AudioData out;
    // The WAV's header takes its rate from here; without this line a 44100 Hz render would be
    // labelled with the default of 48000.
    out.sampleRate = in.sampleRate;
    std::u16string renderError;
    if (!RenderOffline(instrument, in.channels, in.sampleRate, {}, out.channels, renderError)) {
        error = GP::WStringToUtf8(renderError);
        return false;
    }
    return WriteFloatWav(a.output, out, error);
}

// Prints one line for each preset found: name, author and tags, parted by tabs. A tag with no
// other condition is queried directly; any other mix is built up as one query term.
void List(PM::MGR::TV4BrowserManager& manager, const LibraryArguments& a, const DB::TagPath* tag, std::ostream& out) {
    // The preset order is used only together with a tag; without one, byOrder has no effect and
    // the names decide.
    const auto mode = tag && a.byOrder ? PM::MGR::ResultSort::PresetOrder : PM::MGR::ResultSort::NameAscending;
    PM::MGR::TV4BrowserQueryResults results;
    if (tag && a.find.empty() && a.author.empty()) {
        (void)PM::MGR::QueryTagPath(*tag, results, mode);
    } else {
        // The term starts from the tag or, without one, from all rack presets. The text and the
        // author are then joined to it with And, so a preset must meet every condition given.
        DB::QueryTerm term;
        if (tag)
            (void)PM::MGR::TV4BrowserManager::BuildTagQuery(term, *tag, true);
        else
            term = DB::QueryTerm(DB::AttributeRef(PM::MGR::ItemKey::ItemType),
                                 DB::AttributeValue(std::u16string(PM::MGR::kRackPresetItemType)));
        if (!a.find.empty()) {
            DB::QueryTerm text;
            text.kind = static_cast<std::int32_t>(DB::TermKind::AnyText);
            text.secondText = GP::Utf8ToWString(a.find);
            term = DB::QueryTerm::And(term, text);
        }
        if (!a.author.empty())
            term = DB::QueryTerm::And(term, DB::QueryTerm(DB::AttributeRef(Author), GP::Utf8ToWString(a.author)));
        if (tag) results.SetTagText(tag->ToText(-1, true));
        (void)PM::MGR::FillResults(DB::Query(term, {}), results, mode);
    }
    for (const auto& entry : results.Entries()) {
        std::u16string name;
        std::u16string author;
        (void)manager.GetItemString(entry.item, Name, name);
        (void)manager.GetItemString(entry.item, Author, author);
        std::vector<std::u16string> tags;
        manager.GetItemTags(entry.item, tags);
        // Sorted so that the printed tags do not depend on the order in which the manager returns
        // them.
        std::sort(tags.begin(), tags.end());
        std::string tagList;
        for (const std::u16string& t : tags)
            tagList += (tagList.empty() ? "" : ", ") + TagText(t);
        out << GP::WStringToUtf8(name) << "\t" << GP::WStringToUtf8(author) << "\t" << tagList << "\n";
    }
}

} // namespace

bool RunLibrary(const LibraryArguments& a, std::ostream& out, std::string& error) {
    std::optional<DB::TagPath> tag;
    // The assignment inside the condition is intended: an empty result means that the tag was
    // refused, with error set.
    if (!a.tag.empty() && !(tag = ParseTag(a.tag, error))) return false;
    if (!a.load.empty() && (a.input.empty() || a.output.empty())) {
        error = "--load needs the audio file to play and the WAV file to write";
        return false;
    }
    // The rack is made for the audio it is to play.
    AudioData in;
    if (!a.load.empty() && !ReadAudioFile(a.input, in, error)) return false;
    // Declared before the instrument, so that the instrument is gone when the library is committed
    // and closed.
    const LibraryScope library;
    TAV::AUDIO::TolvarAudioClassTV instrument;
    instrument.SetRackModel(std::make_unique<TAV::AUDIO::DatabaseRackModel>(MakeCatalogue()));
    // Without a preset to load there is no audio, and the instrument gets one input and 48000 Hz.
    const int inputs = in.channels.empty() ? 1 : static_cast<int>(in.channels.size());
    if (!instrument.Initialize(nullptr, {inputs, 2})) {
        error = "the audio engine did not start";
        return false;
    }
    instrument.SetSampleRate(in.channels.empty() ? kSampleRate : in.sampleRate);
    PM::MGR::TV4BrowserManager* manager = instrument.GetBrowserManager();
    if (manager == nullptr) {
        error = "the sound library could not be opened";
        return false;
    }
    // Null stands for "no tag given" in all the helpers; the pointer refers to the local above,
    // which outlives their calls.
    const DB::TagPath* tagPath = tag ? &*tag : nullptr;
    if (a.sync) Sync(*manager, out);
    if (!a.importFrom.empty() && !Import(*manager, a, tagPath, out, error)) return false;
    if (!a.storeAs.empty() && !Store(instrument, *manager, a, tagPath, error)) return false;
    if (!a.renameFrom.empty() && !Rename(*manager, a, error)) return false;
    // Rendering takes the place of the list, so nothing is listed after a load.
    if (!a.load.empty()) return LoadAndRender(instrument, *manager, a, in, error);
    List(*manager, a, tagPath, out);
    return true;
}

} // namespace MV::HOST
