#include "engine/rack/ProcessingChain.h"

#include <algorithm>

namespace MV::TAV::AUDIO {

void ProcessingChain::AddFixed(ChainUnit& unit, FixedPlace place) {
    (place == FixedPlace::BeforeUser ? before : after).push_back(&unit);
}

void ProcessingChain::AddUser(ChainUnit& unit) {
    user.push_back(&unit);
}

void ProcessingChain::Seal() {
    units.clear();
    units.insert(units.end(), before.begin(), before.end());
    units.insert(units.end(), user.begin(), user.end());
    units.insert(units.end(), after.begin(), after.end());
    controllerUnits.clear();
    ForEachUnit([this](ChainUnit& u) {
        if (u.WantsControllerEvents()) controllerUnits.push_back(&u);
    });
}

bool ProcessingChain::Contains(const ChainUnit* unit) const {
    return unit == clickSource || unit == modulation || std::find(units.begin(), units.end(), unit) != units.end();
}

} // namespace MV::TAV::AUDIO
