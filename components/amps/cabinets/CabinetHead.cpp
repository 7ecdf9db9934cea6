/*
 * Implements a head with up to eight sub-cabinets, from rack components down to audio model and
 * views. An inserted Cabinet looks back along the chain for its head and gets a slot from it;
 * SetSlotIndex then binds its CabinetAudio to that slot of CabinetHeadAudio. A parameter write is
 * kept in the cabinet's adaptor and marks the slot in a shared dirty mask, from which ApplySlots
 * pushes whole slots into the model. Loading a preset first adjusts the number of cabinets, then
 * reads their states. The subCabinets list is derived from the chain and the taken slots, so it
 * must be rebuilt when either changes.
 */
#include "components/amps/cabinets/CabinetHead.h"

#include "gp/storage/ChunkBlock.h"
#include "gp/storage/Stream.h"
#include "gp/text/Convert.h"
#include "gp/text/Numbers.h"
#include "gp/xml/XmlDocument.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

namespace {

constexpr std::u16string_view kOnName = u"On";
// These names are used by both SavePresetXml and LoadPresetXml. If one is changed, presets stored
// under the former name no longer give their cabinets back.
constexpr std::u16string_view kHeadElement = u"cabinet-head";
constexpr std::u16string_view kCountAttribute = u"num-registered-subcabinets";
constexpr std::u16string_view kSubCabinetElement = u"sub-cabinet";
constexpr std::int32_t kPresetBlockVersion = 1;

// Chain compilation held back for the length of a preset load, so that the chain is built once at the end.
class HeldCompilation {
public:
    // A null rack is accepted and makes the object do nothing, so a head outside a rack can load a
    // preset through the same path.
    explicit HeldCompilation(DB::Rack* r)
        : rack(r) {
        if (rack != nullptr) rack->SuppressCompilation(true);
    }
    // Runs on each way out of the load, early returns and exceptions included, so compilation
    // can't stay suppressed.
    ~HeldCompilation() {
        if (rack != nullptr) rack->SuppressCompilation(false);
    }
    // A copy would lift the suppression a second time, and possibly while the load is still
    // running.
    HeldCompilation(const HeldCompilation&) = delete;
    HeldCompilation& operator=(const HeldCompilation&) = delete;

private:
    DB::Rack* rack;
};

// Also rejects -1, the value that stands for a cabinet without a slot, so callers can pass a slot
// index unchecked.
bool ValidSlot(int slot) {
    return slot >= 0 && slot < CabinetHeadAudio::kSlots;
}

} // namespace

void CabinetNameText(float normalised, std::u16string& out, const Component*) {
    out = DSP::TavCabinet::FormatCabinetName(normalised);
}

// Scales 0..1 to an index and rounds to the nearest one: 0 gives the first microphone, 1 gives
// kLastMicrophone.
void MicrophoneText(float normalised, std::u16string& out, const Component*) {
    out = GP::Utf8ToWString(
        DSP::TavCabinet::MicrophoneName(RoundToInt(normalised * static_cast<float>(DSP::TavCabinet::kLastMicrophone))));
}

void PositionText(float normalised, std::u16string& out, const Component*) {
    out = GP::Utf8ToWString(
        DSP::TavCabinet::PositionName(RoundToInt(normalised * static_cast<float>(DSP::TavCabinet::kLastPosition))));
}

void CabinetMasterVolumeText(float normalised, std::u16string& out, const Component*) {
    out = DSP::TavCabinet::FormatMasterVolume(normalised);
}

void SlotVolumeText(float normalised, std::u16string& out, const Component*) {
    out = DSP::FormatGainPlusMinus20dB(normalised);
}

void DistanceText(float normalised, std::u16string& out, const Component*) {
    out = DSP::TavCabinet::FormatDistance(normalised);
}

void SizeText(float normalised, std::u16string& out, const Component*) {
    out = DSP::TavCabinet::FormatSize(normalised);
}

void PhaseText(float normalised, std::u16string& out, const Component*) {
    out = RoundToInt(normalised) != 0 ? u"inverted" : u"normal";
}

// Ignored while learning, so a knob movement can't disturb the running measurement. Learn
// therefore sets the master volume directly and not through here.
void CabinetsModel::SetVolume(float x) {
    if (learning) return;
    volume = x;
    SetMasterVolume(x);
}

// Starting needs a cabinet that is on; otherwise the request ends like a switch-off and the button
// reads back as off. Stopping leaves the volume where learning has brought it.
void CabinetsModel::learnVolume(bool on) {
    if (on && IsOn()) {
        // Must come before learning is set, since SetVolume returns at once while learning.
        SetVolume(1.0f);
        learning = true;
        // The learning time is counted in samples, rounded to the nearest: at 44100 Hz, 5 s give
        // 220500.
        learnRemaining = static_cast<int>(GetSampleRate() * kLearnSeconds + 0.5f);
    } else {
        learning = false;
        learnRemaining = 0;
    }
    SetLearn(learning);
}

// Ends a running learn along with the cabinet. The volume reached so far is kept.
void CabinetsModel::DoSwitchOff(bool smooth) {
    TavCabinet::DoSwitchOff(smooth);
    learning = false;
    learnRemaining = 0;
    SetLearn(false);
}

// One learning step per block. It can only lower the volume, because it acts just when the peak is
// above kLearnPeak; quieter blocks merely use up time.
void CabinetsModel::Learn() {
    if (!learning) return;
    // The learn peak is the block's loudest sample at the master volume being ramped to.
    if (const float atTarget = LearnPeak(); atTarget > kLearnPeak) {
        // The normalised volume is linear in dB over -21..9, so 1.0 is 9 dB and 0.5 is -6 dB.
        const float db = static_cast<float>(kMinimumDb) + static_cast<float>(kMaximumDb - kMinimumDb) * volume;
        // Lowers by exactly the excess. At volume 1.0 a peak of 1.002 is twice the limit: 9 - 6.02
        // = 2.98 dB, which the next line turns back into (2.98 + 21) / 30 = 0.80.
        const float lowered = db + 20.0f * std::log10(kLearnPeak / atTarget);
        // The lower bound matters for very loud input: the volume stops at -21 dB even if the peak
        // would still exceed the limit.
        volume = std::clamp((lowered - static_cast<float>(kMinimumDb)) / static_cast<float>(kMaximumDb - kMinimumDb),
                            0.0f, 1.0f);
        SetMasterVolume(volume);
        // A block that clipped before the volume came down must not hold the meters at full scale.
        if (LearnRawPeak() > 1.0f) ResetPeakLevels();
    }
    // Time runs in whole blocks and ends once the count is below zero. With 220500 samples and
    // blocks of 512, that is in the 431st block.
    learnRemaining -= GetBlockSize();
    if (learnRemaining < 0) {
        learning = false;
        SetLearn(false);
    }
}

// ProcessControl comes second so that a master volume lowered by Learn is already set when it
// runs.
void CabinetsModel::ControlBlock() {
    Learn();
    ProcessControl();
}

void CabinetHeadAudio::CreateParameters() {
    ComponentAudioBase::CreateParameters();
    rows.CreateAll(*this);
    // A button: neither stored nor automated. It stands after the stored rows, which keep their places.
    BoolParameter* learn =
        AddBoolParameter(&learnAdaptor, std::u16string(kLearnVolumeName), u"LL", OnOffText, false, false);
    // Leaving the button out of storage means that loading a preset or a rack can't start a learn.
    learn->SetFlags(ParameterFlag::kTwoState);
    learn->ClearFlags(ParameterFlag::kStored | ParameterFlag::kAutomatable);
    learn->SeedDefault(false);
}

void CabinetHeadAudio::GatherPeaks() {
    const DSP::TavCabinet::PeakLevels block = data.GetPeakLevels();
    peaks.Hold(block.left, block.right);
    // The model clears them in this block's control step: each block's peaks are gathered once.
    data.ResetPeakLevels();
}

// The pointer is stored before the slot is marked, so whoever takes the dirty bit also sees the
// new binding. A null cabinet makes ApplySlots switch the slot off.
void CabinetHeadAudio::BindSlot(int slot, CabinetAudio* cabinet) {
    if (!ValidSlot(slot)) return;
    slots[static_cast<std::size_t>(slot)].store(cabinet, std::memory_order_release);
    MarkSlot(slot);
}

// Each slot has its own bit, slot 2 for instance the value 4, so repeated changes before a block
// merge into one push. If GetTouchableData gives the model, the change is applied here; otherwise
// the bit waits for ControlHead.
void CabinetHeadAudio::MarkSlot(int slot) {
    if (!ValidSlot(slot)) return;
    dirty.fetch_or(1u << slot, std::memory_order_acq_rel);
    if (GetTouchableData() != nullptr) ApplySlots();
}

void CabinetHeadAudio::ApplySlots() {
    // Reads and clears the mask in one step. A mark that arrives during the loop sets its bit
    // again and is handled by the next call instead of being lost.
    const unsigned bits = dirty.exchange(0, std::memory_order_acq_rel);
    // A mask of 5 (binary 101) updates slots 0 and 2 and leaves the others alone.
    for (int i = 0; i < kSlots; ++i) {
        if ((bits & (1u << i)) == 0) continue;
        if (const CabinetAudio* cabinet = slots[static_cast<std::size_t>(i)].load(std::memory_order_acquire))
            cabinet->PushTo(data, i);
        else
            data.SetSlotOn(i, false);
    }
}

// The control function of the head, called with its own unit, which makes the cast valid. Slot
// changes go in first so that this block's control step works with them, and the peaks are fetched
// before ControlBlock because that step clears them.
void CabinetHeadAudio::ControlHead(ComponentAudioBase& unit) {
    auto& self = static_cast<CabinetHeadAudio&>(unit);
    self.ApplySlots();
    self.GatherPeaks();
    self.data.ControlBlock();
}

// The value is stored before the slot is marked. The store can be relaxed because the atomic
// update of the dirty mask in MarkSlot publishes it to the thread that takes the bit. Without
// apply, the value is kept and the head is not told. The unit must be a CabinetAudio.
template <class T>
void SlotAdaptor<T>::Set(ComponentAudioBase& unit, ParameterBase&, T value, bool apply) {
    this->copy.store(value, std::memory_order_relaxed);
    if (apply) static_cast<CabinetAudio&>(unit).OnValueChanged();
}

// The three choices are integer parameters whose ranges must be known before CreateParameters
// registers their adaptors.
CabinetAudio::CabinetAudio() {
    cabinet.Bind(0, DSP::TavCabinet::kLastCabinet);
    microphone.Bind(0, DSP::TavCabinet::kLastMicrophone);
    position.Bind(0, DSP::TavCabinet::kLastPosition);
}

// The ids given here are the ones SetDefaults looks up, and the names are those in
// kCabinetPanelBindings and kCabinetPanelChoices. Renaming one means changing it there too.
void CabinetAudio::CreateParameters() {
    ComponentAudioBase::CreateParameters();
    auto addBool = [&](SlotAdaptor<bool>& a, std::u16string name, std::u16string id, TextFunction text, bool v) {
        BoolParameter* p = AddBoolParameter(&a, std::move(name), std::move(id), text, true, false);
        p->SetFlags(ParameterFlag::kTwoState);
        p->SeedDefault(v);
    };
    // Integer parameters are choices from a list, so their seed is the first entry, 0.
    auto addInt = [&](SlotAdaptor<std::int32_t>& a, std::u16string name, std::u16string id, TextFunction text) {
        AddIntParameter(&a, std::move(name), std::move(id), text, true, false)->SeedDefault(0);
    };
    auto addFloat = [&](SlotAdaptor<float>& a, std::u16string name, std::u16string id, TextFunction text, float v) {
        AddFloatParameter(&a, std::move(name), std::move(id), text, true, false)->SeedDefault(v);
    };
    addBool(on, std::u16string(kOnName), u"On", OnOffText, true);
    addInt(cabinet, u"Cabinet", u"Cab", CabinetNameText);
    addInt(microphone, u"Microphone", u"Mic", MicrophoneText);
    addInt(position, u"Position", u"Pos", PositionText);
    addFloat(size, u"Size", u"Sz", SizeText, 0.5f);
    addFloat(volume, u"Volume", u"Vol", SlotVolumeText, 0.5f);
    addFloat(pan, u"Pan", u"Pan", CabinetPanText, 0.5f);
    addBool(phase, u"Phase", u"Ph", PhaseText, false);
    addFloat(room, u"Room", u"Rm", TenScaleText, 0.0f);
    addFloat(distance, u"Distance", u"Dst", DistanceText, 0.0f);
    addFloat(bass, u"Bass", u"B", CabinetToneText, 0.5f);
    addFloat(treble, u"Treble", u"T", CabinetToneText, 0.5f);
}

// Defaults are normalised and repeat the seeds of CreateParameters, with 1.0 for a switch that is
// on; keep both in step. An id that isn't found is skipped.
void CabinetAudio::SetDefaults() {
    const std::pair<std::u16string_view, float> defaults[] = {
        {u"On", 1.0f},  {u"Cab", 0.0f}, {u"Mic", 0.0f}, {u"Pos", 0.0f}, {u"Sz", 0.5f}, {u"Vol", 0.5f},
        {u"Pan", 0.5f}, {u"Ph", 0.0f},  {u"Rm", 0.0f},  {u"Dst", 0.0f}, {u"B", 0.5f},  {u"T", 0.5f},
    };
    for (const auto& [id, v] : defaults)
        if (ParameterBase* p = FindParameterById(id)) p->SetDefaultFloat(v);
}

// Moves the unit to a new head or slot. Going from slot 2 to -1 unbinds slot 2, which silences it
// in the old head, and binds nothing new.
void CabinetAudio::SetSlot(CabinetHeadAudio* h, int s) {
    CabinetHeadAudio* old = head.exchange(h, std::memory_order_acq_rel);
    const int oldSlot = slot.exchange(s, std::memory_order_acq_rel);
    // An unchanged head and slot must not be unbound: the slot would be switched off for a moment
    // before the next line binds it again.
    if (old != nullptr && ValidSlot(oldSlot) && (old != h || oldSlot != s)) old->BindSlot(oldSlot, nullptr);
    if (h != nullptr && ValidSlot(s)) h->BindSlot(s, this);
}

// Without a head the value simply stays in its adaptor; it reaches a model when SetSlot binds the
// unit, since binding pushes the whole slot.
void CabinetAudio::OnValueChanged() {
    CabinetHeadAudio* h = head.load(std::memory_order_acquire);
    if (h != nullptr) h->MarkSlot(slot.load(std::memory_order_acquire));
}

// Hands over every value of the slot, not just the changed one, because the dirty mask doesn't
// tell which it was. The on state goes last, so a slot being switched on already has its other
// values.
void CabinetAudio::PushTo(DSP::TavCabinet& model, int i) const {
    model.SetSlotCabinet(i, cabinet.Value());
    model.SetSlotMicrophone(i, microphone.Value());
    model.SetSlotMicPosition(i, position.Value());
    model.SetSlotSize(i, size.Value());
    model.SetSlotVolume(i, volume.Value());
    model.SetSlotPan(i, pan.Value());
    model.SetSlotPhase(i, phase.Value());
    model.SetSlotRoom(i, room.Value());
    model.SetSlotDistance(i, distance.Value());
    model.SetSlotBass(i, bass.Value());
    model.SetSlotTreble(i, treble.Value());
    model.SetSlotOn(i, on.Value());
}

CabinetHead::~CabinetHead() = default;

// Any index outside the list gives null, including index 0 of an empty list.
Component* CabinetHead::GetDependent(int index) const {
    if (index < 0 || index >= GetDependentCount()) return nullptr;
    return subCabinets[static_cast<std::size_t>(index)];
}

// Gaps are filled first: with slots 0, 1 and 3 taken the result is 2. With all slots taken it is
// -1.
int CabinetHead::LowestFreeSlot() const {
    for (int i = 0; i < kSlots; ++i)
        if (!slotTaken[static_cast<std::size_t>(i)]) return i;
    return -1;
}

int CabinetHead::CountUsedSlots() const {
    return static_cast<int>(std::count(slotTaken.begin(), slotTaken.end(), true));
}

void CabinetHead::OnInserted() {
    // A new head comes with one cabinet: its dependent, which the rack links in right after it and which then takes
    // the first slot.
    if (subCabinets.empty() && LowestFreeSlot() >= 0) {
        // A first cabinet still held from an earlier call is reused. Without a database or
        // registry none is made and the head goes in alone.
        if (!firstCabinet)
            if (DB::Database* db = GetDatabase())
                if (DB::ComponentsDatabase* registry = db->GetComponentsDatabase())
                    firstCabinet = registry->CreateComponent(kCabPanelType.typeId);
        // Listed before it has a slot, so that GetDependentCount already reports it to the rack.
        // The list is rebuilt from the chain once the cabinet registers.
        if (auto* first = dynamic_cast<Cabinet*>(firstCabinet.get())) subCabinets.push_back(first);
    }
    TypedComponent::OnInserted();
}

// The list isn't stored in the chunk; it is derived again from the neighbours in the chain. A
// failed read returns before the list or the view mode is touched.
bool CabinetHead::ReadChunk(GP::Stream& stream) {
    if (!Component::ReadChunk(stream)) return false;
    RebuildSubCabinetList();
    // The head has no big view.
    if (GetViewMode() == ViewMode::Big) SetViewMode(ViewMode::Mid);
    return true;
}

void CabinetHead::SavePresetXml(GP::XmlNode& element) const {
    Component::SavePresetXml(element);
    GP::XmlNode head;
    // If the element can't be added, the head's own state is still saved, just without cabinets.
    if (!element.AppendElement(kHeadElement, nullptr, &head)) return;
    head.SetAttribute(kCountAttribute, GP::IntToWString(static_cast<std::int32_t>(subCabinets.size())));
    for (const Cabinet* cabinet : subCabinets) {
        GP::XmlNode sub;
        if (head.AppendElement(kSubCabinetElement, nullptr, &sub)) cabinet->WriteState(sub);
    }
}

// Without a head element or with a count of 0 the present cabinets are left as they are.
// LoadPresetChunk differs: there a count of 0 removes them.
void CabinetHead::LoadPresetXml(const GP::XmlNode& element) {
    HeldCompilation hold(GetRack());
    Component::LoadPresetXml(element);
    GP::XmlNode head;
    if (!GP::FindKeyedChild(element, kHeadElement, head)) return;
    // A preset never holds more cabinets than the head has slots.
    const std::uint32_t count = GP::ParseUInt32FromWString(head.GetAttributeValue(kCountAttribute));
    if (count == 0) return;
    // The limit is applied while the count is still unsigned, so a huge number becomes 8 and can't
    // turn negative in the cast.
    AdjustSubCabinetCount(static_cast<int>(std::min<std::uint32_t>(count, kSlots)));
    GP::XmlNode sub;
    if (!GP::FindKeyedChild(head, kSubCabinetElement, sub)) return;
    // A preset with fewer elements than cabinets gives the last element to the rest. Like the head, each cabinet
    // keeps its own uuid: a preset loaded twice must not give two cabinets of a rack the same identity.
    for (Cabinet* cabinet : std::vector<Cabinet*>(subCabinets)) {
        // Stepping to the child moves the node, so a copy is used and sub stays on its sub-cabinet
        // element.
        GP::XmlNode state = sub;
        const DB::Uuid kept = cabinet->GetUuid();
        if (state.FirstChildElement()) cabinet->ReadState(state);
        cabinet->SetUuid(kept);
        GP::XmlNode following = sub;
        // Advances only if another sub-cabinet follows. Three cabinets with elements A and B thus
        // get A, B and B.
        if (following.NextSiblingElement() && following.GetName() == kSubCabinetElement) sub = following;
    }
}

// The count comes first and the cabinets follow in list order within the same block.
// LoadPresetChunk relies on this order.
void CabinetHead::SavePresetChunk(GP::Stream& stream) const {
    Component::SavePresetChunk(stream);
    GP::ChunkBlockWrite block(stream, kPresetBlockVersion);
    block.WriteInt32(static_cast<std::int32_t>(subCabinets.size()));
    for (const Cabinet* cabinet : subCabinets)
        cabinet->WriteChunk(stream);
    block.Close();
}

// Fails only if the head's own part can't be read. A damaged cabinet block still counts as loaded
// and leaves the head without cabinets.
bool CabinetHead::LoadPresetChunk(GP::Stream& stream) {
    HeldCompilation hold(GetRack());
    if (!Component::LoadPresetChunk(stream)) return false;
    // An empty or damaged block counts no cabinet.
    std::int32_t count = 0;
    try {
        GP::ChunkBlockRead block(stream);
        if (!block.IsEmpty() && !block.ReadInt32(count)) count = 0;
        // Brings a damaged count into range: -3 becomes 0 and 100 becomes 8. When a cabinet then
        // fails to read, the rest are not read either, as the stream position is no longer known
        // to be right.
        count = std::clamp(count, 0, kSlots);
        AdjustSubCabinetCount(count);
        for (Cabinet* cabinet : std::vector<Cabinet*>(subCabinets))
            if (!cabinet->ReadChunkKeepingUuid(stream, false)) break;
        block.Close();
    } catch (const GP::ChunkBlockError&) {
        AdjustSubCabinetCount(0);
    }
    return true;
}

// Needs a rack and otherwise changes nothing. Going from 5 to 2 gives a surplus of 3, and the last
// two cabinets stay; going from 3 to 5 gives a surplus of -2, so nothing is removed, and 2 are
// missing.
void CabinetHead::AdjustSubCabinetCount(int count) {
    DB::Rack* rack = GetRack();
    if (rack == nullptr) return;
    const int surplus = GetDependentCount() - count;
    for (int k = 0; k < surplus && !subCabinets.empty(); ++k) {
        Cabinet* first = subCabinets.front();
        first->SwitchOffAudio(false);
        (void)rack->RemoveComponent(*first);
        // The removed cabinet must leave the list before front() is read again. The fixed number
        // of rounds ends the loop even if a removal fails.
        RebuildSubCabinetList();
    }
    // Counted afresh after the removals. Each new cabinet goes in right after the head, in front
    // of earlier ones, while taking the lowest free slot, so list position and slot number need
    // not agree.
    const int missing = count - GetDependentCount();
    DB::Database* db = GetDatabase();
    DB::ComponentsDatabase* registry = db ? db->GetComponentsDatabase() : nullptr;
    for (int k = 0; k < missing && registry != nullptr; ++k)
        if (std::unique_ptr<Component> created = registry->CreateComponent(kCabPanelType.typeId))
            (void)rack->InsertComponent(std::move(created), true, this, false, false);
    RebuildSubCabinetList();
}

// Walks forward from the head and stops at the first component of another type. A cabinet in the
// run that has no slot or belongs to another head is skipped without ending the walk. The pointers
// don't own the cabinets.
void CabinetHead::RebuildSubCabinetList() {
    subCabinets.clear();
    for (Component* c = next; c != nullptr && c->GetTypeId() == kCabPanelType.typeId; c = c->next) {
        auto* cabinet = static_cast<Cabinet*>(c);
        const int slot = cabinet->GetSlotIndex();
        if (ValidSlot(slot) && slotTaken[static_cast<std::size_t>(slot)] && cabinet->GetHead() == this)
            subCabinets.push_back(cabinet);
    }
}

// Called from Cabinet::OnInserted. The slot is marked as taken before the rebuild, which lists
// only cabinets whose slot is taken; with no slot free the cabinet gets -1 and stays out of the
// list.
void CabinetHead::RegisterSubCabinet(Cabinet& cabinet) {
    if (firstCabinet.get() == &cabinet) (void)firstCabinet.release(); // the rack owns it now
    const int slot = LowestFreeSlot();
    if (slot >= 0) slotTaken[static_cast<std::size_t>(slot)] = true;
    cabinet.SetSlotIndex(slot);
    RebuildSubCabinetList();
}

// Setting the index to -1 unbinds the cabinet's unit and switches the slot off in the model. It
// comes before the rebuild so that the cabinet is left out even if it is still linked in the
// chain.
void CabinetHead::UnregisterSubCabinet(Cabinet& cabinet) {
    const int slot = cabinet.GetSlotIndex();
    if (ValidSlot(slot)) slotTaken[static_cast<std::size_t>(slot)] = false;
    cabinet.SetSlotIndex(-1);
    RebuildSubCabinetList();
}

void CabinetHead::AddSubCabinetCopy(Cabinet& source) {
    DB::Rack* rack = GetRack();
    DB::Database* db = GetDatabase();
    DB::ComponentsDatabase* registry = db ? db->GetComponentsDatabase() : nullptr;
    // Checked before anything is created, since an inserted copy without a free slot would sit in
    // the chain without being part of the head.
    if (LowestFreeSlot() < 0 || rack == nullptr || registry == nullptr) return;
    std::unique_ptr<Component> created = registry->CreateComponent(kCabPanelType.typeId);
    if (!created) return;
    GP::MemoryStream state;
    if (!state.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 128, 128)) return;
    // The state is copied by writing the source's chunk to memory and reading it back from the
    // start.
    source.WriteChunk(state);
    (void)state.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    // Insertion runs the copy's OnInserted, which gives it a slot; only then is the state read.
    // The uuid it was created with is kept, so source and copy remain distinct.
    auto* copy = static_cast<Cabinet*>(rack->InsertComponent(std::move(created), !IsAudioOff(), &source, false, false));
    if (copy != nullptr) (void)copy->ReadChunkKeepingUuid(state, false);
    // Selecting the head takes its dependents along. Selecting it anew brings the added cabinet
    // into the selection.
    if (rack->IsSelected(*this)) {
        rack->ClearSelection();
        rack->SelectComponent(*this, false);
    }
}

// Depends on the next neighbour, so the answer for a cabinet changes when another is inserted
// after it or the one after it is removed.
int Cabinet::GetMidFormNumber() const {
    return next != nullptr && next->GetTypeId() == kCabPanelType.typeId ? kCabinetPanelForm : kLastCabinetPanelForm;
}

// Searches backwards past other cabinets to the nearest head. Registration comes before the base
// class's step, so the slot is already settled when that runs.
void Cabinet::OnInserted() {
    for (Component* c = previous; c != nullptr; c = c->previous)
        if (c->GetTypeId() == Component::kCabinetHeadType) {
            head = static_cast<CabinetHead*>(c);
            break;
        }
    // Without a head before it, the cabinet stays without a slot.
    if (head != nullptr) head->RegisterSubCabinet(*this);
    TypedComponent::OnInserted();
}

// The head must still be known here: unregistering frees the slot in the head and unbinds this
// cabinet's unit from the model.
void Cabinet::OnRemoved() {
    TypedComponent::OnRemoved();
    if (head != nullptr) head->UnregisterSubCabinet(*this);
}

// Unbinds the unit from its slot, so the head's slot table no longer points to it.
void Cabinet::ReleaseAudio() {
    SetSlotIndex(-1);
}

// The index is kept even when the cabinet has no audio unit. A head without a unit passes null on,
// and SetSlot then binds nothing.
void Cabinet::SetSlotIndex(int index) {
    slotIndex = index;
    CabinetHeadAudio* unit = head != nullptr ? static_cast<CabinetHeadAudio*>(head->GetAudio()) : nullptr;
    if (auto* audio = static_cast<CabinetAudio*>(GetAudio())) audio->SetSlot(unit, index);
}

void Cabinet::AddCopy() {
    if (head != nullptr) head->AddSubCabinetCopy(*this);
}

bool Cabinet::IsFirstOfRun() const {
    return previous == nullptr || previous->GetTypeId() != kCabPanelType.typeId;
}

bool Cabinet::IsLastOfRun() const {
    return next == nullptr || next->GetTypeId() != kCabPanelType.typeId;
}

// ReadChunk can replace the uuid with the stored one, so it is saved first and put back after a
// successful read. Preset loading and copying pass false, because the same state may be read into
// several cabinets.
bool Cabinet::ReadChunkKeepingUuid(GP::Stream& stream, bool takeStoredUuid) {
    const DB::Uuid kept = GetUuid();
    const bool ok = ReadChunk(stream);
    if (ok && !takeStoredUuid) SetUuid(kept);
    return ok;
}

// Dependents outside the head's container get no panel, for example a first cabinet that is listed
// but not yet linked in.
std::vector<Component*> CabinetHeadMidBigUI::Cabinets() const {
    std::vector<Component*> cabinets;
    if (const Component* head = GetComponent())
        for (int i = 0; i < head->GetDependentCount(); ++i)
            if (Component* c = head->GetDependent(i); c != nullptr && c->GetContainer() == head->GetContainer())
                cabinets.push_back(c);
    return cabinets;
}

// Forgets the earlier panels first, so they are shown anew for the component now bound.
void CabinetHeadMidBigUI::BindControls() {
    TableView::BindControls();
    ShowLearning(*this, kVolume);
    panels.Forget();
    (void)panels.Show(*this, Cabinets());
}

// Compares the panels with the current cabinets on each tick, which is how added or removed
// cabinets show up without a message from the head.
void CabinetHeadMidBigUI::OnTimer(std::int32_t elapsed) {
    TableView::OnTimer(elapsed);
    panels.Follow(*this, Cabinets());
    // The learn button pops out by itself, without a change report: each tick looks again.
    ShowLearning(*this, kVolume);
    ShowCabinetMeters(*this);
}

void CabinetHeadMidBigUI::OnParameterChanged(ParameterBase& parameter) {
    if (IsLearnVolume(parameter)) ShowLearning(*this, kVolume);
}

std::u16string CabinetMidBigUI::SlotText(int slot) {
    if (slot < 0) return u"CABINET";
    return u"CABINET " + GP::IntToWString(slot + 1);
}

// A component that isn't a Cabinet gets the label without a number, just like a cabinet without a
// slot.
void CabinetMidBigUI::BindControls() {
    ChoiceTableView::BindControls();
    const auto* cabinet = dynamic_cast<const Cabinet*>(GetComponent());
    SetControlText(kSlotLabel, SlotText(cabinet != nullptr ? cabinet->GetSlotIndex() : -1));
}

// The extra entry needs a head with a free slot; otherwise the base menu and its result are
// returned unchanged. The separator is added only below existing entries.
bool CabinetMidBigUI::BuildContextMenu(ContextMenu& menu, GP::Point point) {
    const bool built = ComponentUI::BuildContextMenu(menu, point);
    const auto* cabinet = dynamic_cast<const Cabinet*>(GetComponent());
    if (cabinet == nullptr || cabinet->GetHead() == nullptr) return built;
    if (cabinet->GetHead()->CountUsedSlots() >= CabinetHead::kSlots) return built;
    if (!menu.empty()) menu.push_back({.separator = true});
    menu.push_back({.id = kAddCabinetEntry, .text = u"add another cabinet"});
    return true;
}

// The added entry counts as handled even if no copy results: AddSubCabinetCopy checks the free
// slots again, as they may have been used up since the menu was built.
bool CabinetMidBigUI::HandleContextMenuChoice(std::int32_t entryId) {
    if (entryId != kAddCabinetEntry) return ComponentUI::HandleContextMenuChoice(entryId);
    if (auto* cabinet = dynamic_cast<Cabinet*>(GetComponent())) cabinet->AddCopy();
    return true;
}

} // namespace MV::TAV::COMP
