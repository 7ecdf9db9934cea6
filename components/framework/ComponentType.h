#pragma once
// A component type as one catalogue row: its identity in the registry and its answers to the framework. A type's
// front class is a few lines: TypedComponent over its row and its audio unit.
//
//   inline constexpr ComponentTypeRow kZaduzuziType{.typeId = 15000, .displayName = u"Zaduzuzi", ...};
//   class Zaduzuzi final : public TypedComponent<kZaduzuziType, ZaduzuziAU> {};

#include "components/framework/Component.h"
#include "components/framework/ComponentDescriptor.h"
#include "components/framework/ui/ViewTable.h"

#include <string_view>

namespace MV::TAV::COMP {

struct ComponentTypeRow {
    int typeId = 0;
    std::u16string_view displayName;
    std::u16string_view category;
    std::u16string_view cidFileName;
    int pictureId = 0;
    int largePictureId = 0;
    int smallForm = 0;
    int midForm = 0;
    int bigForm = 0;
    bool powerSwitch = true;
    // The type's views; a size with a form number needs its factory here to be shown.
    const ComponentViews* views = nullptr;
};

template <const ComponentTypeRow& Row, class Audio, class Base = Component>
class TypedComponent : public Base {
public:
    static constexpr const ComponentTypeRow& kRow = Row;

    TypedComponent() { this->SetInitialViewMode(ViewMode::None); }

    static std::u16string DisplayName() { return std::u16string(Row.displayName); }

    int GetTypeId() const override { return Row.typeId; }
    bool HasPowerSwitch() const override { return Row.powerSwitch; }
    int GetSmallFormNumber() const override { return Row.smallForm; }
    int GetMidFormNumber() const override { return Row.midForm; }
    int GetBigFormNumber() const override { return Row.bigForm; }
    std::unique_ptr<ComponentAudioBase> NewAudio() override { return std::unique_ptr<ComponentAudioBase>(new Audio); }
    std::unique_ptr<ComponentUI> NewSmallView() override { return Make(Row.views, &ComponentViews::small); }
    std::unique_ptr<ComponentUI> NewMidView() override { return Make(Row.views, &ComponentViews::mid); }
    std::unique_ptr<ComponentUI> NewBigView() override { return Make(Row.views, &ComponentViews::big); }
    std::unique_ptr<ComponentUI> NewLiveView() override { return Make(Row.views, &ComponentViews::live); }

private:
    static std::unique_ptr<ComponentUI> Make(const ComponentViews* views, ViewFactory ComponentViews::*size) {
        const ViewFactory factory = views != nullptr ? views->*size : nullptr;
        return factory != nullptr ? factory() : nullptr;
    }
};

// The registry's descriptor of a type made from its row.
template <class X>
std::unique_ptr<ComponentDescriptor> MakeDescriptor() {
    const ComponentTypeRow& r = X::kRow;
    return std::make_unique<ComponentDescriptorBase<X>>(r.typeId, r.pictureId, r.largePictureId,
                                                        std::u16string(r.category), std::u16string(r.cidFileName));
}

} // namespace MV::TAV::COMP
