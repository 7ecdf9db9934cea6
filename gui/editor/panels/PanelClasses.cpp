/*
 * Pairs the class names of the editor's panels, meters and assignment forms with factory
 * functions, so that MGL can create them by name.
 */
#include "gui/editor/panels/PanelClasses.h"

#include "gui/editor/assignments/ControlAssignment.h"
#include "gui/editor/assignments/ControlEditor.h"
#include "gui/editor/assignments/ControlElement.h"
#include "gui/editor/assignments/ControlHead.h"
#include "gui/editor/assignments/StompelAssignmentForm.h"
#include "gui/editor/live/LiveModeForm.h"
#include "gui/editor/live/UsableSubFormControl.h"
#include "gui/editor/preferences/ControllerPreferences.h"

#include "gui/editor/panels/LeftFrameMenu.h"
#include "gui/editor/panels/StatusForms.h"
#include "gui/editor/panels/TitleBar.h"
#include "gui/editor/panels/TitleBarMeters.h"
#include "gui/editor/panels/ToolBar.h"
#include "gui/editor/preferences/GlobalPreferences.h"
#include "gui/editor/preferences/PreferencesForm.h"

#include "mgl/src/Framework/ClassRegistry.h"

namespace MV::TAV::GUI {

// Must run before a form that names one of these classes is created. No panel is built here: only
// pointers to the MakeControl and MakeForm instances are handed over. A new panel needs a line
// here and its header above, because kClassName and the factory need the full class.
void RegisterPanelClasses() {
    MGL::RegisterControlClass(HorizontalLevelMeter::kClassName, &MGL::MakeControl<HorizontalLevelMeter>);
    MGL::RegisterControlClass(CPULevelMeter::kClassName, &MGL::MakeControl<CPULevelMeter>);
    MGL::RegisterControlClass(TitleBarLevelMeter2::kClassName, &MGL::MakeControl<TitleBarLevelMeter2>);
    MGL::RegisterFormClass(ToolBar::kClassName, &MGL::MakeForm<ToolBar>);
    MGL::RegisterFormClass(TitleBar::kClassName, &MGL::MakeForm<TitleBar>);
    MGL::RegisterFormClass(StatusBar::kClassName, &MGL::MakeForm<StatusBar>);
    MGL::RegisterFormClass(GlobalPreferences::kClassName, &MGL::MakeForm<GlobalPreferences>);
    MGL::RegisterFormClass(PreferencesForm::kClassName, &MGL::MakeForm<PreferencesForm>);
    // The registered name is the class's own kClassName string, so renaming the C++ class alone
    // leaves the lookup working, while changing the string breaks form resources that use it.
    MGL::RegisterFormClass(LeftFrameMenu::kClassName, &MGL::MakeForm<LeftFrameMenu>);
    MGL::RegisterFormClass(StatusOverlayForm::kClassName, &MGL::MakeForm<StatusOverlayForm>);
    MGL::RegisterFormClass(LiveModeForm::kClassName, &MGL::MakeForm<LiveModeForm>);
    // This one is a control although it stands among the forms: the registration call and the
    // factory must be of the same kind.
    MGL::RegisterControlClass(UsableSubFormControl::kClassName, &MGL::MakeControl<UsableSubFormControl>);
    // The controller-assignment editor: the settings page, the editor, its rows and the foot controller's panel.
    MGL::RegisterFormClass(ControllerPreferences::kClassName, &MGL::MakeForm<ControllerPreferences>);
    MGL::RegisterFormClass(ControlEditor::kClassName, &MGL::MakeForm<ControlEditor>);
    MGL::RegisterFormClass(ControlElement::kClassName, &MGL::MakeForm<ControlElement>);
    MGL::RegisterFormClass(ControlHead::kClassName, &MGL::MakeForm<ControlHead>);
    MGL::RegisterFormClass(ControlAssignment::kClassName, &MGL::MakeForm<ControlAssignment>);
    MGL::RegisterFormClass(StompelAssignmentForm::kClassName, &MGL::MakeForm<StompelAssignmentForm>);
}

} // namespace MV::TAV::GUI
