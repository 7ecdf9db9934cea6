#pragma once
// The rules read from one stylesheet text, and the library's registry of loaded stylesheets. Each stored rule binds
// one declaration to one selector; the rules of a property are kept heaviest selector first, and of equal weights
// in the order of storing, so the first rule that matches a widget is the one that applies. The structural part of
// every selector is tested once per widget and property and kept as that widget's candidate list.
//
// GUI thread only.

#include "driver/mwl/style/StyleParser.h"
#include "driver/mwl/style/StyleSelector.h"
#include "driver/mwl/style/StyleValue.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace MV::MWL {

class Widget;
class WidgetResources;
class WidgetStyleCache;

struct StyleRule {
    StyleSelector selector;
    StyleDeclaration declaration;
};

class StyleSheet {
public:
    explicit StyleSheet(WidgetResources* resources);
    StyleSheet(const StyleSheet&) = delete;
    StyleSheet& operator=(const StyleSheet&) = delete;
    ~StyleSheet();

    // Unless appending, the stored rules go first. A text that does not parse adds nothing; the result says so.
    bool ParseText(std::string_view text, bool append);
    // The same with the text of a skin file or module resource; false when there is none or it does not parse.
    bool LoadNamed(std::string_view name, bool append);
    // Stores the rules of a successful parse with the font, picture and displacement declarations they make.
    void AddRules(const std::vector<ParsedRule>& rules);
    void AddDeclaration(const ParsedRule& rule, const StyleDeclaration& declaration);
    // Empties the rules and the candidate cache.
    void Clear();

    [[nodiscard]] const std::list<StyleRule>* FindPropertyRules(std::string_view property) const;
    const std::vector<const StyleRule*>& GetCandidateRules(const Widget& widget, std::string_view property);
    // The declaration of the first candidate that matches with attributes and states, or null.
    const StyleDeclaration* FindValue(const Widget& widget, std::string_view property);
    // Every candidate that matches with attributes, states untested, in rule order.
    void CollectValues(const Widget& widget, std::string_view property, std::vector<const StyleRule*>& out);
    void DescribeRules(const Widget& widget, std::string_view property, std::vector<std::string>& out);
    void DescribeProperties(const Widget& widget, std::vector<std::string>& out);

    // Drops the widget's candidate lists.
    void ForgetWidget(const Widget* widget) { candidates_.erase(widget); }
    [[nodiscard]] bool HasCandidatesFor(const Widget* widget) const { return candidates_.count(widget) != 0; }
    [[nodiscard]] std::size_t GetRuleCount() const;

private:
    // The rules of one property, heaviest first, with where each weight's run begins so that storing is cheap.
    struct PropertyRules {
        std::list<StyleRule> rules;
        std::map<std::uint32_t, std::list<StyleRule>::iterator, std::greater<>> firstOfWeight;
    };

    WidgetResources* resources_;
    std::map<std::string, PropertyRules, std::less<>> rules_;
    // Widget -> property -> candidate rules; looked up with a borrowed name.
    std::map<const Widget*, std::map<std::string, std::vector<const StyleRule*>, std::less<>>> candidates_;
};

// Every living stylesheet, registered or not: a widget that goes is forgotten by all of them.
void ForgetWidgetInAllStyleSheets(const Widget* widget);

// The text of the library's built-in default stylesheet.
[[nodiscard]] std::string_view GetDefaultStyleSheetText();

class StyleSheetRegistry {
public:
    explicit StyleSheetRegistry(WidgetResources* resources);
    StyleSheetRegistry(const StyleSheetRegistry&) = delete;
    StyleSheetRegistry& operator=(const StyleSheetRegistry&) = delete;
    ~StyleSheetRegistry();

    // The default sheet: always the first, built from the built-in text until LoadDefault names it.
    [[nodiscard]] StyleSheet& GetDefault() { return *sheets_.front().sheet; }
    [[nodiscard]] const std::string& GetDefaultName() const { return sheets_.front().name; }
    // Loads every sheet again by its name; a sheet without a name is parsed again from the built-in text.
    void ReloadAll();
    void LoadDefault(std::string_view name);
    StyleSheet& GetOrLoad(std::string_view name);
    template <typename F>
    void ForEachSheet(F&& f) {
        for (Entry& entry : sheets_)
            f(entry.name, *entry.sheet);
    }
    [[nodiscard]] std::size_t GetSheetCount() const { return sheets_.size(); }

    WidgetStyleCache& GetStyleCache(const Widget& widget);
    [[nodiscard]] WidgetStyleCache* FindStyleCache(const Widget* widget);
    void DropStyleCache(const Widget* widget);
    [[nodiscard]] std::size_t GetStyleCacheCount() const { return caches_.size(); }

private:
    struct Entry {
        std::string name;
        std::unique_ptr<StyleSheet> sheet;
    };
    WidgetResources* resources_;
    std::list<Entry> sheets_;
    std::map<const Widget*, std::unique_ptr<WidgetStyleCache>> caches_;
};

// The registry of the library's resource store; the library must be started.
[[nodiscard]] StyleSheetRegistry& GetStyleSheetRegistry();

} // namespace MV::MWL
