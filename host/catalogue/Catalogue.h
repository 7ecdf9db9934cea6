#pragma once
// The catalogue of the program: every component type it offers, registered with one instance's registry, and the
// libraries the plug-in module and the command start before they make an instance.

#include "rack/registry/ComponentsDatabase.h"

#include <memory>

namespace MV::HOST {

class TolvarCatalogue final : public TAV::DB::ComponentsDatabase {
public:
    void RegisterComponentTypes() override;

private:
    void RegisterHidden();
};

[[nodiscard]] inline std::unique_ptr<TAV::DB::ComponentsDatabase> MakeCatalogue() {
    return std::make_unique<TolvarCatalogue>();
}

// The foundation, XML and DSP libraries, counted: every successful start is paired with one stop; the first also
// registers the audio file formats.
[[nodiscard]] bool StartLibraries();
void StopLibraries();

} // namespace MV::HOST
