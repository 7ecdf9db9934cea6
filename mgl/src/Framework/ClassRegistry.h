#pragma once
// Form resources name their controls by class name, and sub-forms may name the form class they embed. Two
// registries map a name to a factory, in registration order; the first entry of a name wins.

#include <memory>
#include <string>
#include <string_view>

namespace MV::MGL {

class Control;
class Form;

using ControlFactory = std::unique_ptr<Control> (*)();
using FormFactory = std::unique_ptr<Form> (*)();
using ClassNameFunction = const char* (*)();

void RegisterControlClass(std::string_view name, ControlFactory factory);
void RegisterControlClassNamed(ClassNameFunction name, ControlFactory factory);
// The control of the first entry whose name matches exactly (case and length), with that name stored as its class
// name; null when none does.
[[nodiscard]] std::unique_ptr<Control> CreateControlByClassName(std::string_view name);
// A name registered again takes the later factory.
void RegisterFormClass(std::string_view name, FormFactory factory);
[[nodiscard]] std::unique_ptr<Form> CreateFormByClassName(std::string_view name);
void ClearControlClassRegistry();
void ClearFormClassRegistry();

template <class T>
std::unique_ptr<Control> MakeControl() {
    return std::make_unique<T>();
}
template <class T>
std::unique_ptr<Form> MakeForm() {
    return std::make_unique<T>();
}

} // namespace MV::MGL
