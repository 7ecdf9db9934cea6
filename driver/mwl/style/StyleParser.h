#pragma once
// Turns one stylesheet text into parsed rules: for every rule of the text its selectors and its declarations, in
// text order. A text that does not parse as a whole gives nothing, whatever part of it was well formed. The
// grammar has no nesting, and the text, a selector and a rule are bounded (kMax...), so no text can exhaust the
// stack or keep the parser busy for long.

#include "driver/mwl/style/StyleSelector.h"
#include "driver/mwl/style/StyleValue.h"

#include "gp/files/FilePath.h"
#include "gp/storage/Stream.h"

#include <string_view>
#include <vector>

namespace MV::MWL {

struct ParsedRule {
    std::vector<StyleSelector> selectors;
    std::vector<StyleDeclaration> declarations;
};

class StyleParser {
public:
    static constexpr std::size_t kMaxTextBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMaxCompoundsPerSelector = 64;
    static constexpr std::size_t kMaxSelectorsPerRule = 256;
    static constexpr std::size_t kMaxDeclarationsPerRule = 1024;
    // Selectors times declarations over the whole text: the rules a stylesheet would store.
    static constexpr std::size_t kMaxStoredRules = std::size_t{1} << 16;

    // True when the whole range is a stylesheet; then its rules are appended. False appends nothing.
    bool Parse(const char* first, const char* last);
    bool Parse(std::string_view text) { return Parse(text.data(), text.data() + text.size()); }
    // The whole content of an open stream (from its start).
    bool ParseStream(GP::Stream& stream);
    // False when the file does not open.
    bool ParseFile(const GP::FilePath& path);

    [[nodiscard]] const std::vector<ParsedRule>& GetRules() const { return rules_; }
    [[nodiscard]] std::vector<ParsedRule>& GetRules() { return rules_; }

private:
    std::vector<ParsedRule> rules_;
};

// One compound of a selector as written: "*" stays "*"; child: reached from its left neighbour through "::".
struct SelectorCompound {
    struct State {
        bool negated = false;
        std::string name;
    };
    struct Attribute {
        std::string name;
        std::string operand;
        AttibuteSelector::eRule rule = AttibuteSelector::eExists;
    };
    std::string type;
    std::string styleClass;
    std::string id;
    std::vector<State> states;
    std::vector<Attribute> attributes;
    bool child = false;
};

// Fills the selector from a chain of compounds in text order; the last compound is the subject.
void BuildStyleSelector(const std::vector<SelectorCompound>& chain, StyleSelector& selector);

} // namespace MV::MWL
