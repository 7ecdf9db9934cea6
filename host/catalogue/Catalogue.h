#pragma once
// The catalogue of the program: every component type it offers, registered with one instance's registry, and the
// libraries the plug-in module and the command start before they make an instance.

#include "rack/registry/ComponentsDatabase.h"

#include <memory>
#include <string_view>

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

// The application's name: the message boxes' caption and the crash reports' folder and file names.
constexpr std::u16string_view kApplicationName = u"Tolvar 4";

// The foundation, XML and DSP libraries, counted: every successful start is paired with one stop; the first also
// registers the audio file formats.
[[nodiscard]] bool StartLibraries();
void StopLibraries();

// The application's settings, under its name in the user's and the system's configuration folders. The plug-in
// module and the command open them once the libraries run; the libraries' last stop closes them.
[[nodiscard]] bool OpenApplicationSettings();

} // namespace MV::HOST
