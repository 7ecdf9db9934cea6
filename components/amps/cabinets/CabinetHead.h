#pragma once
// "Cabinets & Mics": a head that mixes up to eight speaker cabinets, each with its microphone, position, distance and
// room, into stereo (the filter cabinet model). Each cabinet is a hidden rack component of its own (Cabinet) that
// stands in the unbroken run directly after the head, takes one of the head's eight slots when it is inserted and
// addresses that slot of the head's model with its parameters. The head carries its cabinets as dependents: they
// are selected, inserted and removed with it.
//
// Threads: the GUI thread, inside rack edits. A cabinet's parameter writes reach the head's model as the head's own
// writes do: at once while no chain runs the head, else before the head's next block.

#include "components/amps/ChoiceViews.h"
#include "components/amps/cabinets/CabinetAudio.h"
#include "components/framework/ComponentType.h"
#include "components/framework/ui/NestedViews.h"
#include "dsp/cabinets/TavCabinet.h"

#include <array>
#include <memory>
#include <vector>

namespace MV::TAV::COMP {

class Cabinet;
class CabinetAudio;

void CabinetNameText(float normalised, std::u16string& out, const Component* owner);
void MicrophoneText(float normalised, std::u16string& out, const Component* owner);
void PositionText(float normalised, std::u16string& out, const Component* owner);
void CabinetMasterVolumeText(float normalised, std::u16string& out, const Component* owner);
void SlotVolumeText(float normalised, std::u16string& out, const Component* owner);
void DistanceText(float normalised, std::u16string& out, const Component* owner);
void SizeText(float normalised, std::u16string& out, const Component* owner);
void PhaseText(float normalised, std::u16string& out, const Component* owner);

// The head's normal view: its name, the master volume with its learn button and the output meters, and below them
// the panel of each of its cabinets, in their order. The panels follow the head's cabinets as they come and go.
inline constexpr ViewBinding kCabinetHeadMidBindings[] = {{20, u"Master Volume"},
                                                          {21, u"Learn Volume", Binding::Switch}};
inline constexpr ViewRow kCabinetHeadMidView{kCabinetHeadMidBindings, 10, 11};
using CabinetHeadSmallUI = BareView;
class CabinetHeadMidBigUI final : public TableView<kCabinetHeadMidView> {
public:
    static constexpr std::int32_t kVolume = 20;
    static constexpr std::int32_t kLeftMeter = kCabinetLeftMeter;
    static constexpr std::int32_t kRightMeter = kCabinetRightMeter;

    void BindControls() override;
    void OnTimer(std::int32_t elapsed) override;
    void OnParameterChanged(ParameterBase& parameter) override;
    [[nodiscard]] const NestedViews& GetPanels() const { return panels; }

private:
    [[nodiscard]] std::vector<Component*> Cabinets() const;
    NestedViews panels;
};
inline constexpr ComponentViews kCabinetHeadViews{.small = &MakeView<CabinetHeadSmallUI>,
                                                  .mid = &MakeView<CabinetHeadMidBigUI>};

// A cabinet's panel: every value of its slot. The panel of a cabinet that another one follows and that of the last
// of the run (which closes the head's face) are two forms.
inline constexpr std::int32_t kCabinetPanelForm = 9;
inline constexpr std::int32_t kLastCabinetPanelForm = 60;
inline constexpr ViewBinding kCabinetPanelBindings[] = {
    {20, u"On", Binding::Switch},
    {21, u"Cabinet"},
    {22, u"Microphone"},
    {23, u"Position"},
    {24, u"Size"},
    {25, u"Distance"},
    {26, u"Room"},
    {27, u"Phase", Binding::Switch},
    {28, u"Bass"},
    {29, u"Treble"},
    {30, u"Volume"},
    {31, u"Pan"},
};
inline constexpr ChoiceMenu kCabinetPanelChoices[] = {
    {21, u"Cabinet", DSP::TavCabinet::kLastCabinet},
    {22, u"Microphone", DSP::TavCabinet::kLastMicrophone},
    {23, u"Position", DSP::TavCabinet::kLastPosition},
};
inline constexpr ViewRow kCabinetPanelView{kCabinetPanelBindings};

// The panel names the slot its cabinet holds ("CABINET 3") and offers, in its context menu, another cabinet after
// this one while the head has a slot free.
class CabinetMidBigUI final : public ChoiceTableView<kCabinetPanelView, kCabinetPanelChoices> {
public:
    static constexpr std::int32_t kSlotLabel = 3;
    static constexpr std::int32_t kAddCabinetEntry = 16;

    void BindControls() override;
    bool BuildContextMenu(ContextMenu& menu, GP::Point point) override;
    bool HandleContextMenuChoice(std::int32_t entryId) override;
    // "CABINET n" for slot n - 1, "CABINET" for a cabinet without a slot.
    [[nodiscard]] static std::u16string SlotText(int slot);
};
inline constexpr ComponentViews kCabinetPanelViews{.mid = &MakeView<CabinetMidBigUI>};

inline constexpr ComponentTypeRow kCabinetsAndMicsType{.typeId = Component::kCabinetHeadType,
                                                       .displayName = u"Cabinets & Mics",
                                                       .category = u"Amps",
                                                       .cidFileName = u"CabinetsAndMics.cid",
                                                       .pictureId = 489,
                                                       .largePictureId = 509,
                                                       .smallForm = 33,
                                                       .midForm = 59,
                                                       .bigForm = 0,
                                                       .views = &kCabinetHeadViews};

inline constexpr ComponentTypeRow kCabPanelType{.typeId = 10000,
                                                .displayName = u"CabPanel",
                                                .category = u"Hidden",
                                                .pictureId = 489,
                                                .largePictureId = 509,
                                                .smallForm = 0,
                                                .midForm = kLastCabinetPanelForm,
                                                .bigForm = 0,
                                                .powerSwitch = false,
                                                .views = &kCabinetPanelViews};

// The eight-slot model with the head's volume learning. Learning starts the master volume at the top of its range
// and, for five seconds of playing, lowers it whenever a block's loudest sample at the volume being ramped to would
// exceed 0.501 (-6 dB), so that the loudest peak played settles there; the learn button then pops out by itself.
// Only a cabinet that plays learns. Threads: the head's thread, like every setter of the model.
class CabinetsModel final : public DSP::TavCabinet {
public:
    static constexpr int kMinimumDb = -21;
    static constexpr int kMaximumDb = 9;

    void SetVolume(float x);
    [[nodiscard]] float GetVolume() const { return volume; }
    void learnVolume(bool on);
    [[nodiscard]] bool getLearnVolumeButton() const { return learning; }
    // The per-block step: first the learning on the block just played, then the model's own.
    void ControlBlock();

protected:
    void DoSwitchOff(bool smooth) override;

private:
    static constexpr float kLearnSeconds = 5.0f;
    static constexpr float kLearnPeak = 0.501f;

    void Learn();

    float volume = 0.5f;
    bool learning = false;
    int learnRemaining = 0;
};

inline constexpr ParameterRow<CabinetsModel> kCabinetHeadParameters[] = {
    knob(u"Master Volume", u"MV", &CabinetsModel::SetVolume, CabinetMasterVolumeText)
        .ReadBack(&CabinetsModel::GetVolume),
};

// The head's unit: the eight-slot model, the master volume with its learn button, the output meters, and the slots'
// writes from the cabinets.
class CabinetHeadAudio final : public ComponentAudio<CabinetsModel>, public CabinetMeterSource {
public:
    static constexpr int kSlots = DSP::TavCabinet::kSlots;

    void CreateParameters() override;
    void SetDefaults() override { rows.SetDefaults(*this); }
    [[nodiscard]] int GetChainRole() const override { return kCabinetRole; }
    ControlFunction GetControlFunction() const override { return &ControlHead; }

    // The cabinet that addresses a slot, or null to switch the slot off. Then the slot takes the cabinet's values.
    void BindSlot(int slot, CabinetAudio* cabinet);
    // The slot's cabinet changed a value: the model takes the slot's values now or before the next block.
    void MarkSlot(int slot);

    [[nodiscard]] float TakePeak(int channel) override { return peaks.Take(channel); }

private:
    using LearnAdaptor =
        FollowingAdaptor<bool, CabinetsModel, &CabinetsModel::learnVolume, &CabinetsModel::getLearnVolumeButton>;

    void ApplySlots();
    void GatherPeaks();
    static void ControlHead(ComponentAudioBase& unit);

    std::array<std::atomic<CabinetAudio*>, kSlots> slots{};
    std::atomic<unsigned> dirty{0};
    HeldPeaks peaks;
    ParameterTableAdaptors<MonoTarget<CabinetsModel>, CabinetsModel, std::size(kCabinetHeadParameters)> rows{
        kCabinetHeadParameters};
    LearnAdaptor learnAdaptor;
};

// The slot adaptor of one of a cabinet's values: it keeps the value and tells the head that the slot changed.
template <class T>
class SlotAdaptor final : public SlotRangeAdaptor<T> {
public:
    void Bind(int low, int high) {
        this->minimum = low;
        this->maximum = high;
    }
    void Set(ComponentAudioBase& unit, ParameterBase& parameter, T value, bool apply) override;
    [[nodiscard]] T Value() const { return this->copy.load(std::memory_order_relaxed); }
};

// The unit of one cabinet of a head: its values, handed to the slot it holds. It processes nothing itself.
class CabinetAudio final : public ComponentAudioBase {
public:
    CabinetAudio();

    void CreateParameters() override;
    void SetDefaults() override;
    void SetupData(float, int) override {}
    DSP::EffectBase& GetEmbeddedData() override { return idle; }
    ProcessFunction GetProcessFunction() const override { return nullptr; }
    ControlFunction GetControlFunction() const override { return nullptr; }

    // The slot the cabinet holds in its head, -1 for none.
    void SetSlot(CabinetHeadAudio* head, int slot);
    [[nodiscard]] int GetSlot() const { return slot.load(std::memory_order_relaxed); }
    // The head's thread: the slot's values as the model takes them.
    void PushTo(DSP::TavCabinet& model, int index) const;
    void OnValueChanged();

private:
    DSP::PlainEffect idle;
    std::atomic<CabinetHeadAudio*> head{nullptr};
    std::atomic<int> slot{-1};
    SlotAdaptor<bool> on, phase;
    SlotAdaptor<std::int32_t> cabinet, microphone, position;
    SlotAdaptor<float> size, volume, pan, room, distance, bass, treble;
};

class CabinetHead final : public TypedComponent<kCabinetsAndMicsType, CabinetHeadAudio, CabinetLinked<Component>> {
public:
    static constexpr int kSlots = CabinetHeadAudio::kSlots;

    ~CabinetHead() override;

    [[nodiscard]] bool AcceptsSuccessor(const Component*) const override { return false; }
    [[nodiscard]] int GetDependentCount() const override { return static_cast<int>(subCabinets.size()); }
    [[nodiscard]] Component* GetDependent(int index) const override;
    void OnInserted() override;
    [[nodiscard]] bool ReadChunk(GP::Stream& stream) override;
    // A preset of the head holds its cabinets too: their count, then each cabinet's state in list order.
    void SavePresetXml(GP::XmlNode& element) const override;
    void LoadPresetXml(const GP::XmlNode& element) override;
    void SavePresetChunk(GP::Stream& stream) const override;
    [[nodiscard]] bool LoadPresetChunk(GP::Stream& stream) override;

    // A cabinet that was inserted after the head takes the lowest free slot; with all eight taken it stays without
    // one (slot -1) and is not part of the head.
    void RegisterSubCabinet(Cabinet& cabinet);
    void UnregisterSubCabinet(Cabinet& cabinet);
    // A copy of the source inserted right after it, with its own uuid; nothing when all slots are taken.
    void AddSubCabinetCopy(Cabinet& source);
    [[nodiscard]] int CountUsedSlots() const;
    // The registered part of the unbroken run of cabinets that follows the head.
    void RebuildSubCabinetList();

private:
    [[nodiscard]] CabinetHeadAudio* Unit() const { return static_cast<CabinetHeadAudio*>(GetAudio()); }
    [[nodiscard]] int LowestFreeSlot() const;
    // Removes cabinets from the front of the list, or inserts new ones right after the head, until it holds count.
    void AdjustSubCabinetCount(int count);

    std::array<bool, kSlots> slotTaken{};
    std::vector<Cabinet*> subCabinets;
    // A new head's first cabinet, owned until a rack links it in after the head.
    std::unique_ptr<Component> firstCabinet;
};

class Cabinet final : public TypedComponent<kCabPanelType, CabinetAudio> {
public:
    Cabinet() { SetVisible(false); }

    [[nodiscard]] bool AcceptsPredecessor(const Component*) const override { return false; }
    [[nodiscard]] const Component* GetGroupHead() const override { return head; }
    [[nodiscard]] int GetMidFormNumber() const override;
    void OnInserted() override;
    void OnRemoved() override;
    void ReleaseAudio() override;

    void SetSlotIndex(int index);
    [[nodiscard]] int GetSlotIndex() const { return slotIndex; }
    [[nodiscard]] CabinetHead* GetHead() const { return head; }
    void AddCopy();
    [[nodiscard]] bool IsFirstOfRun() const;
    [[nodiscard]] bool IsLastOfRun() const;
    // ReadChunk that keeps this cabinet's uuid unless takeStoredUuid.
    [[nodiscard]] bool ReadChunkKeepingUuid(GP::Stream& stream, bool takeStoredUuid);

private:
    CabinetHead* head = nullptr;
    int slotIndex = -1;
};

} // namespace MV::TAV::COMP
