/*
 * Collects the style rules of one widget into a list per property, so that painting has just the
 * state conditions left to test. Update fills the lists in the order in which CollectStyleRules
 * hands over the rules, and that order is the precedence. The getters go through Pick, which takes
 * the first entry that fits the widget's current state, and each getter adds its own fallback.
 * Before the first Update the lists are empty, so the getters give their fallbacks.
 */
#include "driver/mwl/style/WidgetStyleCache.h"

#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/style/WidgetResources.h"
#include "driver/mwl/widgets/Widget.h"

namespace MV::MWL {
namespace {

// Indexed by the values of ColourSlot: the name at position n fills colours_[n], so the order here
// must follow that enum.
constexpr const char* kColourProperties[6] = {"background-color",        "selection-background-color",
                                              "foreground-color",        "selection-foreground-color",
                                              "background-border-color", "foreground-border-color"};

// Keyword "no" gives the empty value; the accepted unit gives its alternative; anything else adds nothing.
template <typename T>
void CollectTyped(const Widget& widget, const char* property, ValueUnit accepted, T none,
                  WidgetStyleCache::List<T>& list) {
    std::vector<const StyleRule*> rules;
    widget.CollectStyleRules(property, rules);
    list.clear();
    for (const StyleRule* rule : rules) {
        const StyleDeclaration& d = rule->declaration;
        // The keyword is tested before the unit, and "no" still makes an entry. That entry stops
        // Pick, so a later rule for the same state does not show through; a value of another unit
        // adds no entry and does let the later rule through.
        if (d.IsKeyword("no")) {
            list.push_back({rule->selector.states, none});
        } else if (d.unit == accepted) {
            // A plain value may hold a text where a number is wanted: such an entry is passed over.
            if (const T* value = std::get_if<T>(&d.value)) list.push_back({rule->selector.states, *value});
        }
    }
}

// Unlike CollectTyped this has no special case for "no": the text of a keyword goes to the parser
// and the result is stored as it comes.
void CollectAlignment(const Widget& widget, const char* property, std::int32_t (*parse)(std::string_view),
                      WidgetStyleCache::List<std::int32_t>& list) {
    std::vector<const StyleRule*> rules;
    widget.CollectStyleRules(property, rules);
    list.clear();
    for (const StyleRule* rule : rules)
        if (rule->declaration.unit == ValueUnit::Keyword)
            if (const std::string* text = rule->declaration.AsText())
                list.push_back({rule->selector.states, parse(*text)});
}

} // namespace

// The default font is fetched once here and Update does not fetch it again. It may be null, and
// GetFont then has nothing else to fall back on.
WidgetStyleCache::WidgetStyleCache(const Widget& widget, WidgetResources& resources)
    : widget_(widget)
    , defaultFont_(resources.GetDefaultFont()) {}

void WidgetStyleCache::Update() {
    static constexpr std::size_t kOrder[6] = {0, 2, 1, 3, 4, 5};
    for (std::size_t slot : kOrder)
        CollectTyped<std::uint32_t>(widget_, kColourProperties[slot], ValueUnit::Colour, 0u, colours_[slot]);
    CollectTyped<UIA::Font*>(widget_, "font", ValueUnit::Font, nullptr, fonts_);
    CollectAlignment(widget_, "horizontal-alignment", &ParseHorizontalAlignment, horizontal_);
    CollectAlignment(widget_, "vertical-alignment", &ParseVerticalAlignment, vertical_);
    CollectTyped<UIA::Picture*>(widget_, "picture", ValueUnit::Picture, nullptr, pictures_);
    CollectTyped<std::int32_t>(widget_, "animation-index", ValueUnit::Plain, 0, animationIndex_);
    CollectTyped<GP::Point>(widget_, "picture-displacement", ValueUnit::Displacement, GP::Point{},
                            pictureDisplacement_);
    CollectTyped<GP::Point>(widget_, "text-displacement", ValueUnit::Displacement, GP::Point{}, textDisplacement_);
    std::vector<const StyleRule*> rules;
    widget_.CollectStyleRules("picture-includes-margin", rules);
    includesMargin_.clear();
    for (const StyleRule* rule : rules)
        if (const std::optional<bool> value = ReadStyleBool(rule->declaration))
            includesMargin_.push_back({rule->selector.states, *value});
}

template <typename T>
const T* WidgetStyleCache::Pick(const List<T>& list) const {
    // The result points into the list, so it is good until the next Update refills that list.
    // Conditions are tested at each call, so a change of state needs no Update.
    for (const Entry<T>& entry : list)
        if (MatchesStates(entry.states, widget_)) return &entry.value;
    return nullptr;
}

std::uint32_t WidgetStyleCache::GetColour(std::int32_t slot, bool border) const {
    // The two border lists are reached through the flag alone: slot 2 with border reads list 5,
    // while slot 4 passed directly is out of range and gives 0.
    if (slot < 0 || slot > 3) return 0;
    const std::size_t index = border ? (slot == 0 ? 4 : 5) : static_cast<std::size_t>(slot);
    const std::uint32_t* colour = Pick(colours_[index]);
    return colour ? *colour : 0;
}

UIA::Font* WidgetStyleCache::GetFont() const {
    const UIA::Font* const* font = Pick(fonts_);
    // A "no" or a font that could not be made shows in the default font.
    if (font != nullptr && *font != nullptr && (*font)->IsValid()) return const_cast<UIA::Font*>(*font);
    return defaultFont_;
}

std::int32_t WidgetStyleCache::GetAlignment() const {
    // Each axis falls back by itself: a widget with just a horizontal rule gets that value
    // combined with VCentre.
    const std::int32_t* h = Pick(horizontal_);
    const std::int32_t* v = Pick(vertical_);
    return (h ? *h : Align::Left) | (v ? *v : Align::VCentre);
}

UIA::Picture* WidgetStyleCache::GetPicture() const {
    // Null stands both for "no rule fits" and for a fitting rule that says "no".
    UIA::Picture* const* picture = Pick(pictures_);
    return picture ? *picture : nullptr;
}

std::int32_t WidgetStyleCache::GetAnimationIndex() const {
    const std::int32_t* index = Pick(animationIndex_);
    return index ? *index : 0;
}

GP::Point WidgetStyleCache::GetPictureDisplacement() const {
    const GP::Point* p = Pick(pictureDisplacement_);
    return p ? *p : GP::Point{};
}

GP::Point WidgetStyleCache::GetTextDisplacement() const {
    const GP::Point* p = Pick(textDisplacement_);
    return p ? *p : GP::Point{};
}

bool WidgetStyleCache::IncludesMargin() const {
    const bool* b = Pick(includesMargin_);
    return b ? *b : false;
}

} // namespace MV::MWL
