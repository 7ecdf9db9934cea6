/*
 * Owns an instance's preset manager and browser manager and makes each of them on request. The
 * preset manager is built at its first use and gets a default bank folder if it has none. The
 * browser manager is built by CreateBrowserManager or handed in through SetBrowserManager, and the
 * controller calls go through it.
 */
#include "presets/library/Synth.h"

#include "gp/files/FileOperations.h"
#include "presets/banks/PresetManager.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/store/StoreFolders.h"

#include <cassert>
#include <new>

namespace MV::PM::MGR {

Synth::Synth(std::string productName)
    : productName_(std::move(productName)) {}

// The store every instance shares is committed by the module once an instance is gone (host/lv2), after this.
Synth::~Synth() {
    // The banks go while the browser manager still exists. Both types are only forward-declared in
    // the header, so their deletion needs the full definitions included here.
    presetManager_.reset();
    browserManager_.reset();
}

PresetManager& Synth::GetPresetManager() {
    if (presetManager_) return *presetManager_;
    presetManager_ = std::make_unique<PresetManager>(this);
    if (presetManager_->GetPresetFolder().IsEmpty()) {
        GP::FilePath folder;
        if (GP::GetUserContentRoot(folder)) {
            GP::AppendMakerSubfolder(folder, false, u"Banks");
            (void)GP::CreateDirectoryTree(folder);
            presetManager_->SetPresetFolder(folder);
        }
    }
    presetManager_->RefreshBanks();
    return *presetManager_;
}

std::unique_ptr<Preset> Synth::CreatePreset() {
    // Only a failed allocation gives null; an exception from the constructor still passes through.
    return std::unique_ptr<Preset>(new (std::nothrow) Preset());
}

void Synth::CreateBrowserManager() {
    // A manager already set through SetBrowserManager is kept.
    if (browserManager_) return;
    const GP::FilePath database = DB::MakeDatabaseFilePath();
    GP::FilePath sounds;
    GP::FilePath componentPresets;
    (void)DB::GetSoundsFolder(sounds);
    (void)GP::GetComponentPresetsFolder(componentPresets);
    const std::u16string directory = database.GetDirectory(true);
    browserManager_ = std::make_unique<TV4BrowserManager>(
        database.GetFullPath(), directory, directory, sounds.GetDirectory(true), componentPresets.GetDirectory(true));
}

void Synth::SetBrowserManager(std::unique_ptr<TV4BrowserManager> manager) {
    browserManager_ = std::move(manager);
}

TAV::GUI::TV4BrowserController& Synth::GetBrowserController() const {
    assert(HasBrowserController());
    return *browserManager_->GetController();
}

bool Synth::HasBrowserController() const {
    return browserManager_ && browserManager_->GetController() != nullptr;
}

} // namespace MV::PM::MGR
