/*
 * Runs the preset bank command on one folder of bank files. RunBanks starts an instrument without
 * audio input or output of its own, gives a preset manager the folder, and then works in a fixed
 * order: delete a bank, store a sound, and finally either search or list. A stored sound travels
 * from its file into the instrument, from there as a state stream into a preset, and so into a
 * bank that is saved at once. The first step that fails ends the run with a message.
 */
#include "host/command/Banks.h"

#include "engine/components/DatabaseRackModel.h"
#include "gp/files/FileOperations.h"
#include "gp/storage/Stream.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/SoundFiles.h"
#include "presets/banks/PresetManager.h"
#include "uia/app/AsyncEventTarget.h"

#include <chrono>
#include <filesystem>
#include <iomanip>
#include <thread>

namespace MV::HOST {

namespace {

constexpr double kSampleRate = 48000.0;
constexpr auto kLongestSearch = std::chrono::seconds(30);

// The command is the GUI thread here: it pumps the search's posts itself.
bool FindPresets(PM::MGR::PresetManager& manager, const std::string& text, std::ostream& out, std::string& error) {
    // The facility must exist before the search starts, because the loop below delivers the posts
    // through it; it is destroyed only after the search has been stopped.
    if (!UIA::AsyncEvents::CreateFacility()) {
        error = "the search could not start";
        return false;
    }
    PM::MGR::PresetSearchCriteria criteria;
    criteria.SetFreeText(GP::Utf8ToWString(text));
    manager.StartSearch(criteria, nullptr);
    // The steady clock keeps the limit right when the system's time is changed during the search.
    const auto deadline = std::chrono::steady_clock::now() + kLongestSearch;
    PM::MGR::SearchResults& results = manager.GetSearchResults();
    // The results become complete through the posts delivered here; merely sleeping until the
    // deadline would not run them.
    while (!results.IsComplete() && std::chrono::steady_clock::now() < deadline) {
        UIA::AsyncEvents::DeliverPosted();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Read once, so that the printing, the message and the return value agree. After a timeout no
    // hits are printed, not even those found so far.
    const bool complete = results.IsComplete();
    for (int i = 0; complete && i < results.GetHitCount(); ++i) {
        const PM::MGR::Bank* bank = results.GetHitBank(i);
        out << GP::WStringToUtf8(bank->GetName()) << " / " << bank->IndexOf(results.GetHitPreset(i)) << ": "
            << GP::WStringToUtf8(results.GetHitPreset(i)->GetName()) << "\n";
    }
    manager.StopSearch();
    UIA::AsyncEvents::DestroyFacility();
    if (!complete) error = "the search did not end in time";
    return complete;
}

// The instrument's current sound as a preset named after the sound file.
std::unique_ptr<PM::MGR::Preset> CurrentSoundAsPreset(TAV::AUDIO::TolvarAudioClassTV& instrument,
                                                      const std::string& soundPath) {
    auto preset = instrument.CreatePreset();
    if (!preset) return nullptr;
    // For "sounds/Lead.vsd" the preset is named "Lead".
    preset->SetName(GP::Utf8ToWString(std::filesystem::path(soundPath).stem().string()));
    // The state goes out of the instrument and into the preset through this one stream, which is
    // rewound in between so that ReadContent starts at its beginning.
    GP::MemoryStream stream;
    if (!stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 8192, 8192) ||
        !instrument.WriteState(stream, *preset))
        return nullptr;
    (void)stream.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    if (!preset->ReadContent(stream)) return nullptr;
    return preset;
}

// The comparison is exact, capitals included, and the first match wins. Null means that there is
// no such bank.
PM::MGR::Bank* FindBankByName(const PM::MGR::PresetManager& manager, const std::u16string& name) {
    for (int i = 0; i < manager.GetBankCount(); ++i)
        if (manager.GetBankAt(i)->GetName() == name) return manager.GetBankAt(i);
    return nullptr;
}

bool StoreSound(TAV::AUDIO::TolvarAudioClassTV& instrument, PM::MGR::PresetManager& manager, const BankArguments& a,
                std::string& error) {
    // The name is made valid before the search, as it also is for a removal, so that a bank is
    // found again under the name it was given. Without a name the sound goes into "New Bank".
    const std::u16string bankName =
        PM::MGR::PresetManager::MakeValidFileName(GP::Utf8ToWString(a.bank.empty() ? std::string("New Bank") : a.bank));
    if (!PM::MGR::Bank::IsSafeName(bankName)) {
        error = "\"" + a.bank + "\" cannot be the name of a bank file";
        return false;
    }
    // The bank is looked up or made only after the sound has become a preset, so a sound that
    // cannot be loaded leaves no new bank behind.
    if (!LoadSound(instrument, a.sound, error)) return false;
    auto preset = CurrentSoundAsPreset(instrument, a.sound);
    if (!preset) {
        error = "the sound of " + a.sound + " could not be made a preset";
        return false;
    }
    PM::MGR::Bank* bank = FindBankByName(manager, bankName);
    if (bank == nullptr) {
        bank = manager.NewBank();
        if (bank == nullptr || !bank->SetName(bankName)) {
            error = "the bank " + a.bank + " could not be made";
            return false;
        }
    }
    if (!bank->StorePreset(std::move(preset))) {
        error = "the bank " + GP::WStringToUtf8(bank->GetName()) + " is full";
        return false;
    }
    if (!bank->Save(true)) {
        error = "the bank " + GP::WStringToUtf8(bank->GetName()) + " could not be saved into " + a.folder;
        return false;
    }
    return true;
}

} // namespace

bool RunBanks(const BankArguments& a, std::ostream& out, std::string& error) {
    GP::FilePath folder;
    // The directory is passed with a trailing '/'. An empty folder is tested first, since back()
    // may not be called on an empty string; it is refused just below.
    folder.SetDirectory(GP::Utf8ToWString(a.folder.empty() || a.folder.back() == '/' ? a.folder : a.folder + "/"),
                        true);
    if (a.folder.empty() || !GP::DirectoryExists(folder)) {
        error = "there is no folder " + a.folder;
        return false;
    }
    TAV::AUDIO::TolvarAudioClassTV instrument;
    instrument.SetRackModel(std::make_unique<TAV::AUDIO::DatabaseRackModel>(MakeCatalogue()));
    if (!instrument.Initialize(nullptr, {1, 2})) {
        error = "the audio engine did not start";
        return false;
    }
    instrument.SetSampleRate(kSampleRate);

    // The manager is given the instrument's address, so it is declared after it and destroyed
    // before it.
    PM::MGR::PresetManager manager(&instrument);
    manager.SetPresetFolder(folder);
    manager.RefreshBanks();
    // Deletion comes before storing: naming the same bank for both replaces it with a new one that
    // holds just the stored sound.
    if (!a.remove.empty()) {
        PM::MGR::Bank* bank =
            FindBankByName(manager, PM::MGR::PresetManager::MakeValidFileName(GP::Utf8ToWString(a.remove)));
        if (bank == nullptr || !manager.DeleteBank(bank)) {
            error = "the folder has no bank " + a.remove;
            return false;
        }
    }
    if (!a.sound.empty() && !StoreSound(instrument, manager, a, error)) return false;
    if (!a.find.empty()) return FindPresets(manager, a.find, out, error);

    for (int i = 0; i < manager.GetBankCount(); ++i) {
        const PM::MGR::Bank& bank = *manager.GetBankAt(i);
        out << GP::WStringToUtf8(bank.GetName()) << (bank.IsProtected() ? " (protected)" : "") << "\n";
        // Empty slots are skipped but still counted, so the number printed is the slot's own
        // position, from 0.
        for (int slot = 0; slot < bank.GetSlotCount(); ++slot)
            if (const PM::MGR::Preset* preset = bank.GetSlot(slot))
                out << "  " << std::setw(3) << slot << "  " << GP::WStringToUtf8(preset->GetName()) << "\n";
    }
    return true;
}

} // namespace MV::HOST
