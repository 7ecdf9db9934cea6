/*
 * Decides whether a widget fits a selector, how much weight the selector has, and how it reads as
 * text. The selector itself holds the rightmost compound, the subject, while its steps hold the
 * compounds to the left, nearest first. A full match tests the subject, then climbs the parent
 * chain for the steps, and tests the states last. The functions keep nothing between calls:
 * attributes, states and parents are read from the widget each time.
 */
#include "driver/mwl/style/StyleSelector.h"

#include "driver/mwl/widgets/Widget.h"

#include "gp/text/Convert.h"

#include <sstream>

namespace MV::MWL {
namespace {

// The order must follow the StyleState values, because the same index is cast to StyleState when
// states are tested and picks the name when a selector is described.
constexpr const char* kStateNames[kStyleStateCount] = {"enabled", "selected", "down", "over", "focus", "input"};

// An empty type fits every widget. A selector type without arguments also fits a generic widget
// type: "List" fits "List<int>", but "Lis" does not, since its length must reach exactly to the
// angle bracket.
bool TypeMatches(const std::u16string& selectorType, std::u16string_view widgetType) {
    if (selectorType.empty() || selectorType == widgetType) return true;
    const std::size_t angle = widgetType.find(u'<');
    if (angle == std::u16string_view::npos) return false;
    return selectorType.size() == angle && widgetType.substr(0, angle) == selectorType;
}

bool ConditionHolds(AttibuteSelector::eRule rule, const std::u16string& operand, std::u16string_view value) {
    switch (rule) {
    case AttibuteSelector::eIncludes:
    case AttibuteSelector::eContains:
        return value.find(operand) != std::u16string_view::npos;
    case AttibuteSelector::eEquals:
        return value == operand;
    case AttibuteSelector::eBeginsWith:
        return value.substr(0, operand.size()) == operand;
    case AttibuteSelector::eEndsWith: {
        const std::size_t at = value.rfind(operand);
        // The last occurrence decides: for "abab" and "ab" it is at 2, and 2 + 2 is the length 4.
        // The npos test is needed because npos + 1 wraps to 0, which would let an empty value end
        // with "a".
        return at != std::u16string_view::npos && at + operand.size() == value.size();
    }
    default:
        return true;
    }
}

bool AttributeHolds(const std::string& name, const AttibuteSelector& selector, const Widget& widget) {
    const WidgetAttributeValue value = GetWidgetAttribute(widget, name);
    // A missing attribute fails before the conditions are looked at, so a bare existence test with
    // no further condition works too.
    if (std::holds_alternative<AttibuteSelector::tDoesntExist>(value)) return false;
    for (const auto& [rule, operand] : selector.conditions) {
        if (rule == AttibuteSelector::eExists) continue;
        if (const std::u16string* text = std::get_if<std::u16string>(&value)) {
            if (!ConditionHolds(rule, operand, *text)) return false;
        } else {
            // For a boolean attribute the kind of condition plays no part. The operands "true" and
            // "yes", in exactly this spelling, ask for true; any other operand asks for false.
            const bool truth = std::get<bool>(value);
            const bool sayTrue = operand == u"true" || operand == u"yes";
            if (sayTrue != truth) return false;
        }
    }
    return true;
}

// Serves the subject and the steps alike, as both carry the same fields. An empty field sets no
// demand. Without attributes the test is looser, so it can accept widgets that the full test
// rejects.
template <typename C>
bool CompoundMatches(const C& compound, const Widget& widget, bool withAttributes) {
    if (!compound.id.empty() && compound.id != widget.GetName()) return false;
    if (!compound.styleClass.empty() && compound.styleClass != widget.GetStyleClass()) return false;
    if (!TypeMatches(compound.typeName, widget.StyleName())) return false;
    if (withAttributes)
        for (const auto& [name, selector] : compound.attributes)
            if (!AttributeHolds(name, selector, widget)) return false;
    return true;
}

template <typename C>
std::uint32_t CompoundWeight(const C& c) {
    // Ids, classes, states and types count in separate bytes, so one id outweighs any number of
    // classes as long as no byte overflows; the 64 compounds StyleParser allows stay below the 256
    // that would carry. Attributes add no weight.
    return (c.id.empty() ? 0u : 0x1000000u) + (c.styleClass.empty() ? 0u : 0x10000u) + (c.typeName.empty() ? 0u : 1u);
}

template <typename C>
std::string DescribeCompound(const C& c) {
    std::string text = c.typeName.empty() ? std::string("*") : GP::WStringToUtf8(c.typeName);
    if (!c.styleClass.empty()) text += "." + c.styleClass;
    if (!c.id.empty()) text += "#" + GP::WStringToUtf8(c.id);
    // A description names each attribute a compound tests and marks its condition with a fixed word instead of
    // writing it out: the design tree shows which attributes a rule reads, not how.
    for (const auto& entry : c.attributes)
        text += "[" + entry.first + ":TODO]";
    return text;
}

} // namespace

const char* GetStyleStateName(std::size_t index) {
    return index < kStyleStateCount ? kStateNames[index] : "";
}

bool WidgetHasState(const Widget& widget, StyleState state) {
    switch (state) {
    case StyleState::Enabled:
        return widget.IsEnabled();
    case StyleState::Selected:
        return widget.IsSelected();
    case StyleState::Down:
        return widget.IsDown();
    case StyleState::Over:
        return widget.IsOver();
    case StyleState::Focus:
        return widget.IsFocused();
    case StyleState::Input:
        return widget.IsInput();
    }
    return false;
}

WidgetAttributeValue GetWidgetAttribute(const Widget& widget, const std::string& name) {
    // The widget's own attribute comes first, so it can replace one of the built-in names below.
    if (std::optional<std::u16string> own = widget.GetAttribute(name)) return *own;
    if (name == "getClass") return std::u16string(widget.StyleName());
    if (name == "getStyle") return GP::WidenToWString(widget.GetStyleClass().data(), widget.GetStyleClass().size());
    if (name == "getId") return widget.GetName();
    if (name == "isHorizontal") {
        // A widget without an orientation falls through to the missing value, so a selector
        // testing isHorizontal fails on it whatever the operand.
        if (const std::optional<bool> horizontal = widget.GetOrientationAttribute()) return *horizontal;
    }
    return AttibuteSelector::tDoesntExist{};
}

std::uint32_t SelectorWeight(const StyleSelector& selector) {
    std::uint32_t weight = CompoundWeight(selector);
    for (const SelectorStep& step : selector.steps)
        weight += CompoundWeight(step);
    // Must and MustNot weigh the same. "Panel Button.big:!over" gives 2 for the types, 0x10000 for
    // the class and 0x100 for the state: 0x10102.
    for (StateCondition c : selector.states)
        if (c != StateCondition::Untested) weight += 0x100;
    return weight;
}

bool MatchesStructure(const StyleSelector& selector, const Widget& widget, bool withAttributes) {
    if (!CompoundMatches(selector, widget, withAttributes)) return false;
    if (selector.steps.empty()) return true;
    // Each try anchors the first step's search at base's parent; a descendant first step may also begin higher.
    for (const Widget* base = &widget; base != nullptr; base = base->GetParent()) {
        // Take "Frame::Panel Button" and a Button inside Panel, Group, Panel, Frame, from the
        // inside out. The first try finds the inner Panel, but its parent is Group, not Frame. The
        // next try starts from that inner Panel, climbs past Group to the outer Panel and finds
        // Frame directly above it.
        const Widget* s = base;
        bool matched = true;
        for (const SelectorStep& step : selector.steps) {
            s = s->GetParent();
            for (;;) {
                // Running out of parents ends the whole search, not just this try, since a higher
                // base leaves even fewer ancestors for the same steps.
                if (s == nullptr) return false;
                if (CompoundMatches(step, *s, withAttributes)) break;
                if (step.childOnly != 0) {
                    matched = false;
                    break;
                }
                s = s->GetParent();
            }
            if (!matched) break;
        }
        if (matched) return true;
        // A first step joined by "::" may be met by the direct parent alone; going on from a
        // higher base would wrongly accept a grandparent.
        if (selector.steps.front().childOnly != 0) return false;
    }
    return false;
}

bool MatchesStates(const StateConditions& states, const Widget& widget) {
    for (std::size_t i = 0; i < kStyleStateCount; ++i) {
        if (states[i] == StateCondition::Untested) continue;
        const bool holds = WidgetHasState(widget, static_cast<StyleState>(i));
        // Fails when a required state is absent or a forbidden one is present; states the selector
        // does not mention were skipped above.
        if ((states[i] == StateCondition::Must) != holds) return false;
    }
    return true;
}

// With withStates false the answer does not depend on whether the widget is currently down,
// focused and so on.
bool MatchesSelector(const StyleSelector& selector, const Widget& widget, bool withStates) {
    if (!MatchesStructure(selector, widget, true)) return false;
    return !withStates || MatchesStates(selector.states, widget);
}

std::string DescribeSelector(const StyleSelector& selector) {
    std::string text;
    for (auto it = selector.steps.rbegin(); it != selector.steps.rend(); ++it)
        text += DescribeCompound(*it) + (it->childOnly != 0 ? "::" : " ");
    text += DescribeCompound(selector);
    bool any = false;
    for (std::size_t i = 0; i < kStyleStateCount; ++i) {
        if (selector.states[i] == StateCondition::Untested) continue;
        // One colon introduces all tested states, which follow in index order rather than in the
        // order written.
        if (!any) text += ":";
        any = true;
        if (selector.states[i] == StateCondition::MustNot) text += "!";
        text += kStateNames[i];
    }
    return text + " (" + std::to_string(selector.line) + ")";
}

} // namespace MV::MWL
