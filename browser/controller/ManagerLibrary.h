/*
 * Declares the working implementation of PresetLibrary, which lets the controller reach one
 * instance's presets without knowing the manager or the store. The class holds two references and
 * no other state, so what a call returns reflects the library at that moment. Changes take commit
 * and notify flags where the caller may want to group several of them: pass false for each, then
 * call Commit once. Change signals are handed out by reference from the manager.
 */
#pragma once
// The controller's preset library over the instance's browser manager and the sound attribute store: each call
// is the manager's, with the controller's searches turned into the store's queries.

#include "browser/controller/PresetLibrary.h"

namespace MV::PM::MGR {
// Declarations are enough because the class holds only references; the full headers are needed
// just in the .cpp, and users of this header are spared them.
class TV4BrowserManager;
class Synth;
} // namespace MV::PM::MGR

namespace MV::TAV::GUI {

// Has no lock of its own, although the controller calls it from the GUI thread and from its
// worker: it relies on the guarding behind it. A cache or any other mutable member added here
// would need its own protection.
class ManagerLibrary final : public PresetLibrary {
public:
    // Both outlive the library (the manager owns the controller that owns it).
    ManagerLibrary(PM::MGR::TV4BrowserManager& manager, PM::MGR::Synth& instrument);

    bool GetItemString(MV::DB::Item item, std::u16string_view attribute, std::u16string& out) const override;
    void SetItemAttribute(MV::DB::Item item, std::u16string_view attribute, const std::u16string& value, bool commit,
                          bool notify) override;
    int GetPresetRating(MV::DB::Item item) const override;
    void SetPresetRating(MV::DB::Item item, int rating, bool commit) override;
    void SetModificationDate(MV::DB::Item item, const std::u16string& date) override;
    MV::DB::Item FindItemByUrl(const std::u16string& url) const override;
    bool IsTV3RackPreset(MV::DB::Item item) const override;
    bool RackPresetNameExists(const std::u16string& name) const override;
    MV::DB::Item FindRackPreset(const std::u16string& name) const override;
    bool IsUsablePresetName(const std::u16string& name) const override;
    std::u16string GetLastError() const override;

    bool LoadPresetItem(MV::DB::Item item) override;
    MV::DB::Item SaveRackToPreset(MV::DB::Item item) override;
    MV::DB::Item SaveRackAsNewPreset(const std::u16string& name, const MV::DB::TagPath* path) override;
    bool SaveItemAttributesToFile(MV::DB::Item item) override;
    MV::DB::Item RenamePreset(MV::DB::Item item, const std::u16string& newName, bool notify) override;
    void TakeSoundInfoFromItem(MV::DB::Item item) override;
    std::optional<std::u16string> GetOwnPresetFilePath(MV::DB::Item item) const override;
    // Call this before DeletePreset and hand the result to RestorePresetFile to bring the preset
    // back. Order numbers and other data held only in the store are not part of what is kept.
    std::optional<KeptPresetFile> KeepPresetFile(MV::DB::Item item) const override;
    void DeletePreset(MV::DB::Item item, bool commit, bool notify) override;
    MV::DB::Item RestorePresetFile(const KeptPresetFile& file, bool commit, bool notify) override;

    int RemoveMissingPresets() override;
    bool RescanSoundsFolder(const std::function<void(const std::u16string&)>& progress) override;
    bool ImportSoundFile(const std::u16string& file, const MV::DB::TagPath* path) override;
    SynchronisationCounts GetLastSynchronisation() const override;
    int ImportExpansionPresets() override;
    bool ImportTV3BankFolder(const std::u16string& folder, const Progress& progress) override;
    bool RegisterComponentPresets(const Progress& progress) override;
    bool ImportTV3BankFile(const std::u16string& file, const Progress& progress) override;
    bool ImportTV3ComponentTemplates(const std::u16string& folder, const std::u16string& bankName,
                                     const Progress& progress) override;

    std::vector<std::u16string> GetItemTags(MV::DB::Item item) const override;
    // Works on exact tag texts and adds no parent levels, so the list must already name every
    // level the item should carry. AssignTag is the call that takes a path.
    void SetItemTags(MV::DB::Item item, const std::vector<std::u16string>& tags, bool commit, bool notify,
                     bool saveFile) override;
    void AssignTag(MV::DB::Item item, const MV::DB::TagPath& path, bool commit, bool notify, bool saveFile,
                   int position) override;
    bool UnassignTagAndBelow(MV::DB::Item item, const MV::DB::TagPath& path, bool commit, bool notify,
                             bool saveFile) override;

    // Covers depths 1 to 3 only, and reads the store's hierarchy directly.
    bool TagExists(const MV::DB::TagPath& path) const override;
    void AddTag(const MV::DB::TagPath& path, bool commit, bool notify, bool withParents) override;
    void RemoveTag(const MV::DB::TagPath& path, bool withSubTags, bool untagItems, bool commit, bool notify) override;
    std::vector<MV::DB::TagPath> CollectSubTags(const MV::DB::TagPath& path) const override;
    std::vector<std::u16string> CollectChildTags(const MV::DB::TagPath& path) const override;
    std::vector<MV::DB::Item> ItemsTagged(const MV::DB::TagPath& path) const override;
    int RenameComponentPresetBank(const MV::DB::TagPath& from, const MV::DB::TagPath& to) override;

    bool AddComponentPresetItem(const COMP::ComponentDescriptor& type, const std::u16string& name,
                                const std::u16string& bank) override;
    MV::DB::Item RenameComponentPresetItem(MV::DB::Item item, const std::u16string& newName,
                                           const std::u16string& componentName, bool notify) override;
    bool DeleteLocalComponentPreset(const std::u16string& componentName, const std::u16string& presetName) override;
    void RemoveItem(MV::DB::Item item, bool commit, bool notify) override;

    // The path text is itself the attribute name under which the number is stored, so one item can
    // hold a different number for each path.
    std::optional<std::uint32_t> GetOrderNumber(MV::DB::Item item, const std::u16string& pathText) const override;
    void SetOrderNumber(MV::DB::Item item, const std::u16string& pathText, std::optional<std::uint32_t> value) override;
    TV4BrowserQueryResults ReadPresetOrder(const std::u16string& pathText) const override;
    void ApplyPresetOrdering(const TV4BrowserQueryResults& ordering, bool notify) override;

    // An empty query is passed on as the store's default term and is not rejected here.
    TV4BrowserQueryResults RunQuery(const BrowserQuery& query, const std::u16string& pathText) override;
    void Commit() override;

    // Handlers connected to these signals are attached to the manager, which outlives this object,
    // so destroying the library does not disconnect them.
    GP::EventSignaling<>& ItemsChanged() override;
    GP::EventSignaling<std::u16string>& OrderingChanged() override;
    GP::EventSignaling<int>& TagHierarchyChanged() override;

private:
    // Being a reference, it does not become const in the const methods, so they can still call the
    // manager's non-const functions. It also means the library cannot be assigned to another one.
    PM::MGR::TV4BrowserManager& manager;
    // Used only by TakeSoundInfoFromItem; loading and saving the rack go through the manager.
    PM::MGR::Synth& instrument;
};

} // namespace MV::TAV::GUI
