#pragma once
// What a component asks of its views. The views themselves (forms bound to the parameters) come with the editor;
// a component type names its view forms and creates its views through its factories.

namespace MV::TAV::COMP {

class Component;
class ParameterBase;

class ComponentUI {
public:
    virtual ~ComponentUI() = default;

    void SetComponent(Component* c) { component = c; }
    [[nodiscard]] Component* GetComponent() const { return component; }

    // Unbinds every control from its parameter before the component goes.
    virtual void ReleaseBindings() {}
    virtual void RefreshLabel() {}
    virtual void OnParameterChanged(ParameterBase& /*parameter*/) {}
    virtual bool HandleControlEvent(int /*controlId*/, int /*eventCode*/, void* /*data*/) { return false; }
    [[nodiscard]] virtual bool IsShown() const { return false; }

private:
    Component* component = nullptr;
};

} // namespace MV::TAV::COMP
