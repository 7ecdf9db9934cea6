#pragma once
// The model-side object of one component in the rack: an amplifier, a cabinet, an effect, a modulator or a tool.
// It carries the instance's identity (uuid, name, instance number), owns its audio unit and its views, writes and
// reads its state, and answers the rack's, the engine's and the editor's questions about its type. Each component
// type is a thin class over this one (see ComponentType.h).
//
// Threads: everything here runs on the GUI thread inside rack edits, except the attached flag, which the engine
// sets when a chain takes the component and which the audio unit reads from any thread.

#include "components/framework/ComponentAudioBase.h"
#include "components/framework/ComponentPreset.h"
#include "components/framework/ComponentUI.h"
#include "gp/containers/ListItemImpl.h"
#include "gp/identity/Uuid.h"
#include "gp/memory/Aligner.h"
#include "rack/database/Database.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace MV::TAV::DB {
class Rack;
class ComponentContainer;
} // namespace MV::TAV::DB

namespace MV::TAV::COMP {

enum class ViewMode : std::int32_t { Small = 0, Mid = 1, Big = 2, Live = 3, None = 4 };

// Split and crossover parts.
enum class SplitRole : int { None = 0, PartA = 1, Mix = 2, PartB = 3 };

class Component : public GP::SIMD::Aligner, public DB::DatabaseOwner, public GP::DETAIL::ListItemImpl<Component> {
public:
    // Cabinet types that end an amplifier's search for its cabinet.
    static constexpr int kCabinetHeadType = 11000;
    static constexpr int kMatchedCabinetType = 88000;
    static constexpr int kControlRoomType = 100000;

    Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ~Component() override;

    // Stored state: the "component" element and the binary chunk.
    virtual void ReadState(const GP::XmlNode& element);
    virtual void WriteState(GP::XmlNode& parent) const;
    // False when the chunk is damaged; the component is then as it was.
    [[nodiscard]] virtual bool ReadChunk(GP::Stream& stream);
    virtual void WriteChunk(GP::Stream& stream) const;
    virtual void LoadPresetXml(const GP::XmlNode& element);
    virtual void SavePresetXml(GP::XmlNode& element) const;
    // Keeps the instance's uuid and view modes.
    [[nodiscard]] virtual bool LoadPresetChunk(GP::Stream& stream);
    virtual void SavePresetChunk(GP::Stream& stream) const { WriteChunk(stream); }
    // A fixed component's share of a sound.
    virtual void ReadPresetPartXml(const GP::XmlNode& /*element*/) {}
    virtual void WritePresetPartXml(GP::XmlNode& /*element*/) const {}
    virtual void ReadPresetPartChunk(GP::Stream& stream, int blockVersion);
    virtual void WritePresetPartChunk(GP::Stream& stream) const;

    [[nodiscard]] virtual bool IsFixed() const { return false; }
    [[nodiscard]] bool IsUserComponent() const { return !IsFixed(); }

    // Views. A view mode without a view falls back to mid, big, small, in that order.
    [[nodiscard]] virtual ComponentUI* GetCurrentView();
    [[nodiscard]] virtual bool HasCurrentView() const;
    [[nodiscard]] int GetCurrentFormNumber() const;
    virtual void SetViewMode(ViewMode mode);
    [[nodiscard]] ViewMode GetViewMode() const { return viewMode; }
    [[nodiscard]] ViewMode GetStoredViewMode() const { return storedViewMode; }
    // A view destroyed elsewhere: the component lets go of it without deleting it.
    virtual void OnViewDestroyed(ComponentUI* view);
    ComponentUI* GetSmallView() { return GetView(ViewMode::Small); }
    ComponentUI* GetMidView() { return GetView(ViewMode::Mid); }
    ComponentUI* GetBigView() { return GetView(ViewMode::Big); }
    ComponentUI* GetLiveView() { return GetView(ViewMode::Live); }
    // Forwards a control event to the live view when it is shown, else to the current view.
    virtual bool OnControlEvent(int controlId, int eventCode, void* data);

    // Neighbours in the rack.
    [[nodiscard]] virtual bool AcceptsPredecessor(const Component* /*c*/) const { return true; }
    [[nodiscard]] virtual bool AcceptsSuccessor(const Component* /*c*/) const { return true; }
    [[nodiscard]] virtual bool IsValidNeighbour(const Component* candidate) const;
    [[nodiscard]] bool LiesBetween(const Component* first, const Component* last) const;
    [[nodiscard]] bool HasCabinetFrom() const;

    [[nodiscard]] bool IsVisible() const { return visible; }
    // A type that must follow its visibility (a tape deck stops when hidden) extends this.
    virtual void SetVisible(bool v) { visible = v; }

    // The engine: a compiled chain holds the component from SetAttached to ClearAttached, which waits until the
    // audio thread has left the unit and hands the DSP object back (ComponentAudioBase::ReleaseFromChain).
    void SetAttached();
    void ClearAttached();
    [[nodiscard]] bool IsAttached() const;
    [[nodiscard]] bool IsDetached() const { return !IsAttached(); }

    virtual void SwitchOffAudio(bool ramp);
    virtual void SwitchOnAudio(bool ramp);
    // The plug-in's bypass: the audio is frozen off, and afterwards follows "On/Off" again.
    virtual void EnterBypass();
    virtual void LeaveBypass();
    // No chain runs the component, or its DSP object is off.
    [[nodiscard]] bool IsAudioOff() const;
    [[nodiscard]] bool IsFrozen() const { return audio && audio->IsFrozen(); }
    [[nodiscard]] virtual bool WantsControllerEvents() const { return false; }

    // The rack's notifications around its edits.
    virtual void OnRackTeardown() {}
    // GUI or worker thread, after the instance read a whole sound into the rack.
    virtual void OnSoundLoaded() {}
    // The owner's pending-work thread, after the database's file-work request: files opened, completed or loaded
    // for the audio unit, which never touches them itself.
    virtual void RunFileWork() {}
    // Work the component leaves to a control thread (never the audio thread), run with the rack's pending work.
    [[nodiscard]] virtual bool HasPendingWork() const { return false; }
    virtual void RunPendingWork() {}
    virtual void OnBeforeRemove();
    virtual void OnBeforeInsert();
    virtual void OnBeforeMove() {}
    virtual void OnRemoved() {}
    virtual void OnInserted();
    virtual void OnMoved() {}
    // Taken out of its rack or container: the unit is switched off and gives up its data (freed once no chain holds
    // it); InitData, on the next insert, makes it again.
    virtual void ReleaseAudio();

    [[nodiscard]] virtual int GetDependentCount() const { return 0; }
    [[nodiscard]] virtual Component* GetDependent(int /*index*/) const { return nullptr; }
    [[nodiscard]] virtual int GetTypeId() const = 0;
    virtual void OnParameterChanged(ParameterBase& parameter);
    [[nodiscard]] virtual bool WantsCompanions() const { return false; }
    [[nodiscard]] virtual int GetCompanionTypeId(int /*index*/) const { return 0; }
    [[nodiscard]] virtual int GetCompanionCount() const { return 0; }
    virtual void SetupCompanion(int /*index*/, Component* /*companion*/) {}
    [[nodiscard]] virtual const Component* GetGroupHead() const { return this; }
    [[nodiscard]] virtual bool IsGroupHeadSelf() const;
    [[nodiscard]] virtual SplitRole GetSplitRole() const { return SplitRole::None; }
    [[nodiscard]] virtual bool HasPowerSwitch() const { return true; }
    [[nodiscard]] virtual bool IsStereoCapable() const { return audio && audio->IsStereo(); }
    [[nodiscard]] bool HasSmallView() const { return GetSmallFormNumber() != 0; }
    [[nodiscard]] bool HasMidView() const { return GetMidFormNumber() != 0; }
    [[nodiscard]] bool HasBigView() const { return GetBigFormNumber() != 0; }
    [[nodiscard]] bool HasLiveView() const { return views[kLive] != nullptr; }
    [[nodiscard]] virtual int GetLiveFormNumber() const { return 0; }
    virtual void SetStereo(bool on);
    // Off while a copy is read: it keeps the fresh uuid it was made with, and so do the contents of its chains.
    void SetTakesStoredUuid(bool on) { takesStoredUuid = on; }
    [[nodiscard]] bool TakesStoredUuid() const { return takesStoredUuid; }
    // The uuid a "component" element holds, when it holds a readable one.
    [[nodiscard]] static std::optional<DB::Uuid> StoredUuid(const GP::XmlNode& element);
    [[nodiscard]] virtual bool ContainsComponent(const Component* /*c*/) const { return false; }
    // Chains the component carries inside it (a container's, the track mixer's tracks). The engine compiles each
    // on a channel pair of its own, between the unit's process step and its close step.
    [[nodiscard]] virtual int GetInnerChainCount() const { return 0; }
    [[nodiscard]] virtual DB::ComponentContainer* GetInnerChain(int /*index*/) const { return nullptr; }
    // The chain compiler numbers the split heads at every build: depth 1 for a group inside no other, one more per
    // enclosing group, and the head's running number in rack order from 1.
    virtual void SetSplitNumbering(int /*depth*/, int /*ordinal*/) {}

    // Factories of the type; a view factory gives null for a size the type does not offer.
    [[nodiscard]] virtual std::unique_ptr<ComponentAudioBase> NewAudio() { return nullptr; }
    [[nodiscard]] virtual std::unique_ptr<ComponentUI> NewSmallView() { return nullptr; }
    [[nodiscard]] virtual std::unique_ptr<ComponentUI> NewMidView() { return nullptr; }
    [[nodiscard]] virtual std::unique_ptr<ComponentUI> NewBigView() { return nullptr; }
    [[nodiscard]] virtual std::unique_ptr<ComponentUI> NewLiveView() { return nullptr; }
    [[nodiscard]] virtual int GetSmallFormNumber() const { return 0; }
    [[nodiscard]] virtual int GetMidFormNumber() const { return 0; }
    [[nodiscard]] virtual int GetBigFormNumber() const { return 0; }

    // The type's constructor calls it; None picks mid, big or small, the first the type has.
    void SetInitialViewMode(ViewMode mode);
    // The type's constructor, after SetInitialViewMode: the stored view mode starts as the view mode.
    void KeepViewModeAsStored() { storedViewMode = viewMode; }
    // Called once, by the rack when it configures the component.
    void AttachAudio(std::unique_ptr<ComponentAudioBase> unit);
    [[nodiscard]] ComponentAudioBase* GetAudio() const { return audio.get(); }
    [[nodiscard]] bool ActivateAudio();
    [[nodiscard]] bool IsActivated() const { return activated; }
    // Applies a local component preset. False, with the component unchanged, for an unknown format or damaged data.
    [[nodiscard]] bool ApplyPreset(const ComponentPreset& preset);

    [[nodiscard]] const DB::Uuid& GetUuid() const { return uuid; }
    void SetUuid(const DB::Uuid& u) { uuid = u; }
    [[nodiscard]] const std::u16string& GetName() const { return name; }
    void SetName(std::u16string n) { name = std::move(n); }
    // The label of the view shown shows the name again.
    void RefreshCurrentLabel();
    [[nodiscard]] int GetInstanceNumber() const { return instanceNumber; }
    void SetInstanceNumber(int n) { instanceNumber = n; }
    [[nodiscard]] DB::Rack* GetRack() const { return rack; }
    void SetRack(DB::Rack* r) { rack = r; }
    [[nodiscard]] DB::ComponentContainer* GetContainer() const { return container; }
    void SetContainer(DB::ComponentContainer* c) { container = c; }

    // Marks the component as handed to the deletion queue; false when it was handed over already.
    bool MarkDisposed() { return !disposed.exchange(true, std::memory_order_acq_rel); }
    Component* disposalNext = nullptr; // the deletion queue's link

private:
    static constexpr int kSmall = 0, kMid = 1, kBig = 2, kLive = 3;
    ComponentUI* GetView(ViewMode mode);
    bool HasViewFor(ViewMode mode) const;
    [[nodiscard]] static bool IsValidMode(std::int64_t mode) { return mode >= 0 && mode <= 4; }
    [[nodiscard]] bool IsPowerOn() const;
    [[nodiscard]] bool IsNamedPreset() const;
    void MarkSoundModified() const;

    DB::Uuid uuid;
    std::unique_ptr<ComponentUI> views[4];
    std::unique_ptr<ComponentAudioBase> audio;
    bool activated = false;
    ViewMode viewMode = ViewMode::None;
    ViewMode storedViewMode = ViewMode::None;
    int instanceNumber = -1;
    DB::Rack* rack = nullptr;
    DB::ComponentContainer* container = nullptr;
    bool visible = true;
    std::atomic<bool> attached{false};
    bool loadingPreset = false;
    std::u16string name;
    bool takesStoredUuid = true;
    std::atomic<bool> disposed{false};
};

// An amplifier: it asks for a matched cabinet after it unless a cabinet already follows.
class ComponentAmp : public Component {
public:
    [[nodiscard]] bool WantsCompanions() const override { return !HasCabinetFrom(); }
    [[nodiscard]] int GetCompanionTypeId(int /*index*/) const override { return kMatchedCabinetType; }
    [[nodiscard]] int GetCompanionCount() const override { return 1; }
    // Sets the cabinet's parameters that exist and loads its component preset of that name.
    void SetupMatchedCabinet(int index, Component* cabinet, int cabinetNumber, float crossfade, float masterVolume,
                             float air, std::u16string_view presetName);
};

} // namespace MV::TAV::COMP
