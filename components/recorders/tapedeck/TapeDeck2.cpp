/*
 * Ties the deck to the rack's first deck, whose audio data it takes as master during setup, and
 * passes visibility and file work on to its audio unit.
 */
#include "components/recorders/tapedeck/TapeDeck2.h"

#include "rack/model/Rack.h"

namespace MV::TAV::COMP {

void TapeDeck2AU::CreateParameters() {
    TapeDeckUnit::CreateParameters();
    StampParameters(5, 10, 5, 10, 19);
    StampLoopHere(*this);
    SetDefaults();
}

void TapeDeck2AU::SetupData(float sampleRate, int blockSize) {
    const Component* owner = GetOwner();
    const DB::Rack* rack = owner ? owner->GetRack() : nullptr;
    const Component* first = rack ? rack->GetComponentOfType(kTapeDeck1Type.typeId) : nullptr;
    auto* unit = first ? dynamic_cast<TapeDeck1AU*>(first->GetAudio()) : nullptr;
    // Null when the rack has no first deck; this deck then gets neither link nor bus.
    data.SetMaster(unit ? &unit->GetData() : nullptr);
    TapeDeckUnit::SetupData(sampleRate, blockSize);
}

void TapeDeck2::SetVisible(bool visible) {
    // Compared before the base call takes the new state, so a repeated call does not pause the
    // deck again.
    if (auto* unit = static_cast<TapeDeck2AU*>(GetAudio()); unit != nullptr && visible != IsVisible())
        unit->GetData().SetHidden(!visible);
    TypedComponent::SetVisible(visible);
}

void TapeDeck2::RunFileWork() {
    if (auto* unit = static_cast<TapeDeck2AU*>(GetAudio())) unit->RunFileWork();
}

} // namespace MV::TAV::COMP
