#pragma once
// The rack document of one instance: its components in signal order (the fixed ones, which every rack has, and
// the user's), the selection and the clipboard, and every edit of the list as a named undo step. It is the
// instance's listener: what the components report reaches host automation, modulation, the controller
// assignments and the sound's modified flag through it, and it brackets each edit with the audio change its kind
// needs.
//
// Ownership: the rack owns every component in its list. A removed component lives on in the undo history or the
// registry's deletion queue until no chain can refer to it. A head's dependents belong to the head until a rack
// links them in (right after the head when the head is inserted); from then on the rack owns them.
//
// Threads: the GUI thread edits; the audio side is reached only through the AudioLink.

#include "gp/identity/Uuid.h"
#include "gp/storage/Stream.h"
#include "gp/xml/XmlDocument.h"
#include "rack/database/BlockingUndoSubscriber.h"
#include "rack/model/AudioLink.h"
#include "rack/model/ComponentContainer.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace MV::TAV::DB {

class Rack final : public DatabaseOwner,
                   public BlockingUndoSubscriber,
                   public ComponentContainer,
                   public InstanceListener {
public:
    // Fixed component types in the order the rack creates them; each exists as far as the catalogue registers it.
    static constexpr std::array<int, 13> kFixedComponentTypes = {89000, 6000,  63000, 83000, 2000,  69000, 4000,
                                                                 12000, 66000, 3000,  70000, 99000, 55000};
    static constexpr int kAudioInType = 2000;
    static constexpr int kAudioOutType = 3000;
    static constexpr int kRemotePanelType = 6000;
    static constexpr int kTunerType = 4000;
    static constexpr int kMetronomeType = 12000;
    static constexpr int kLoopStationType = 53000;
    static constexpr int kPresetVolumeType = 55000;
    static constexpr int kFootControllerManagerType = 89000;
    static constexpr int kGlobalFxType = 99000;
    static constexpr int kInstanceNumberStep = 100;
    static constexpr std::int32_t kBlockVersion = 2;
    static constexpr std::int32_t kFirstPresetPartVersion = 2; // the fixed components' preset parts follow
    static constexpr int kMaxStoredComponents = 1024;          // bounds a stored rack
    static constexpr int kTapeDeck2Type = 70000;
    // The fixed components that run after the user's chain; the others run before it.
    [[nodiscard]] static constexpr bool IsBackGroupType(int type) {
        return type == kTapeDeck2Type || type == kGlobalFxType || type == kPresetVolumeType || type == kAudioOutType;
    }

    Rack();
    ~Rack() override;

    Database* GetSubscriberDatabase() const override { return GetDatabase(); }

    // The audio side; null edits the list alone. It must outlive its registration.
    void SetAudioLink(AudioLink* link) { audio = link; }
    void WakeSuspendResumeThread();
    // Fills the holder for the change: Structure and Rebuild take the audio lock and the undo buffer's lock, Read
    // the audio lock's shared side, Parameters and Silent nothing.
    void BeginAudioChange(ReadWriteLockHolder& holder, AudioChange kind);
    // While on (calls nest), edits do not recompile the chain; the last off recompiles once when one did.
    void SuppressCompilation(bool on);
    // Recompiles the chain now, or once the open change or suppression ends: for edits inside a container.
    void RequestRebuild();

    // Gives a component that is not yet activated its instance number, this rack, its audio unit and parameters.
    void ConfigureComponent(COMP::Component& component);
    void AddFixedComponents();

    // The component box's drop. Into the single selected component of the type when a preset is named; else a
    // new component after the selection, or at its default place when nothing is selected or the neighbours there
    // refuse it, with its companions. Null when nothing was inserted (an unknown type, a fixed one, a second loop
    // station).
    COMP::Component* InsertNewComponent(int typeId, std::u16string_view presetName, bool stereo);
    // Takes the component in: before or after the reference; without one at the default place when asked,
    // otherwise at the end. withDependents inserts the component's dependents right after it. The place is not
    // checked against the neighbours' rules: components place their companions and cabinets through it.
    COMP::Component* InsertComponent(std::unique_ptr<COMP::Component> component, bool switchOn,
                                     COMP::Component* reference = nullptr, bool defaultPosition = true,
                                     bool before = true, bool withDependents = true);
    COMP::Component* AppendComponent(std::unique_ptr<COMP::Component> component);
    // Moves a component of this rack before or after the reference (null: to the end); nothing happens when the
    // new neighbours refuse it there.
    void MoveComponent(COMP::Component& component, COMP::Component* reference, bool after);
    // Removes the dependents (highest index first), then the component. delete: disposed through the registry and
    // undoable; otherwise handed back, unrecorded, to the caller.
    std::unique_ptr<COMP::Component> RemoveComponent(COMP::Component& component, bool deleteIt = true);
    void ClearRack();

    // Selection. Fixed components (loop stations excepted) and invisible ones are not selectable.
    void SelectComponent(COMP::Component& component, bool add);
    void DeselectComponent(COMP::Component& component);
    void SelectAllComponents();
    void ClearSelection();
    [[nodiscard]] bool IsSelected(const COMP::Component& component) const;
    [[nodiscard]] int GetSelectedCount() const { return static_cast<int>(selection.size()); }
    [[nodiscard]] COMP::Component* GetSelectionAnchor() const { return anchor; }
    void ClearSelectedComponents();
    void CutComponents();
    void CopyComponents();
    // After the last selected component, or at the default place (also where the neighbours refuse a copy). The
    // copies get new uuids, and so do their contents. A copied loop station is left out when the rack has one.
    void PasteComponents();
    // Components copied here, or components on the system clipboard.
    [[nodiscard]] bool HasClipboard() const;

    [[nodiscard]] COMP::Component* GetNextComponent(const COMP::Component& component, bool skipInactive) const;
    [[nodiscard]] COMP::Component* GetPreviousComponent(const COMP::Component& component, bool skipInactive) const;
    // 1-based; 0 when the component is not in the list.
    [[nodiscard]] int GetComponentPosition(const COMP::Component& component, bool userOnly) const;
    [[nodiscard]] bool ContainsComponent(const COMP::Component& component) const;
    [[nodiscard]] int CountUserComponents() const;
    [[nodiscard]] int CountComponentsOfType(int typeId) const;
    [[nodiscard]] COMP::Component* GetComponentOfType(int typeId, int n = 0) const;
    // Anywhere in the rack: in its list or in the chain of a component of it (a container's, a track's), however
    // deep.
    [[nodiscard]] COMP::Component* FindComponent(const Uuid& uuid) const;
    [[nodiscard]] COMP::Component* GetAudioOut() const { return GetComponentOfType(kAudioOutType); }
    [[nodiscard]] COMP::Component* GetTuner() const { return GetComponentOfType(kTunerType); }
    [[nodiscard]] COMP::Component* GetMetronome() const { return GetComponentOfType(kMetronomeType); }
    [[nodiscard]] COMP::Component* GetRemotePanel() const { return GetComponentOfType(kRemotePanelType); }
    [[nodiscard]] COMP::Component* GetLoopStation() const { return loopStation; }
    void SwitchAllToStereo();
    void LearnInputGate();

    // The "tv-rack" element: the fixed components, the user's in order, then the fixed components' preset parts.
    void Save(GP::XmlNode& parent) const;
    // All or nothing: false, with the rack as it was, for a missing or damaged document. Loading starts a new
    // undo history.
    [[nodiscard]] bool Load(const GP::XmlNode& parent);
    // Whether Load would take the document, changing nothing.
    [[nodiscard]] bool CanLoad(const GP::XmlNode& parent) const;
    void WriteBinary(GP::Stream& stream) const;
    [[nodiscard]] bool ReadBinary(GP::Stream& stream);

    // The list steps the undo commands take.
    void LinkForUndo(COMP::Component& component, COMP::Component* successor);
    void UnlinkForUndo(COMP::Component& component);
    void MoveForUndo(COMP::Component& component, COMP::Component* successor);
    void DisposeUnowned(COMP::Component* component);

    // InstanceListener.
    void OnParameterChanged(COMP::ParameterBase& parameter) override;
    void OnSoundModified() override;
    void ReleaseComponent(COMP::Component& component) override;
    void OnUnitInserted(COMP::ComponentAudioBase& unit) override;
    void OnUnitRemoved(COMP::ComponentAudioBase& unit) override;
    void RegisterAutomation(COMP::ComponentAudioBase& unit) override;
    void UnregisterAutomation(COMP::ComponentAudioBase& unit) override;
    void BeginAudioChange(AudioChange kind) override;
    void EndAudioChange(AudioChange kind) override;

private:
    using Staged = std::vector<std::unique_ptr<COMP::Component>>;
    class ListChange;

    [[nodiscard]] bool IsSelectable(const COMP::Component& component) const;
    [[nodiscard]] COMP::Component* DefaultReference(const COMP::Component& component) const;
    // Whether the component may stand in front of the successor (null: at the end). The fixed components' answers
    // frame the user's chain, and DefaultReference reads them; within the chain the loop station says whom it takes
    // next to it, and where it may be dropped itself. (The other components' answers are the editor's drop rules
    // for groups that the rack itself places whole: a cabinet head's cabinets, a split's parts.)
    [[nodiscard]] bool TakesPlace(const COMP::Component& component, const COMP::Component* successor) const;
    [[nodiscard]] COMP::Component* LastSelected() const;
    void Deselect(const COMP::Component& component);
    // Configured, recorded link of a component that this rack now owns, before the successor.
    void Place(std::unique_ptr<COMP::Component> component, COMP::Component* successor);
    void InsertDependents(COMP::Component& head);
    // Components of a "non-fix-components" element, created and read; false for an unknown or damaged entry.
    [[nodiscard]] bool StageComponents(const GP::XmlNode& list, bool freshUuids, Staged& out);
    void DisposeStaged(Staged& staged);
    // Replaces the user components with the staged ones, outside the history.
    void ReplaceUserComponents(Staged& staged);
    [[nodiscard]] std::vector<COMP::Component*> FixedComponents() const;

    AudioLink* audio = nullptr;
    int instanceCounter = 0;
    int suppressDepth = 0;
    bool rebuildWanted = false;
    std::vector<COMP::Component*> selection;
    COMP::Component* anchor = nullptr;
    // The editing side's: the audio thread never reads it (a station's requests reach it through the hub).
    COMP::Component* loopStation = nullptr;
    // A "tv-rack" document of the components copied here; the system clipboard carries the same to other
    // instances, and a paste takes what it holds first.
    std::string clipboard;
    static constexpr int kMaxChangeDepth = 8;
    std::array<ReadWriteLockHolder, kMaxChangeDepth> changes;
    int changeDepth = 0;
};

// The component of that uuid in the list or in the chain of a component of it, however deep; null for none.
[[nodiscard]] COMP::Component* FindComponentIn(const ComponentContainer& list, const Uuid& uuid);

} // namespace MV::TAV::DB
