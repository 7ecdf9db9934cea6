#pragma once
// A preset collection of exactly 128 slots, one per MIDI program number, kept in a bank file in the preset
// manager's folder. It adds the file, names, loading and saving, and an overflow bank that takes the presets that
// no longer fit. Saves replace the file only once the whole bank is written.

#include "presets/banks/PresetCollection.h"

#include <atomic>
#include <memory>

namespace MV::PM::MGR {

class Bank : public PresetCollection {
public:
    static constexpr int kSlotCount = 128;
    static constexpr std::u16string_view kExtension = u"bnk";

    Bank();

    bool StorePreset(std::unique_ptr<Preset> preset) override;
    // Shifts presets upward inside the 128 slots until count empty slots start at index.
    bool ProvideSpace(int index, int count) override;
    // The file name without extension when the bank has a file; else the custom name; else "New Bank".
    [[nodiscard]] std::u16string GetName() const override;
    [[nodiscard]] int GetFreeCapacity(int from) const override;
    // Saves to the preset manager's folder under the bank's name; false, with nothing written, when there is no
    // folder or the name cannot be a file name.
    bool Save(bool direct) override;
    [[nodiscard]] bool IsBank() const override { return true; }
    // The slot count is fixed.
    bool InsertSlots(int /*index*/, int /*count*/) override { return false; }
    bool RemoveSlots(int /*index*/, int /*count*/) override { return false; }
    // 128 slots; presets of a file's slots past 127 are deleted.
    void MakeFullSize();

    // Reads the bank file. On success the file becomes the bank's and the history, which pointed into the old
    // slots, is reset; on failure the bank keeps its content and file. Needs an owner.
    [[nodiscard]] bool Load(const GP::FilePath& path);
    // Loads the bank's own file again; false for a bank without one or whose file has gone.
    [[nodiscard]] bool ReloadFromFile();
    // Writes the bank to the stream; a success clears modified.
    [[nodiscard]] bool SaveBank(GP::Stream& stream, bool direct);
    // Writes the bank into the file safely: the old file stays whole on any failure. The path takes the bank's
    // extension. Needs an owner.
    [[nodiscard]] bool SaveToFile(const GP::FilePath& path, bool direct);
    // A name that can be a file name; false, nothing changed, for one that cannot (empty, "." or "..", or holding
    // a separator or a control character).
    [[nodiscard]] bool SetName(std::u16string_view name);
    // Made by the owner, named after this bank and placed beside its file. Null when the owner keeps no bank list.
    Bank* CreateOverflowBank();
    [[nodiscard]] bool AskCreateNewBanks();
    // Asks whether presets may be inserted, which changes the program numbers of those after them.
    [[nodiscard]] bool AskInsert() override;
    // Gives the dragged presets up after a drop elsewhere took copies of them.
    void RemoveDroppedPresets(PresetDragData& data);

    [[nodiscard]] const GP::FilePath& GetFilePath() const { return filePath_; }
    [[nodiscard]] Bank* GetOverflowBank() const { return overflowBank_; }
    // Raised while the bank is being saved.
    [[nodiscard]] const std::shared_ptr<std::atomic<int>>& GetBusyCount() const { return busyCount_; }
    [[nodiscard]] bool HasFile() const;

    [[nodiscard]] static bool IsSafeName(std::u16string_view name);

protected:
    PresetCollection* GetOverflowForStore() override;
    [[nodiscard]] bool AskToOverflow() override { return AskCreateNewBanks(); }

private:
    Bank* overflowBank_ = nullptr;
    GP::FilePath filePath_;
    std::u16string customName_;
    std::u16string defaultName_ = u"New Bank";
    std::shared_ptr<std::atomic<int>> busyCount_ = std::make_shared<std::atomic<int>>(0);
};

} // namespace MV::PM::MGR
