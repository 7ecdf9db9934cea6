/*
 * Stacks the current views of other components under a view's own face, each in a control that
 * borrows the view. Show reduces the component list to component and form pairs and, when they
 * differ from the shown ones, replaces the hosting controls from the face height downward. Follow
 * wraps Show and requests a rack rebuild when the total height moved. Forget belongs after a
 * reload, before the next Show.
 */
#include "components/framework/ui/NestedViews.h"

#include "components/framework/Component.h"
#include "components/framework/ComponentUI.h"
#include "mgl/src/Forms/ScrollableForm.h"
#include "rack/databases/UIDatabaseBase.h"

namespace MV::TAV::COMP {

void ChooseFirstViewMode(Component& c) {
    if (c.GetViewMode() != ViewMode::None) return;
    if (c.HasMidView())
        c.SetViewMode(ViewMode::Mid);
    else if (c.HasBigView())
        c.SetViewMode(ViewMode::Big);
    else if (c.HasSmallView())
        c.SetViewMode(ViewMode::Small);
}

HostedViewControl::~HostedViewControl() {
    // Before the sub-form control goes: the view is the component's and lives on.
    DropEmbeddedForm();
}

std::unique_ptr<MGL::Form> HostedViewControl::CreateForm() {
    // Handed over for hosting only: OwnsEmbeddedForm keeps the control from deleting it.
    hostedView = component != nullptr ? component->GetCurrentView() : nullptr;
    return std::unique_ptr<MGL::Form>(hostedView);
}

void HostedViewControl::ForgetForm(MGL::Form* form) {
    // The base goes first: with hostedView already null, OwnsEmbeddedForm would count the borrowed
    // view as owned.
    SubFormControl::ForgetForm(form);
    if (form == hostedView) hostedView = nullptr;
}

void NestedViews::Forget() {
    shown.clear();
    faceHeight = -1;
}

HostedViewControl* NestedViews::GetControl(const ComponentUI& view, std::size_t index) const {
    if (index >= shown.size()) return nullptr;
    return dynamic_cast<HostedViewControl*>(view.GetControl(kFirstControlId + static_cast<std::int32_t>(index)));
}

bool NestedViews::Show(ComponentUI& view, std::span<Component* const> components) {
    std::vector<Face> wanted;
    wanted.reserve(components.size());
    for (Component* c : components)
        if (c != nullptr) ChooseFirstViewMode(*c);
    // Left out are null entries, components without a form number and the view's own component,
    // which would otherwise nest in itself.
    for (Component* c : components)
        if (c != nullptr && c != view.GetComponent() && c->GetCurrentFormNumber() > 0)
            wanted.push_back({c, c->GetCurrentFormNumber()});
    if (faceHeight >= 0 && wanted == shown) return false;
    // Measured once per loaded form: the default size grows with the nested faces, so measuring
    // again would count them as part of the face.
    if (faceHeight < 0) {
        const MGL::Size face = view.GetDefaultSize();
        faceWidth = face.width;
        faceHeight = face.height;
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        view.DeleteControl(kFirstControlId + static_cast<std::int32_t>(i));
    shown.clear();
    std::int32_t y = faceHeight;
    for (const Face& face : wanted) {
        auto control = std::make_unique<HostedViewControl>();
        HostedViewControl* hosted = control.get();
        hosted->SetId(kFirstControlId + static_cast<std::int32_t>(shown.size()));
        hosted->SetComponent(face.component);
        hosted->SetFormId(static_cast<std::uint32_t>(face.form));
        // One unit high until its content extent is known. With a face 200 high and a first view
        // 150 high, that view spans 200 to 350 and the next starts at 350.
        hosted->SetBounds({0, y, faceWidth, y + 1});
        view.AddControl(control.release());
        // Loaded on joining the form, the control shows all of its view.
        if (const auto* hostedView = dynamic_cast<const MGL::ScrollableForm*>(hosted->GetEmbeddedForm())) {
            const MGL::Size size = hostedView->GetContentExtent();
            hosted->SetBounds({0, y, size.width, y + size.height});
        }
        y = hosted->GetBounds().bottom;
        shown.push_back(face);
    }
    view.SetSize({faceWidth, y});
    view.SetViewSize({faceWidth, y});
    view.InvalidateAll();
    return true;
}

void NestedViews::Follow(ComponentUI& view, std::span<Component* const> components) {
    const std::int32_t before = view.GetDefaultSize().height;
    // Faces swapped for others of the same total height need no rebuild.
    if (!Show(view, components) || view.GetDefaultSize().height == before) return;
    if (GUI::UIDatabaseBase* ui = view.GetUserInterface()) ui->RequestRackRebuild();
}

} // namespace MV::TAV::COMP
