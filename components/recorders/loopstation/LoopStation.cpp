/*
 * Joins the loop engine to the rack: it names the engine's states and knob values for display,
 * feeds it audio, and keeps the station at one end of the user's chain. The place starts undecided
 * and is settled by a move, by a stored state, or by the first neighbour question asked once a
 * user component is present. It is then saved with the component as a number. Clearing a loop goes
 * through the pending-work pair, which passes to the audio data.
 */
#include "components/recorders/loopstation/LoopStation.h"

#include "components/framework/ComponentUI.h"
#include "components/framework/StateIO.h"
#include "gp/storage/ChunkBlock.h"
#include "gp/text/Numbers.h"
#include "gp/xml/XmlDocument.h"

#include <cmath>

namespace MV::TAV::COMP {

namespace {
// The type id is compared before the cast, since a text function may be handed any component or
// none. A null result also covers a station whose audio unit does not exist yet.
const LoopStationAudioData* StationOf(const Component* owner) {
    if (owner == nullptr || owner->GetTypeId() != kLoopStationType.typeId || owner->GetAudio() == nullptr)
        return nullptr;
    return &static_cast<LoopStationAU*>(owner->GetAudio())->GetData();
}
} // namespace

// Lamp() gives 1 for the running state and exactly 0.5 for one that is only requested. The strict
// > 0.5f therefore names what runs now, not what waits for its sync point.
void LoopStateText(float, std::u16string& out, const Component* owner) {
    const LoopStationAudioData* d = StationOf(owner);
    if (d == nullptr)
        out = u"don't know";
    else if (d->getRecordLamp() > 0.5f)
        out = u"Recording";
    else if (d->getPlayLamp() > 0.5f)
        out = u"Playing";
    else if (d->getOverdubLamp() > 0.5f)
        out = u"Overdubbing";
    else
        out.clear();
}

void StopNewText(float, std::u16string& out, const Component* owner) {
    const LoopStationAudioData* d = StationOf(owner);
    out = d != nullptr && (d->getPlayLamp() > 0.5f || d->getRecordLamp() > 0.5f) ? u"Stop" : u"New";
}

// Below the threshold no logarithm is taken, as log10(0) has no finite value. A gain of 1 reads
// +0.0dB and a gain of 10 reads +20.0dB.
void LoopVolumeText(float normalised, std::u16string& out, const Component*) {
    const float v = LoopStationAudioData::VolumeGain(normalised);
    out = v < 0.00001f ? std::u16string(u"-Inf dB") : GP::FormatWideValue(u"%+5.1fdB", 20.0f * std::log10(v));
}

// The three exact positions get plain words; the rest show the distance from the centre in
// percent. For x = 0.25, |50 - 100| gives "50 Left"; 0.75 gives "50 Right".
void LoopPanText(float x, std::u16string& out, const Component*) {
    if (x == 0.5f)
        out = u"Center";
    else if (x == 0.0f)
        out = u"Left";
    else if (x == 1.0f)
        out = u"Right";
    else
        out = GP::FormatWideValue(u"%3.0f ", std::fabs(x * 200.0f - 100.0f)) + (x < 0.5f ? u"Left" : u"Right");
}

void LoopSelectText(float x, std::u16string& out, const Component*) {
    out = x < 0.5f ? u"Loop A" : u"Loop B";
}

void LoopStationAU::CreateParameters() {
    ComponentAudioBase::CreateParameters();
    rows.CreateAll(*this);
    StampParameters(5, 3, 16, 11, 24);
}

// Returning early leaves io untouched, so the input is heard unchanged. The engine needs a stereo
// pair and the two scratch buffers asked for by GetScratchBufferCount().
void LoopStationAU::ProcessStation(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                                   const AudioBufferSet& scratch) {
    auto& self = static_cast<LoopStationAU&>(unit);
    if (channels < 2 || scratch.buffers.size() < 2 || self.data.IsOff()) return;
    float* work[2] = {scratch.buffers[0], scratch.buffers[1]};
    self.data.Process(io, work, frames);
}

LoopStationAudioData* LoopStation::GetStationData() const {
    return GetAudio() != nullptr ? &static_cast<LoopStationAU*>(GetAudio())->GetData() : nullptr;
}

// Predecessors are searched first, so with user components on both sides the station becomes the
// tail. When neither direction has one, the earlier place stays.
void LoopStation::UpdatePlacement() {
    for (const Component* c = previous; c != nullptr; c = c->previous)
        if (c->IsUserComponent()) {
            placement = Placement::Tail;
            return;
        }
    for (const Component* c = next; c != nullptr; c = c->next)
        if (c->IsUserComponent()) {
            placement = Placement::Head;
            return;
        }
}

bool LoopStation::HasUserComponents() const {
    for (const Component* c = previous; c != nullptr; c = c->previous)
        if (!IsChainEnd(c)) return true;
    for (const Component* c = next; c != nullptr; c = c->next)
        if (!IsChainEnd(c)) return true;
    return false;
}

// Settles the place once only: a decided one, including one read from storage, is not changed
// here. It starts as Head and turns to Tail if any predecessor is a user component.
void LoopStation::DecidePlacement() const {
    if (placement != Placement::Undecided || !HasUserComponents()) return;
    placement = Placement::Head;
    for (const Component* c = previous; c != nullptr; c = c->previous)
        if (!IsChainEnd(c)) {
            placement = Placement::Tail;
            return;
        }
}

bool LoopStation::Accepts(const Component* c, bool predecessor) const {
    DecidePlacement();
    // The outer side of a decided end takes anything.
    if (placement == (predecessor ? Placement::Tail : Placement::Head)) return true;
    if (c != nullptr && c->GetTypeId() == kLoopStationType.typeId) return true;
    // The inner side: only the user component next to the station along the chain, nothing between the two.
    const Component* direct = predecessor ? previous : next;
    // Walks over fixed components and the station itself to the first user component on that side.
    // If the walk had to move, something stands between the two and the direct neighbour is not
    // the user's, so the test below fails.
    const Component* user = direct;
    while (user != nullptr && IsChainEnd(user))
        user = predecessor ? user->previous : user->next;
    if (user == direct) return true;
    return placement == Placement::Undecided && !HasUserComponents();
}

bool LoopStation::AcceptsPredecessor(const Component* c) const {
    return Accepts(c, true);
}

bool LoopStation::AcceptsSuccessor(const Component* c) const {
    return Accepts(c, false);
}

// For a chain of fixed F, then user A, then user B, A is valid because F stands before it, while B
// is refused because A does. A fixed candidate is valid itself.
bool LoopStation::IsValidNeighbour(const Component* candidate) const {
    if (candidate == nullptr || candidate == this) return false;
    return IsChainEnd(candidate) || (candidate->previous != nullptr && IsChainEnd(candidate->previous));
}

// The views are reset before the base class releases the audio, so they let go of their controls
// while the station's data still exists.
void LoopStation::ReleaseAudio() {
    // Only faces that exist: one made here would have nothing to let go.
    if (HasLiveView()) GetLiveView()->Reset();
    if (HasCurrentView())
        if (ComponentUI* view = GetCurrentView()) view->Reset();
    Component::ReleaseAudio();
}

void LoopStation::WriteState(GP::XmlNode& parent) const {
    Component::WriteState(parent);
    // The rack reads its list back as "component" elements, so the place rides inside the one just written (the
    // parent's last).
    GP::XmlNode child = parent, written;
    // The loop runs on to the end and keeps the last match: the parent may already hold the
    // elements of components written earlier, and the place must not land in one of those.
    bool found = false;
    for (bool more = child.FirstChildElement(); more; more = child.NextSiblingElement())
        if (child.GetName() == u"component") {
            written = child;
            found = true;
        }
    GP::XmlNode station;
    if (found && written.AppendElement(kLoopStationElement, nullptr, &station))
        station.SetAttribute(u"head-tail-state", GP::IntToWString(static_cast<int>(placement)));
}

// A missing element or attribute, text that is no number, or a number above 2 (Tail) leaves the
// place as it was. The range check must come before the cast to the enum.
void LoopStation::ReadState(const GP::XmlNode& element) {
    Component::ReadState(element);
    GP::XmlNode station;
    std::u16string text;
    if (GP::FindKeyedChild(element, kLoopStationElement, station) && station.GetAttribute(u"head-tail-state", text))
        if (const auto p = ParseUnsigned(text); p && *p <= static_cast<std::uint32_t>(Placement::Tail))
            placement = static_cast<Placement>(*p);
}

// The place goes after the base block as one 32-bit integer; ReadChunk() must take them in the
// same order.
void LoopStation::WriteChunk(GP::Stream& stream) const {
    Component::WriteChunk(stream);
    (void)stream.WriteInt32(static_cast<std::int32_t>(placement));
}

bool LoopStation::ReadChunk(GP::Stream& stream) {
    if (!Component::ReadChunk(stream)) return false;
    // The place follows the component's own block; one that cannot be read leaves the place as it was.
    const std::int32_t p = stream.ReadInt32();
    if (stream.IsGood() && p >= 0 && p <= static_cast<std::int32_t>(Placement::Tail))
        placement = static_cast<Placement>(p);
    return true;
}

// Without an audio unit there is no station data, and so nothing pending.
bool LoopStation::HasPendingWork() const {
    const LoopStationAudioData* d = GetStationData();
    return d != nullptr && d->HasPendingClear();
}

void LoopStation::RunPendingWork() {
    if (LoopStationAudioData* d = GetStationData()) d->RunPendingClear();
}

void RegisterLoopStation(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<LoopStation>());
}

} // namespace MV::TAV::COMP
