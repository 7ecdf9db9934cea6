#pragma once
// The banks of one plug-in instance: the list of banks found as bank files in the preset manager's folder, in the
// user's order, the current bank, and the edit buffer (a copy of the sound being worked on). It connects the banks
// with the instrument (the Synth) and with the view that shows them. Every change of the list is an undo command,
// so a removed bank lives on in the history until the history lets it go.
//
// GUI thread only. The Synth and the view, when given, outlive the manager.

#include "presets/banks/Bank.h"
#include "presets/banks/PresetSearch.h"
#include "presets/library/Synth.h"

#include <memory>
#include <string>
#include <vector>

namespace MV::PM::MGR {

class RemoveBank;

// What shows the banks: told to redraw, and asked the banks' questions.
class PresetManagerView {
public:
    virtual void Refresh() = 0;
    // The current preset changed; with load the instrument now plays it, and what shows the sound follows.
    virtual void RefreshViews(bool /*load*/) {}
    // See PresetCollectionOwner::ApplyShownProperties.
    virtual void ApplyShownProperties(Preset& /*preset*/) {}
    // A named yes-or-no question; the answer may be remembered under its name.
    [[nodiscard]] virtual bool Ask(const char* name, const std::u16string& title, const std::u16string& text) = 0;

protected:
    ~PresetManagerView() = default;
};

class PresetManager : public UndoSubscriber, public PresetCollectionOwner {
public:
    // nameText prefixes the folder setting's name.
    explicit PresetManager(Synth* synth, std::string nameText = "Tolvar");
    ~PresetManager() override;
    PresetManager(const PresetManager&) = delete;
    PresetManager& operator=(const PresetManager&) = delete;

    UndoBuffer* GetUndoBuffer() override { return &undoBuffer_; }
    std::unique_ptr<Preset> CreatePreset() override;
    void OnCollectionChanged(PresetCollection& /*collection*/) override { Refresh(); }
    void RedrawPresetForm() override;
    // The view's RefreshViews (true) follows a load that took.
    void LoadPresetIntoSynth(Preset& preset) override;
    [[nodiscard]] GP::FilePath GetPresetManagerFolder() const override { return GetPresetFolder(); }
    [[nodiscard]] bool Ask(const char* name, const std::u16string& title, const std::u16string& text) override;
    Bank* NewBank() override;
    [[nodiscard]] bool HoldsBank(const Bank* bank) const override { return IndexOfBank(bank) >= 0; }
    void NameOverflowBank(Bank& overflow, const Bank& bank) override;
    void SelectBank(Bank& bank, bool reselectPreset) override { (void)SelectBankByPointer(&bank, reselectPreset); }
    [[nodiscard]] bool WriteCurrentSound(Preset& preset) override;
    // The stored preset is the one that plays from now on.
    void OnRackSaved(Preset& stored) override;
    [[nodiscard]] std::u16string GetCurrentSoundName() const override { return displayName_; }
    void ApplyShownProperties(Preset& preset) override {
        if (view_ != nullptr) view_->ApplyShownProperties(preset);
    }

    void SetView(PresetManagerView* view) { view_ = view; }
    // The folder named by the setting "<nameText> PresetManagerDirectory", else by "PresetManagerDirectory".
    // A test or a host may set it instead; then the settings are not read.
    [[nodiscard]] GP::FilePath GetPresetFolder() const;
    void SetPresetFolder(GP::FilePath folder) { folderOverride_ = std::move(folder); }

    [[nodiscard]] int GetBankCount() const { return static_cast<int>(banks_.size()); }
    [[nodiscard]] Bank* GetBankAt(int index) const;
    [[nodiscard]] int IndexOfBank(const Bank* bank) const;
    [[nodiscard]] int GetCurrentBankIndex() const { return currentBankIndex_; }
    [[nodiscard]] Bank* GetCurrentBank() const { return GetBankAt(currentBankIndex_); }
    // The first bank with a file whose full path is the text.
    [[nodiscard]] Bank* FindBankByPath(std::u16string_view path) const;
    // Banks of the category; every bank for category 0.
    [[nodiscard]] int CountBanksInCategory(std::int32_t category) const;
    [[nodiscard]] const std::u16string& GetDisplayName() const { return displayName_; }
    [[nodiscard]] const std::shared_ptr<Preset>& GetEditBuffer() const { return editBuffer_; }
    [[nodiscard]] bool IsSoundShown() const { return soundShown_; }
    // What shows for the sound when the current bank has no selected preset: the edit buffer; null when there is none.
    [[nodiscard]] const Preset* GetCurrentPresetCopy() const { return editBuffer_.get(); }
    // The words the presets of every listed bank carry in the attribute (0 style, 1 instrument, 2 tone): sorted,
    // each once, none empty. The search and the property editor offer them.
    [[nodiscard]] std::vector<std::u16string> CollectAttributeWords(int attribute) const;
    // The bank preset the instrument plays: the one loaded from a bank last, or the one the rack was stored into
    // last, while no other load has replaced the sound and the preset is still in its bank; null otherwise.
    [[nodiscard]] const Preset* GetPlayingPreset() const;
    // The editor's tick. When a load of another page (or a restored state) has replaced the sound a bank played,
    // that bank's slot is no longer selected (outside the history: nothing of the bank changed), the edit buffer
    // takes the texts of the sound that plays now, and the view shows it. True when the view was told.
    bool FollowInstrument();

    // Redraws the view, then tells the Synth the preset list changed.
    void Refresh();
    // Makes the bank at index current; with reselectPreset its selected preset is played again.
    bool SelectBankAt(int index, bool reselectPreset, bool force = false);
    bool SelectBankByPointer(Bank* bank, bool reselectPreset);
    bool SelectBankByPath(std::u16string_view path, bool reselectPreset);
    // Appends the bank unless one of the same file is listed; answers the listed bank.
    Bank* AddBank(std::unique_ptr<Bank> bank);
    // Takes the bank out of the list; the history keeps it.
    bool RemoveBank(Bank* bank);
    // Removes the bank and deletes its file; undo brings the bank back, not the file.
    bool DeleteBank(Bank* bank);
    // Moves a listed bank to the position (the end when past it).
    bool ChangeBankOrder(Bank* bank, int position);
    // Reloads every listed bank from its file and adds the bank files of the folder not listed yet; files that
    // cannot be read are skipped. The current bank and its selection are kept where they still exist, and the
    // history, which pointed into the banks as they were, is reset.
    void RefreshBanks();
    // Searches every listed bank; the listener hears of the hits on this thread. A running search is stopped first.
    void StartSearch(const PresetSearchCriteria& criteria, PresetSearchListener* listener);
    void StopSearch();
    [[nodiscard]] SearchResults& GetSearchResults() { return search_->GetResults(); }
    [[nodiscard]] bool IsSearching() const { return search_->IsRunning(); }
    // The edit buffer becomes a copy of the current bank's selected preset.
    void CaptureEditBuffer();
    void SetCurrentSoundName(std::u16string name) { displayName_ = std::move(name); }
    // Gives the listed bank a new name that no other bank has (see UniqueBankName) and saves it under that name.
    // Only once the bank is written does its old file go, when deleteOldFile asks for it; a bank that cannot be
    // written keeps its name and its file. The history, which holds the bank's former file, is reset.
    [[nodiscard]] bool RenameBank(std::u16string name, Bank* bank, bool deleteOldFile);
    // The current sound stored into the current bank's selected slot, or appended to it, and the bank written, both
    // outside the history, which is reset (the file holds the sound now). False without a current bank, when the
    // sound could not be stored or when the bank could not be written (the sound then stays in the slot).
    [[nodiscard]] bool StoreSelectedAndSave();
    [[nodiscard]] bool AppendAndSave();
    // Set by "Save As": the preset just appended is being named, and its bank is written again once it has a name.
    void SetSaveAsPending(bool pending) { saveAsPending_ = pending; }
    [[nodiscard]] bool IsSaveAsPending() const { return saveAsPending_; }
    // The bank's category set and saved at once, outside the history, which is reset.
    [[nodiscard]] bool SetBankCategory(Bank* bank, std::int32_t category);

    // Characters that cannot stand in a file name become spaces; an empty name is "New Bank". Then, when other
    // banks carry the name or its stem ("Clean" of "Clean(3)"), the name is numbered past all of them.
    [[nodiscard]] std::u16string UniqueBankName(std::u16string name, const Bank* renamed) const;

    // Bank (2) with 3 gives Bank(3); with n of 0 or less the name stays.
    [[nodiscard]] static std::u16string NumberName(std::u16string name, int n);
    // Characters that cannot stand in a file name on every system become spaces.
    [[nodiscard]] static std::u16string MakeValidFileName(std::u16string name);
    [[nodiscard]] static int ParseNumber(std::u16string_view text);

private:
    friend class SelectBankCommand;
    friend class InsertBank;
    friend class MGR::RemoveBank;
    friend class ReorderBank;

    bool Submit(std::unique_ptr<UndoCommand> command);
    // The preset plays now; the instrument's count of replaced sounds is taken as the one of this load.
    void TrackPlaying(const Preset& preset);
    // A rename or edit of the playing preset reaches the instrument's current sound.
    void TellPlayingChanged();

    // The texts the instrument was last given for the playing preset.
    struct PlayingTexts {
        std::u16string name, author, comment;
        std::uint8_t rating = 0;
        bool operator==(const PlayingTexts&) const = default;
    };
    [[nodiscard]] static PlayingTexts TextsOf(const Preset& preset);

    Synth* synth_;
    std::string nameText_;
    PresetManagerView* view_ = nullptr;
    GP::FilePath folderOverride_;
    UndoBuffer undoBuffer_;
    bool soundShown_ = false;
    bool saveAsPending_ = false;
    int currentBankIndex_ = 0;
    std::u16string displayName_;
    std::shared_ptr<Preset> editBuffer_;
    // Compared by address only, until they are found listed: either may be gone.
    const Bank* playingBank_ = nullptr;
    const Preset* playing_ = nullptr;
    PlayingTexts playingTexts_;
    // The instrument's count of replaced sounds when this manager last loaded or stored a sound, or last followed.
    std::uint64_t knownReplacements_ = 0;
    // Destroyed before the history, whose commands may still point at them: the destructor resets it first.
    std::vector<std::unique_ptr<Bank>> banks_;
    std::unique_ptr<PresetSearch> search_;
};

// Makes the bank at the held index current, keeping the previous index: the same exchange undoes and redoes.
class SelectBankCommand : public UndoCommand {
public:
    SelectBankCommand(PresetManager& manager, int index)
        : manager_(manager)
        , index_(index) {}
    bool Apply(bool forward, UndoPhase phase) override;

private:
    PresetManager& manager_;
    int index_;
};

// A bank put into the list at the position; taken out again, it is the command's until discarded. A bank out of the
// list has no owner, so that its end leaves the history alone.
class InsertBank : public UndoCommand {
public:
    InsertBank(PresetManager& manager, std::unique_ptr<Bank> bank, int position)
        : manager_(manager)
        , held_(std::move(bank))
        , position_(position) {}
    bool Apply(bool forward, UndoPhase phase) override;

private:
    PresetManager& manager_;
    std::unique_ptr<Bank> held_;
    int position_;
};

// A listed bank moved from one position to another, and back.
class ReorderBank : public UndoCommand {
public:
    ReorderBank(PresetManager& manager, int from, int to)
        : manager_(manager)
        , from_(from)
        , to_(to) {}
    bool Apply(bool forward, UndoPhase phase) override;

private:
    PresetManager& manager_;
    int from_;
    int to_;
};

// A bank taken out of the list; put back, at its old position, it is marked modified (its file may be gone).
class RemoveBank : public UndoCommand {
public:
    RemoveBank(PresetManager& manager, int position)
        : manager_(manager)
        , position_(position) {}
    bool Apply(bool forward, UndoPhase phase) override;

private:
    PresetManager& manager_;
    std::unique_ptr<Bank> held_;
    int position_;
};

} // namespace MV::PM::MGR
