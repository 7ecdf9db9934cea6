#pragma once
// A component view as a table: the form it loads (the type's row names the number), which control shows which
// parameter and how it is bound, and where the label and the preset menu sit. Most views are nothing more; a view
// with behaviour of its own derives from TableView<row> and adds it.
//
//   inline constexpr ViewBinding kDemonMidBindings[] = {{71, u"Volume"}, {43, u"Scoop", Binding::Switch}, ...};
//   inline constexpr ViewRow kDemonMidView{kDemonMidBindings, 31, 16};
//   using DemonMidUI = TableView<kDemonMidView>;
//   inline constexpr ComponentViews kDemonViews{.mid = &MakeView<DemonMidUI>, ...};

#include "components/framework/ComponentUI.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace MV::TAV::COMP {

enum class Binding : std::uint8_t {
    Knob,      // any polling control: a knob, a fader, a drop-down
    Switch,    // only a switch
    ValueEdit, // only a value field
    Display,   // bound as a knob, then disabled: it shows the value and takes no input (lamps, meters)
};

struct ViewBinding {
    std::int32_t controlId = 0;
    std::u16string_view parameter; // the parameter's long name
    Binding kind = Binding::Knob;
};

// A knob bound to a float or whole-numbered parameter takes the parameter's range and, where the parameter holds
// whole steps, its steps, a wheel notch moving one step; so a form states none of them.
void FitKnobToParameter(ComponentUI& view, std::int32_t controlId);

struct ViewRow {
    std::span<const ViewBinding> bindings{};
    std::int32_t labelControl = -1;
    std::int32_t presetMenuControl = -1;
    // Bindings the view shares with another view of its type (the same controls in both forms), bound after its own.
    std::span<const ViewBinding> shared{};
};

template <const ViewRow& Row>
class TableView : public ComponentUI {
public:
    static constexpr const ViewRow& kRow = Row;

    void BindControls() override {
        for (std::span<const ViewBinding> part : {Row.bindings, Row.shared})
            for (const ViewBinding& b : part)
                Bind(b);
    }
    [[nodiscard]] std::int32_t GetLabelControlId() const override { return Row.labelControl; }
    [[nodiscard]] std::int32_t GetDeclaredBindingCount() const override {
        return static_cast<std::int32_t>(Row.bindings.size() + Row.shared.size());
    }
    [[nodiscard]] std::int32_t GetPresetMenuControlId() const override { return Row.presetMenuControl; }

private:
    void Bind(const ViewBinding& b) {
        switch (b.kind) {
        case Binding::Knob:
            if (BindControl(b.controlId, b.parameter)) FitKnobToParameter(*this, b.controlId);
            break;
        case Binding::Switch:
            (void)BindSwitchControl(b.controlId, b.parameter);
            break;
        case Binding::ValueEdit:
            (void)BindValueEditControl(b.controlId, b.parameter);
            break;
        case Binding::Display:
            (void)BindControl(b.controlId, b.parameter);
            SetControlDisabled(b.controlId, true);
            break;
        }
    }
};

// The views a type offers, one factory per size; null where the type has no view of that size (its form number
// is then 0 as well).
using ViewFactory = std::unique_ptr<ComponentUI> (*)();

template <class View>
std::unique_ptr<ComponentUI> MakeView() {
    return std::make_unique<View>();
}

struct ComponentViews {
    ViewFactory small = nullptr;
    ViewFactory mid = nullptr;
    ViewFactory big = nullptr;
    ViewFactory live = nullptr;
};

// A small view binds nothing: it shows the component's face and takes clicks, drags and the context menu.
inline constexpr ViewRow kBareView{};
using BareView = TableView<kBareView>;

} // namespace MV::TAV::COMP
