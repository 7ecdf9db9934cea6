#pragma once
// The flags of a tap button: two steps and momentary, so that a controller holds it as its own switch is held, and
// never stored, so that restoring a sound never replays a tap.

#include "components/framework/ParameterTable.h"

namespace MV::TAV::COMP {

template <class D>
constexpr ParameterRow<D> tapButton(std::u16string_view longName, std::u16string_view shortId, void (D::*onTap)(bool)) {
    return toggle(longName, shortId, onTap)
        .Flags(ParameterFlag::kTwoState | ParameterFlag::kMomentary, ParameterFlag::kStored);
}

} // namespace MV::TAV::COMP
