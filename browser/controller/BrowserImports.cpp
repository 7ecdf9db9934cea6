// The controller's synchronisation with the disk at the first editor opening, and the imports: the previous
// version's banks and templates, the sounds folder's rescan, and the bank and sound files dropped on the browser.
// The long ones run on the worker one after another, each a busy stretch of its own with its status over the editor.

#include "browser/controller/BrowserTexts.h"
#include "browser/controller/PreviousVersionContent.h"
#include "browser/controller/TV4BrowserController.h"
#include "gp/files/FileOperations.h"
#include "gp/files/FilePath.h"
#include "gp/settings/Registry.h"

namespace MV::TAV::GUI {

using namespace BrowserTexts;

namespace {

constexpr std::string_view kImportTV3BanksSetting = "ImportTV3Banks";
constexpr std::string_view kRescanDatabaseSetting = "RescanDatabase";
constexpr std::u16string_view kTV3TemplateBank = u"TV3";

// The message's "%i" replaced by the count.
std::u16string WithCount(std::u16string_view text, int count) {
    const std::string digits = std::to_string(count);
    std::u16string out(text);
    if (const std::size_t at = out.find(u"%i"); at != std::u16string::npos)
        out.replace(at, 2, std::u16string(digits.begin(), digits.end()));
    return out;
}

// Reads a run-once setting (absent counts as set) and clears it.
bool TakeRunOnceSetting(std::string_view name) {
    bool run = true;
    (void)GP::ReadRegistryBool(name, true, run);
    (void)GP::WriteRegistryBool(name, false);
    return run;
}

} // namespace

void TV4BrowserController::SynchronizeDatabase() {
    if (IsSynchronised()) return;
    // The instance's start synchronised already; what went or came since then is added to its counts.
    const PresetLibrary::SynchronisationCounts atStart = library.GetLastSynchronisation();
    if (const int removed = atStart.removed + library.RemoveMissingPresets(); removed > 0)
        Tell({"SyncDatabaseDialog", BrowserQuestion::kButtonsOk,
              WithCount(u"%i Presets have been removed from Database, because they are missing on Disk!", removed),
              Translate("Synchronize Database!")});
    if (const int added = atStart.added + library.ImportExpansionPresets(); added > 0)
        Tell({"ImportTVEPDialog", BrowserQuestion::kButtonsOk,
              WithCount(u"%i TVEP-Presets have been added to Database!", added), Translate("Import TVEP Presets!")});
    if (TakeRunOnceSetting(kImportTV3BanksSetting)) ImportTV3Presets();
    if (TakeRunOnceSetting(kRescanDatabaseSetting)) RescanDatabase();
    SetSynchronised();
}

bool TV4BrowserController::ImportTV3Presets() {
    const std::u16string folder = GetPreviousVersionContentFolder();
    // A user who never had the previous version is not asked about its banks.
    if (!FolderExists(folder)) return false;
    const std::int32_t answer =
        Ask({"AskIfImportTV3Presets", BrowserQuestion::kButtonsYesNo, Translate("Do you want to import Tolvar 3 banks"),
             Translate("Tolvar 3 sound banks detected")});
    if (!BrowserQuestion::IsYes(answer)) return false;
    ImportTV3Banks(folder);
    ImportTV3ComponentPresets(folder + std::u16string(kComponentTemplatesFolderName), std::u16string(kTV3TemplateBank));
    return true;
}

void TV4BrowserController::QueueLongOperation(std::function<void(const PresetLibrary::Progress&)> import) {
    QueueTask([this, import = std::move(import)] {
        OperationStarted();
            import([this](const std::u16string& text) { ShowStatus(text, false);
    });
},
        [this] {
    OperationEnded(); });
}

bool TV4BrowserController::ImportTV3Banks(const std::u16string& folder) {
    if (!FolderExists(folder)) return false;
    QueueLongOperation([this, folder](const PresetLibrary::Progress& progress) {
        (void)library.ImportTV3BankFolder(folder, progress);
    });
    return true;
}

bool TV4BrowserController::ImportTV3ComponentPresets(const std::u16string& folder, const std::u16string& bankName) {
    if (!FolderExists(folder)) return false;
    QueueLongOperation([this, folder, bankName](const PresetLibrary::Progress& progress) {
        (void)library.ImportTV3ComponentTemplates(folder, bankName, progress);
    });
    return true;
}

bool TV4BrowserController::ImportDroppedBank(const std::u16string& file) {
    if (!GP::FileExists(GP::FilePath(file))) return false;
    QueueLongOperation(
        [this, file](const PresetLibrary::Progress& progress) { (void)library.ImportTV3BankFile(file, progress); });
    return true;
}

void TV4BrowserController::RescanDatabase() {
    // The tree is refilled from what the rescan finds; a selection kept from before would name tags that went.
    if (view != nullptr && !OnWorker()) view->ClearRootTagSelection();
    QueueLongOperation([this](const PresetLibrary::Progress& progress) {
        (void)library.RescanSoundsFolder(
            [&progress](const std::u16string& file) { progress(u"Importing ... " + file); });
    });
    QueueLongOperation([this](const PresetLibrary::Progress& progress) {
        // The views hear of the new items on their own thread.
        if (library.RegisterComponentPresets(progress))
            PostToGuiThread([this] { library.ItemsChanged().Emit(); }, false);
    });
}

void TV4BrowserController::OperationStarted() {
    busy.store(true, std::memory_order_release);
    PostToGuiThread(
        [this] {
            if (!OnWorker() && view != nullptr) view->SetPanelsEnabled(false);
        },
        false);
}

void TV4BrowserController::OperationEnded() {
    ShowStatus({}, true);
    busy.store(false, std::memory_order_release);
    PostToGuiThread(
        [this] {
            if (!OnWorker() && view != nullptr) view->SetPanelsEnabled(true);
        },
        false);
    // What the list shows may have changed with the library.
    if (!HasView()) RefreshResults();
}

void TV4BrowserController::ShowStatus(const std::u16string& text, bool wait) {
    PostToGuiThread(
        [this, text] {
            if (view != nullptr && !OnWorker()) view->ShowStatus(text);
        },
        wait);
}

bool TV4BrowserController::ImportDroppedSound(const std::u16string& file) {
    const MV::DB::TagPath path = GetActiveTagPath();
    return library.ImportSoundFile(file, path.GetDepth() > 0 ? &path : nullptr);
}

} // namespace MV::TAV::GUI
