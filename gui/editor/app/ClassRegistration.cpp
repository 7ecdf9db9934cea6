#include "gui/editor/app/ClassRegistration.h"

#include "browser/bankpage/BankPageClasses.h"
#include "browser/componentbox/ComponentBoxClasses.h"
#include "browser/rightframe/StompelControls.h"
#include "browser/tagbrowser/TagBrowserClasses.h"
#include "gui/controls/bound/BoundControls.h"
#include "gui/controls/envelope/EnvelopeControls.h"
#include "gui/controls/eq/EqControls.h"
#include "gui/controls/faders/FaderControls.h"
#include "gui/controls/hints/HintControls.h"
#include "gui/controls/meters/MeterControls.h"
#include "gui/controls/rack/RackControls.h"
#include "gui/controls/reel/OneArmedBanditControl.h"
#include "gui/controls/tuner/TunerControls.h"
#include "gui/editor/controls/ColorFillSlider.h"
#include "gui/editor/controls/CompressorMeter.h"
#include "gui/editor/controls/LoopMachineLevelMeter.h"
#include "gui/editor/controls/TavSelectorControlMod.h"
#include "gui/editor/panels/PanelClasses.h"
#include "gui/editor/rack/RackClasses.h"

#include "mgl/src/Controls/ListControl.h"

#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Menus/PopupMenu.h"

#include <array>

namespace MV::TAV::GUI {
namespace {

struct ControlClass {
    const char* name;
    MGL::ControlFactory factory;
};

struct FormClass {
    const char* name;
    MGL::FormFactory factory;
};

// The families that register their own classes, in the order they come; a new family adds its line here.
constexpr void (*kControlFamilies[])() = {
    &MGL::RegisterListControlClass, &RegisterBoundControls,      &RegisterMeterControls,   &RegisterHintControls,
    &RegisterEnvelopeControls,      &RegisterRackControlClasses, &RegisterRackClasses,     &RegisterReelControls,
    &RegisterComponentBoxClasses,   &RegisterTunerControls,      &RegisterFaderControls,   &RegisterEqControls,
    &RegisterPanelClasses,          &RegisterTagBrowserClasses,  &RegisterBankPageClasses,
};

// Single control classes by the names form resources give them. A new class adds its line here.
constexpr ControlClass kControlClasses[] = {
    {TavSelectorControlMod::kClassName, &MGL::MakeControl<TavSelectorControlMod>},
    {CompressorMeter::kClassName, &MGL::MakeControl<CompressorMeter>},
    {"ColorFillSlider", &MGL::MakeControl<ColorFillSlider>},
    {"StompelAssignmentControl", &MGL::MakeControl<StompelAssignmentControl>},
    {"Stompel2Control", &MGL::MakeControl<Stompel2Control>},
    {"Stompel3Control", &MGL::MakeControl<Stompel3Control>},
    {LoopMachineLevelMeter::kClassName, &MGL::MakeControl<LoopMachineLevelMeter>},
    {LiveLoopMachineLevelMeter::kClassName, &MGL::MakeControl<LiveLoopMachineLevelMeter>},
};

// Form classes: the rack view ("Rack"), the panels of the editor (the names its form manager makes them by) and the
// views their sub-forms embed. A new panel or view adds its line here.
constexpr std::array<FormClass, 0> kFormClasses{};

// The menus' look: the small dark-on-light text style over a light face.
constexpr MGL::PopupMenuDefaults kMenuLook{
    .fontId = '.',
    .background = 0xFFC2C2C2,
    .hoverBackground = 0xFFFFFFFF,
    .shadow = 0xFF000000,
    .line = 0xFF646464,
    .highlightHoveredText = false,
};

} // namespace

void RegisterCustomControls() {
    for (const auto family : kControlFamilies)
        family();
    for (const ControlClass& c : kControlClasses)
        MGL::RegisterControlClass(c.name, c.factory);
    for (const FormClass& f : kFormClasses)
        MGL::RegisterFormClass(f.name, f.factory);
    MGL::SetPopupMenuDefaults(kMenuLook);
}

} // namespace MV::TAV::GUI
