#include "presets/library/Synth.h"

#include <new>

namespace MV::PM::MGR {

// The store every instance shares is committed by the module once an instance is gone (host/lv2), after this.
Synth::~Synth() = default;

std::unique_ptr<Preset> Synth::CreatePreset() {
    return std::unique_ptr<Preset>(new (std::nothrow) Preset());
}

} // namespace MV::PM::MGR
