/*
 * Collects units in three groups, then flattens them into the run order and the process and
 * controller lists the audio thread reads.
 */
#include "engine/rack/ProcessingChain.h"

#include <algorithm>

namespace MV::TAV::AUDIO {

void ProcessingChain::AddFixed(ChainUnit& unit, FixedPlace place) {
    (place == FixedPlace::BeforeUser ? before : after).push_back(&unit);
}

void ProcessingChain::AddUser(ChainUnit& unit) {
    user.push_back(&unit);
}

ChainUnit& ProcessingChain::Keep(std::unique_ptr<ChainUnit> unit) {
    kept.push_back(std::move(unit));
    // The reference outlives later growth of the vector, which moves only the owning pointers.
    return *kept.back();
}

void ProcessingChain::Seal() {
    units.clear();
    units.insert(units.end(), before.begin(), before.end());
    units.insert(units.end(), user.begin(), user.end());
    units.insert(units.end(), after.begin(), after.end());
    processSteps.clear();
    for (ChainUnit* u : units)
        if (u->HasProcessStep()) processSteps.push_back({u, u->RestingWord(), u->PendingWord()});
    controllerUnits.clear();
    // Reads the finished units list and the modulation unit, so SetModulation must come before
    // Seal.
    ForEachUnit([this](ChainUnit& u) {
        if (u.WantsControllerEvents()) controllerUnits.push_back(&u);
    });
}

bool ProcessingChain::Contains(const ChainUnit* unit) const {
    const ChainUnit* member = unit->Member();
    // Modulation matches by its own address, the others by Member, so a routing step matches the
    // unit it runs.
    return unit == modulation ||
           std::any_of(units.begin(), units.end(), [member](const ChainUnit* u) { return u->Member() == member; });
}

} // namespace MV::TAV::AUDIO
