#pragma once
// Views inside a view: the faces of other components shown below a view's own controls, one under the other, as a
// cabinet head shows its cabinets and a container its chain. Each face sits in a HostedViewControl, which hosts the
// component's current view without owning it (the component does) and lets go of it, reset, when it goes.
//
// Threads: GUI thread.

#include "mgl/src/Controls/SubFormControl.h"

#include <cstdint>
#include <span>
#include <vector>

namespace MV::TAV::COMP {

class Component;
class ComponentUI;

// A component whose face was never shown opens normal, else big, else as its strip.
void ChooseFirstViewMode(Component& component);

class HostedViewControl : public MGL::SubFormControl {
public:
    HostedViewControl() = default;
    ~HostedViewControl() override;
    HostedViewControl(const HostedViewControl&) = delete;
    HostedViewControl& operator=(const HostedViewControl&) = delete;

    std::unique_ptr<MGL::Form> CreateForm() override;
    void ForgetForm(MGL::Form* form) override;

    void SetComponent(Component* c) { component = c; }
    [[nodiscard]] Component* GetComponent() const { return component; }

protected:
    [[nodiscard]] bool OwnsEmbeddedForm(const MGL::Form& form) const override { return &form != hostedView; }
    [[nodiscard]] MGL::Form* GetHostedView() const { return hostedView; }

private:
    Component* component = nullptr;
    // The component's view while the control hosts it; never deleted here.
    MGL::Form* hostedView = nullptr;
};

class NestedViews {
public:
    // The hosting controls' ids, clear of the ids that forms give their own controls.
    static constexpr std::int32_t kFirstControlId = 0x7E00;

    // The view was loaded again: its face is its form's size, and the controls of the faces went with the old one.
    void Forget();
    // Shows the components' current views below the view's face, in their order; the view becomes as tall as its
    // face and theirs. Nothing changes while it shows those components in those forms already; true when it
    // changed what it shows.
    bool Show(ComponentUI& view, std::span<Component* const> components);
    // Show, on the view's tick: a face that changed its height has the rack view build its frames again.
    void Follow(ComponentUI& view, std::span<Component* const> components);

    [[nodiscard]] std::size_t GetCount() const { return shown.size(); }
    [[nodiscard]] HostedViewControl* GetControl(const ComponentUI& view, std::size_t index) const;

private:
    struct Face {
        Component* component = nullptr;
        int form = 0;
        bool operator==(const Face&) const = default;
    };
    std::vector<Face> shown;
    std::int32_t faceWidth = 0;
    std::int32_t faceHeight = -1;
};

} // namespace MV::TAV::COMP
