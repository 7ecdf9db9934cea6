/*
 * Keeps the three parts of a split or crossover linked, and decides where each may be dropped in
 * the rack. The head creates its two dependents through the registry. The B part and the mixer
 * find their head again by walking back through the list, and on insertion they store themselves
 * in it. The mixer also lends the head its lane settings until just before it is removed.
 */
#include "components/modulators/tools/SplitParts.h"

#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"
#include "uia/app/Application.h"
#include "uia/events/Events.h"

namespace MV::TAV::COMP {

namespace {

// Every part: a part read back never stays off, as it has no switch to turn it on.
bool ReadPartChunk(Component& part, GP::Stream& stream) {
    // The qualified call bypasses virtual dispatch: the parts' own ReadChunk overrides call this
    // helper, so a virtual call would recurse without end.
    if (!part.Component::ReadChunk(stream)) return false;
    if (part.IsAudioOff()) part.SwitchOnAudio(false);
    return true;
}

// Positions in the list that holds both; 0 for one it does not hold.
int PositionOf(const Component* c) {
    if (c == nullptr || c->GetContainer() == nullptr) return 0;
    int n = 1;
    for (const Component* p = c->GetContainer()->GetFirst(); p != nullptr; p = p->next, ++n)
        if (p == c) return n;
    return 0;
}

} // namespace

// The pointer is kept, so later calls return the same component. A creation that gave null is
// tried again on the next call.
Component* SplitBaseA::GetDependent(int index) const {
    if (index != kPartB && index != kPartMix) return nullptr;
    Component*& stored = index == kPartB ? partner : mixPartner;
    if (stored == nullptr) {
        const DB::Database* db = GetDatabase();
        if (DB::ComponentsDatabase* registry = db ? db->GetComponentsDatabase() : nullptr)
            stored = registry->CreateComponent(PartnerType(index)).release();
    }
    return stored;
}

bool SplitBaseA::IsValidNeighbour(const Component* candidate) const {
    if (!Component::IsValidNeighbour(candidate)) return false;
    if (GetRack() == nullptr || GetContainer() == nullptr) return true;
    // A drop made while Ctrl is held (which adds to the selection) never places a head.
    if ((UIA::Application::GetModifierKeys() & UIA::Modifier::Ctrl) != 0) return false;
    // With the head at 3 and its mixer at 7, candidates at 1 and 2 or from 8 on are accepted, and
    // 3 to 7 are refused.
    const int at = PositionOf(candidate);
    if (at < PositionOf(this)) return true;
    return at > PositionOf(mixPartner);
}

bool SplitBaseA::ReadChunk(GP::Stream& stream) {
    return ReadPartChunk(*this, stream);
}

void SplitBaseA::SetSplitNumbering(int d, int n) {
    depth = d;
    ordinal = n;
}

// In the order A1 A2 B2 M2 B1 M1, a walk from M1 passes B1, opens a group at M2, closes it at A2
// and returns A1. It starts before the part, so a mixer never counts itself.
SplitBaseA* SplitBaseA::FindMatchingPartner(const Component* part) {
    if (part == nullptr || part->GetRack() == nullptr || !part->GetRack()->ContainsComponent(*part)) return nullptr;
    int open = 0;
    for (const Component* c = part->previous; c != nullptr; c = c->previous) {
        switch (c->GetSplitRole()) {
        case SplitRole::PartA:
            if (open == 0) return const_cast<SplitBaseA*>(dynamic_cast<const SplitBaseA*>(c));
            --open;
            break;
        case SplitRole::Mix:
            ++open;
            break;
        default:
            break;
        }
    }
    return nullptr;
}

bool SplitBaseB::IsValidNeighbour(const Component* candidate) const {
    const SplitBaseA* head = SplitBaseA::FindMatchingPartner(this);
    return head != nullptr && head->IsValidNeighbour(candidate);
}

bool SplitBaseB::ReadChunk(GP::Stream& stream) {
    return ReadPartChunk(*this, stream);
}

void SplitBaseB::OnInserted() {
    Component::OnInserted();
    if (SplitBaseA* head = SplitBaseA::FindMatchingPartner(this)) head->SetPartner(this);
}

bool SplitBaseMix::IsValidNeighbour(const Component* candidate) const {
    if (!Component::IsValidNeighbour(candidate)) return false;
    const SplitBaseA* head = SplitBaseA::FindMatchingPartner(this);
    return head != nullptr && PositionOf(candidate) > PositionOf(head->GetPartner());
}

bool SplitBaseMix::ReadChunk(GP::Stream& stream) {
    return ReadPartChunk(*this, stream);
}

void SplitBaseMix::OnInserted() {
    Component::OnInserted();
    if (SplitBaseA* head = SplitBaseA::FindMatchingPartner(this)) {
        head->SetMixPartner(this);
        // Without an audio unit the mixer's settings are null, which clears the head's link.
        head->LinkMixSettings(GetLaneSettings());
    }
}

void SplitBaseMix::OnBeforeRemove() {
    Component::OnBeforeRemove();
    // This must run while the mixer is still in the rack, since the lookup walks back from it.
    // Otherwise the head would keep pointing at the removed mixer's settings.
    if (SplitBaseA* head = SplitBaseA::FindMatchingPartner(this)) head->LinkMixSettings(nullptr);
}

} // namespace MV::TAV::COMP
