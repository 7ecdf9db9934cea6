#pragma once
// What the editor's panels share: the form manager that hosts a panel (or the panel around a page), the hint texts
// of their controls, and their controls by id and class.
//
// Threads: GUI thread only.

#include "mgl/src/Forms/Form.h"

#include <string>

namespace MV::TAV::GUI {

class TolvarFormManagerTV;

// The editor's form manager hosting the form, directly or through the sub-form controls of the forms around it;
// else the one the form's database knows; null when neither.
[[nodiscard]] TolvarFormManagerTV* FindEditorFormManager(const MGL::Form& form);

// The control of that id when it is of class T, else null.
template <class T>
[[nodiscard]] T* ControlAs(const MGL::Form& form, std::int32_t id) {
    return dynamic_cast<T*>(form.GetControl(id));
}

// Gives a hint control its tooltip text; other controls are left alone.
void SetControlHint(const MGL::Form& form, std::int32_t id, std::u16string text);

// Shows or hides the control and lets it take input only while shown.
void SetControlShown(const MGL::Form& form, std::int32_t id, bool shown);

// The switch's state, when the control is a switch.
void SetSwitchValue(const MGL::Form& form, std::int32_t id, std::uint32_t value);

} // namespace MV::TAV::GUI
