#pragma once
// The selector of one stylesheet rule and the engine that matches it against a widget: type name, style class, id
// and attribute conditions on the widget itself and on its ancestors (the steps), and the six widget states. The
// weight of a selector orders the rules of a property inside one stylesheet: the heaviest matching rule wins.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace MV::MWL {

class Widget;

enum class StateCondition : std::int8_t { MustNot = 0, Must = 1, Untested = 2 };

// Indexes of the six states, in the order of their conditions.
enum class StyleState : std::int32_t { Enabled = 0, Selected = 1, Down = 2, Over = 3, Focus = 4, Input = 5 };
constexpr std::size_t kStyleStateCount = 6;
using StateConditions = std::array<StateCondition, kStyleStateCount>;
constexpr StateConditions kNoStateTested{StateCondition::Untested, StateCondition::Untested, StateCondition::Untested,
                                         StateCondition::Untested, StateCondition::Untested, StateCondition::Untested};

// "enabled", "selected", "down", "over", "focus", "input".
[[nodiscard]] const char* GetStyleStateName(std::size_t index);
[[nodiscard]] bool WidgetHasState(const Widget& widget, StyleState state);

// The conditions on one attribute, one operand per kind of test.
struct AttibuteSelector {
    enum eRule : std::int32_t {
        eExists = 0,     // the attribute exists
        eIncludes = 1,   // "~=": the operand occurs in the value
        eEquals = 2,     // "="
        eBeginsWith = 3, // "^="
        eEndsWith = 4,   // "$="
        eContains = 5,   // "*=": the operand occurs in the value
    };
    struct tDoesntExist {
        friend bool operator==(tDoesntExist, tDoesntExist) = default;
    };
    std::map<eRule, std::u16string> conditions;

    friend bool operator==(const AttibuteSelector&, const AttibuteSelector&) = default;
};

using WidgetAttributeValue = std::variant<AttibuteSelector::tDoesntExist, bool, std::u16string>;
using AttributeConditions = std::map<std::string, AttibuteSelector>;

// One ancestor step; childOnly: the widget it matches must be the direct parent of the one matched before.
struct SelectorStep {
    std::u16string typeName; // empty: any type
    std::string styleClass;  // empty: any class
    std::u16string id;       // empty: any name
    AttributeConditions attributes;
    std::int32_t childOnly = 0;

    friend bool operator==(const SelectorStep&, const SelectorStep&) = default;
};

struct StyleSelector {
    std::u16string typeName;
    std::string styleClass;
    std::u16string id;
    AttributeConditions attributes;
    std::vector<SelectorStep> steps; // nearest ancestor first
    StateConditions states = kNoStateTested;
    std::int32_t line = 0; // line of the rule in its stylesheet text

    friend bool operator==(const StyleSelector&, const StyleSelector&) = default;
};

// 0x1000000 per id, 0x10000 per class, 1 per type name (subject and steps), 0x100 per tested state.
[[nodiscard]] std::uint32_t SelectorWeight(const StyleSelector& selector);
// Subject and steps; with attributes, their conditions too. States are not tested.
[[nodiscard]] bool MatchesStructure(const StyleSelector& selector, const Widget& widget, bool withAttributes);
[[nodiscard]] bool MatchesStates(const StateConditions& states, const Widget& widget);
// The structure with attributes and, when asked, the states.
[[nodiscard]] bool MatchesSelector(const StyleSelector& selector, const Widget& widget, bool withStates);
// The value of an attribute as the selectors see it: the widget's own, else the getter table's.
[[nodiscard]] WidgetAttributeValue GetWidgetAttribute(const Widget& widget, const std::string& name);
// "Bar::Button.cls:over (12)": the steps from the farthest, the subject, its states and the rule's line.
[[nodiscard]] std::string DescribeSelector(const StyleSelector& selector);

} // namespace MV::MWL
