#include "driver/mwl/style/StyleSheet.h"

#include "driver/mwl/MwlStartup.h"
#include "driver/mwl/style/WidgetResources.h"
#include "driver/mwl/style/WidgetStyleCache.h"
#include "driver/mwl/widgets/Widget.h"

#include <algorithm>
#include <cassert>

namespace MV::MWL {
namespace {

// Four lines, each padded with spaces, the first beginning with one.
constexpr std::string_view kDefaultStyleSheet =
    " * { background-color:rgb(192, 192, 192); background-border-color:rgb(128, 128, 128);  "
    "foreground-color:rgb(0, 0, 0); }      \n"
    "*:down { background-color:rgb(176, 176, 176); }      \n"
    "*:over { background-color:rgb(208, 208, 208); }      \n"
    "Bar { background-color:rgb(32, 32, 32); /*margin:2; spacing:2;*/ }      \n";

// Never destroyed: a store the program left started is torn down among the static objects, in any order.
std::vector<StyleSheet*>& LivingSheets() {
    static auto* sheets = new std::vector<StyleSheet*>();
    return *sheets;
}

} // namespace

std::string_view GetDefaultStyleSheetText() {
    return kDefaultStyleSheet;
}

void ForgetWidgetInAllStyleSheets(const Widget* widget) {
    for (StyleSheet* sheet : LivingSheets())
        sheet->ForgetWidget(widget);
}

StyleSheet::StyleSheet(WidgetResources* resources)
    : resources_(resources) {
    LivingSheets().push_back(this);
}

StyleSheet::~StyleSheet() {
    auto& sheets = LivingSheets();
    sheets.erase(std::remove(sheets.begin(), sheets.end(), this), sheets.end());
}

void StyleSheet::Clear() {
    candidates_.clear();
    rules_.clear();
}

bool StyleSheet::ParseText(std::string_view text, bool append) {
    candidates_.clear();
    if (!append) rules_.clear();
    StyleParser parser;
    const bool parsed = parser.Parse(text);
    if (parsed) AddRules(parser.GetRules());
    candidates_.clear();
    return parsed;
}

bool StyleSheet::LoadNamed(std::string_view name, bool append) {
    candidates_.clear();
    if (!append) rules_.clear();
    bool parsed = false;
    if (std::unique_ptr<GP::Stream> stream = OpenSkinResource(name, SkinKind::StyleSheet)) {
        StyleParser parser;
        parsed = parser.ParseStream(*stream);
        if (parsed) AddRules(parser.GetRules());
    }
    candidates_.clear();
    return parsed;
}

void StyleSheet::AddDeclaration(const ParsedRule& rule, const StyleDeclaration& declaration) {
    PropertyRules& property = rules_[declaration.property];
    for (const StyleSelector& selector : rule.selectors) {
        // After every rule of greater or equal weight: before the first run of a lighter weight.
        const std::uint32_t weight = SelectorWeight(selector);
        auto lighter = property.firstOfWeight.upper_bound(weight);
        auto at = lighter == property.firstOfWeight.end() ? property.rules.end() : lighter->second;
        auto inserted = property.rules.insert(at, StyleRule{selector, declaration});
        property.firstOfWeight.emplace(weight, inserted);
    }
}

const std::list<StyleRule>* StyleSheet::FindPropertyRules(std::string_view property) const {
    auto it = rules_.find(property);
    return it == rules_.end() ? nullptr : &it->second.rules;
}

const std::vector<const StyleRule*>& StyleSheet::GetCandidateRules(const Widget& widget, std::string_view property) {
    auto& perWidget = candidates_[&widget];
    auto it = perWidget.find(property);
    if (it != perWidget.end()) return it->second;
    std::vector<const StyleRule*>& list =
        perWidget.emplace(std::string(property), std::vector<const StyleRule*>()).first->second;
    if (const std::list<StyleRule>* rules = FindPropertyRules(property))
        for (const StyleRule& rule : *rules)
            if (MatchesStructure(rule.selector, widget, false)) list.push_back(&rule);
    return list;
}

const StyleDeclaration* StyleSheet::FindValue(const Widget& widget, std::string_view property) {
    for (const StyleRule* rule : GetCandidateRules(widget, property))
        if (MatchesSelector(rule->selector, widget, true)) return &rule->declaration;
    return nullptr;
}

void StyleSheet::CollectValues(const Widget& widget, std::string_view property, std::vector<const StyleRule*>& out) {
    for (const StyleRule* rule : GetCandidateRules(widget, property))
        if (MatchesStructure(rule->selector, widget, true)) out.push_back(rule);
}

void StyleSheet::DescribeRules(const Widget& widget, std::string_view property, std::vector<std::string>& out) {
    std::vector<const StyleRule*> rules;
    CollectValues(widget, property, rules);
    for (const StyleRule* rule : rules)
        out.push_back(DescribeSelector(rule->selector));
    if (out.empty()) out.push_back("no rule for " + std::string(property));
}

void StyleSheet::DescribeProperties(const Widget& widget, std::vector<std::string>& out) {
    for (const auto& [property, entry] : rules_) {
        for (const StyleRule& rule : entry.rules) {
            if (!MatchesStructure(rule.selector, widget, true)) continue;
            out.push_back(property + ": " + FormatStyleValue(rule.declaration) + " (" +
                          DescribeSelector(rule.selector) + ")");
            break;
        }
    }
    if (out.empty()) out.push_back("no properties defined");
}

std::size_t StyleSheet::GetRuleCount() const {
    std::size_t count = 0;
    for (const auto& entry : rules_)
        count += entry.second.rules.size();
    return count;
}

StyleSheetRegistry::StyleSheetRegistry(WidgetResources* resources)
    : resources_(resources) {
    sheets_.push_back({std::string(), std::make_unique<StyleSheet>(resources)});
    [[maybe_unused]] const bool parsed = sheets_.front().sheet->ParseText(kDefaultStyleSheet, false);
    assert(parsed);
}

StyleSheetRegistry::~StyleSheetRegistry() {
    caches_.clear();
    sheets_.clear();
}

void StyleSheetRegistry::ReloadAll() {
    for (Entry& entry : sheets_) {
        if (entry.name.empty())
            // The built-in sheet has no file to come from: it is parsed again, so a reload keeps it.
            (void)entry.sheet->ParseText(kDefaultStyleSheet, false);
        else
            (void)entry.sheet->LoadNamed(entry.name, false);
    }
}

void StyleSheetRegistry::LoadDefault(std::string_view name) {
    Entry& entry = sheets_.front();
    entry.name = name;
    (void)entry.sheet->LoadNamed(name, false);
}

StyleSheet& StyleSheetRegistry::GetOrLoad(std::string_view name) {
    for (Entry& entry : sheets_)
        if (entry.name == name) return *entry.sheet;
    sheets_.push_back({std::string(name), std::make_unique<StyleSheet>(resources_)});
    (void)sheets_.back().sheet->LoadNamed(name, false);
    return *sheets_.back().sheet;
}

WidgetStyleCache& StyleSheetRegistry::GetStyleCache(const Widget& widget) {
    auto it = caches_.find(&widget);
    if (it == caches_.end())
        it = caches_.emplace(&widget, std::make_unique<WidgetStyleCache>(widget, *resources_)).first;
    return *it->second;
}

WidgetStyleCache* StyleSheetRegistry::FindStyleCache(const Widget* widget) {
    auto it = caches_.find(widget);
    return it == caches_.end() ? nullptr : it->second.get();
}

void StyleSheetRegistry::DropStyleCache(const Widget* widget) {
    caches_.erase(widget);
}

StyleSheetRegistry& GetStyleSheetRegistry() {
    WidgetResources* resources = GetWidgetResources();
    assert(resources != nullptr && "the widget library is not started");
    return resources->GetRegistry();
}

} // namespace MV::MWL
