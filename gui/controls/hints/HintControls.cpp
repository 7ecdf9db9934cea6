/*
 * Sets up the tooltip's text control each time it is given a form, and registers factories that
 * let forms create the hint controls by class name.
 */
#include "gui/controls/hints/HintControls.h"

#include "mgl/src/Framework/ClassRegistry.h"

namespace MV::TAV::GUI {

namespace {

constexpr std::uint32_t kStretchedBackground = 3;

template <class T>
std::unique_ptr<MGL::Control> Make() {
    return std::make_unique<T>();
}

} // namespace

// The base class takes the form first, and the tooltip's own look and read-only state are then set
// on top of it.
void HintControl::SetForm(MGL::Form* form) {
    MGL::TextEditControl::SetForm(form);
    SetContentInsetLeft(4);
    SetContentInsetRight(0);
    SetContentInsetTop(1);
    SetContentInsetBottom(2);
    SetFont(kFontId);
    SetBackgroundPicture(kBackgroundPicture);
    SetMultiLine(true);
    SetReadOnly(true);
    SetBackgroundType(kStretchedBackground);
    SetVerticalScrollBarMode(0);
    SetHorizontalAlignment(0);
    SetVerticalAlignment(1);
}

void RegisterHintControls() {
    MGL::RegisterControlClass("HintSelector", &Make<HintSelector>);
    MGL::RegisterControlClass("HintSwitch", &Make<HintSwitch>);
    MGL::RegisterControlClass("HintLabel", &Make<HintLabel>);
    MGL::RegisterControlClass("TavSavePresetSwitch", &Make<TavSavePresetSwitch>);
}

} // namespace MV::TAV::GUI
