#include "mgl/src/Framework/ClassRegistry.h"

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"

#include <vector>

namespace MV::MGL {

namespace {

template <class Factory>
struct Registry {
    struct Entry {
        std::string name;
        Factory factory;
    };
    std::vector<Entry> entries;

    [[nodiscard]] const Entry* Find(std::string_view name) const {
        for (const Entry& e : entries)
            if (e.name == name) return &e;
        return nullptr;
    }
    void Clear() { std::vector<Entry>().swap(entries); }
};

Registry<ControlFactory>& Controls() {
    static Registry<ControlFactory> registry;
    return registry;
}

Registry<FormFactory>& Forms() {
    static Registry<FormFactory> registry;
    return registry;
}

} // namespace

void RegisterControlClass(std::string_view name, ControlFactory factory) {
    Controls().entries.push_back({std::string(name), factory});
}

void RegisterControlClassNamed(ClassNameFunction name, ControlFactory factory) {
    RegisterControlClass(name(), factory);
}

std::unique_ptr<Control> CreateControlByClassName(std::string_view name) {
    const auto* entry = Controls().Find(name);
    if (entry == nullptr) return nullptr;
    std::unique_ptr<Control> control = entry->factory();
    if (control) control->SetClassName(entry->name);
    return control;
}

void RegisterFormClass(std::string_view name, FormFactory factory) {
    for (auto& entry : Forms().entries)
        if (entry.name == name) {
            entry.factory = factory;
            return;
        }
    Forms().entries.push_back({std::string(name), factory});
}

std::unique_ptr<Form> CreateFormByClassName(std::string_view name) {
    const auto* entry = Forms().Find(name);
    return entry != nullptr ? entry->factory() : nullptr;
}

void ClearControlClassRegistry() {
    Controls().Clear();
}

void ClearFormClassRegistry() {
    Forms().Clear();
}

} // namespace MV::MGL
