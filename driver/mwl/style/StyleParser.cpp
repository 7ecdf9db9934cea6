/*
 * Turns stylesheet text into rules in two stages. Grammar, a recursive descent parser, reads the
 * whole text into WorkingRule objects, with selectors as chains of compounds in source order.
 * Parse then checks the total size, has BuildStyleSelector convert each chain into a selector that
 * starts from its last compound, and appends the results to rules_. ParseFile and ParseStream only
 * fetch the text and end in Parse. A text is taken as a whole or not at all: one malformed rule
 * makes the parse fail and leaves rules_ as it was.
 */
#include "driver/mwl/style/StyleParser.h"

#include "gp/files/FileStorage.h"
#include "gp/text/Convert.h"

#include <charconv>
#include <limits>

namespace MV::MWL {
namespace {

// These tests compare plain ASCII ranges and so do not depend on the locale. Bytes above 127 match
// none of them, which means that such text can stand only in quoted strings and comments.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsNameChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '-';
}
// Expects a character that IsHex accepts; 'c' and 'C' both give 12.
int HexValue(char c) {
    return IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : c - 'A' + 10;
}

// Carries one rule from Grammar to Parse, which converts it only after the whole text has matched.
struct WorkingRule {
    std::vector<std::vector<SelectorCompound>> selectors;
    std::vector<StyleDeclaration> declarations;
    std::int32_t line = 1;
};

// Ordered choice and greedy repetition over the text: every production either matches and moves the position, or
// fails and leaves the position where it was (callers keep a mark and put it back).
class Grammar {
public:
    Grammar(const char* first, const char* last)
        : begin_(first)
        , p_(first)
        , end_(last)
        , lineMark_(first) {}

    bool Stylesheet(std::vector<WorkingRule>& out) {
        Filler();
        for (;;) {
            const char* mark = p_;
            WorkingRule rule;
            if (!Rule(rule)) {
                p_ = mark;
                break;
            }
            out.push_back(std::move(rule));
        }
        Filler();
        // The loop ends at the first text that is not a rule, so only here does it show whether
        // that was the end or an error. Text with nothing but filler is a valid, empty sheet.
        return p_ == end_;
    }

private:
    [[nodiscard]] bool AtEnd() const { return p_ >= end_; }
    // Gives '\0' past the end, so looking ahead needs no bounds check. A zero byte in the text
    // looks the same, which is why loops that consume characters ask AtEnd.
    [[nodiscard]] char Peek(std::size_t ahead = 0) const { return p_ + ahead < end_ ? p_[ahead] : '\0'; }
    bool Literal(std::string_view text) {
        // The length is compared first because the view must not reach past end_.
        if (static_cast<std::size_t>(end_ - p_) < text.size() || std::string_view(p_, text.size()) != text)
            return false;
        p_ += text.size();
        return true;
    }

    // A line end: CR LF, a lone CR or a lone LF. Returns its length, 0 for none.
    [[nodiscard]] std::size_t LineEndAt(const char* q) const {
        if (q >= end_) return 0;
        // CR LF has to count as one line end, so the pair is tested before the lone CR.
        if (*q == '\r') return (q + 1 < end_ && q[1] == '\n') ? 2 : 1;
        return *q == '\n' ? 1 : 0;
    }

    void Filler() {
        for (;;) {
            if (!AtEnd() && IsSpace(*p_)) {
                ++p_;
            } else if (Peek() == '/' && Peek(1) == '*') {
                const std::string_view rest(p_ + 2, static_cast<std::size_t>(end_ - p_ - 2));
                const std::size_t close = rest.find("*/");
                if (close == std::string_view::npos) return; // not a comment
                p_ += 2 + close + 2;
            } else if (Peek() == '/' && Peek(1) == '/') {
                p_ += 2;
                while (!AtEnd() && LineEndAt(p_) == 0)
                    ++p_;
                p_ += LineEndAt(p_);
            } else {
                return;
            }
        }
    }

    // One leading '-' is allowed, but a letter or '_' must follow, so "-a" is a name while "-1"
    // and "--a" are not. This keeps negative numbers apart from keywords.
    bool Identifier(std::string& out) {
        const char* start = p_;
        if (Peek() == '-') ++p_;
        if (AtEnd() || !(IsLetter(*p_) || *p_ == '_')) {
            p_ = start;
            return false;
        }
        while (!AtEnd() && IsNameChar(*p_))
            ++p_;
        out.assign(start, p_);
        return true;
    }

    // Looser than Identifier: a style class or id may begin with a digit.
    bool NameChars(std::string& out) {
        const char* start = p_;
        while (!AtEnd() && IsNameChar(*p_))
            ++p_;
        if (p_ == start) return false;
        out.assign(start, p_);
        return true;
    }

    bool Integer(std::int32_t& out) {
        const char* start = p_;
        if (Peek() == '+' || Peek() == '-') ++p_;
        const char* digits = p_;
        while (!AtEnd() && IsDigit(*p_))
            ++p_;
        if (p_ == digits) {
            p_ = start;
            return false;
        }
        // from_chars takes no '+'.
        const char* from = (*start == '+') ? start + 1 : start;
        std::int32_t value = 0;
        const auto [ptr, ec] = std::from_chars(from, p_, value);
        // A number beyond 32 bits, such as 2147483648, fails here instead of being cut.
        if (ec != std::errc() || ptr != p_) {
            p_ = start;
            return false;
        }
        out = value;
        return true;
    }

    bool Unsigned(std::uint32_t& out) {
        const char* start = p_;
        while (!AtEnd() && IsDigit(*p_))
            ++p_;
        std::uint32_t value = 0;
        const auto [ptr, ec] = std::from_chars(start, p_, value);
        if (p_ == start || ec != std::errc() || ptr != p_) {
            p_ = start;
            return false;
        }
        out = value;
        return true;
    }

    bool Real(double& out) {
        const char* start = p_;
        if (Peek() == '+' || Peek() == '-') ++p_;
        std::size_t digits = 0;
        while (!AtEnd() && IsDigit(*p_)) {
            ++p_;
            ++digits;
        }
        if (Peek() == '.') {
            ++p_;
            while (!AtEnd() && IsDigit(*p_)) {
                ++p_;
                ++digits;
            }
        }
        if (digits == 0) {
            p_ = start;
            return false;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            const char* mark = p_;
            ++p_;
            if (Peek() == '+' || Peek() == '-') ++p_;
            const char* expDigits = p_;
            while (!AtEnd() && IsDigit(*p_))
                ++p_;
            // An 'e' without digits after it is not an exponent. In "2em" the position returns to
            // the 'e', and the number read is 2.
            if (p_ == expDigits) p_ = mark;
        }
        const char* from = (*start == '+') ? start + 1 : start;
        double value = 0;
        const auto [ptr, ec] = std::from_chars(from, p_, value);
        // A number outside the range of double still counts as matched; from_chars leaves value
        // untouched then, so the result is 0.
        if (ptr != p_ || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
            p_ = start;
            return false;
        }
        out = value;
        return true;
    }

    // The characters between the quotes, escapes kept as written.
    bool QuotedString(std::string& out) {
        const char* start = p_;
        if (Peek() != '"') return false;
        ++p_;
        while (!AtEnd() && *p_ != '"') {
            if (*p_ != '\\') {
                ++p_;
                continue;
            }
            // Whatever follows the backslash is consumed with it, so an escaped quote does not end
            // the string. A backslash as the last character of the text leads to the failure
            // below.
            ++p_;
            if (AtEnd()) break;
            if (IsOctal(*p_)) {
                for (int i = 0; i < 3 && !AtEnd() && IsOctal(*p_); ++i)
                    ++p_;
            } else if (*p_ == 'x' || *p_ == 'X') {
                ++p_;
                int value = 0, count = 0;
                for (; count < 2 && !AtEnd() && IsHex(*p_); ++count, ++p_)
                    value = value * 16 + HexValue(*p_);
                // At most two digits are read: "\x41" is 65 and passes, "\xFF" is 255 and makes
                // the string fail, as does an 'x' without digits.
                if (count == 0 || value > 127) {
                    p_ = start;
                    return false;
                }
            } else {
                ++p_;
            }
        }
        if (AtEnd()) {
            p_ = start;
            return false;
        }
        out.assign(start + 1, p_);
        ++p_;
        return true;
    }

    // Counts on from the position of the last call, so asking in ascending order costs one pass
    // over the text altogether. An earlier position starts the count again from the first line.
    std::int32_t LineAt(const char* position) {
        if (position < lineMark_) {
            lineMark_ = begin_;
            line_ = 1;
        }
        while (lineMark_ < position) {
            const char c = *lineMark_;
            if (c == '\n' || c == '\r') {
                ++line_;
                const char other = c == '\n' ? '\r' : '\n';
                lineMark_ += (lineMark_ + 1 < end_ && lineMark_[1] == other) ? 2 : 1;
            } else {
                ++lineMark_;
            }
        }
        return line_;
    }

    // Reads selectors, "{", at least one declaration and "}", so an empty block is no rule. On
    // failure the position may be left anywhere inside the rule, and rule may be partly filled;
    // Stylesheet puts the position back and drops the object.
    bool Rule(WorkingRule& rule) {
        std::vector<SelectorCompound> chain;
        if (!Selector(chain, rule.line)) return false;
        rule.selectors.push_back(std::move(chain));
        for (;;) {
            const char* mark = p_;
            std::vector<SelectorCompound> next;
            std::int32_t line = 0;
            if (!Literal(",")) break;
            Filler();
            // Past the limit the position returns to the comma, where "{" is expected next. Too
            // many selectors therefore fail the rule rather than being cut off; the limits on
            // declarations and compounds work the same way.
            if (!Selector(next, line) || rule.selectors.size() >= StyleParser::kMaxSelectorsPerRule) {
                p_ = mark;
                break;
            }
            // Overwritten for each further selector, so a rule with several ends up with the line
            // of its last one, and they all share it.
            rule.line = line;
            rule.selectors.push_back(std::move(next));
        }
        Filler();
        if (!Literal("{")) return false;
        Filler();
        StyleDeclaration declaration;
        if (!Declaration(declaration)) return false;
        rule.declarations.push_back(std::move(declaration));
        // A ';' with no declaration after it is given back here and taken by the optional ';'
        // below the loop. One trailing semicolon is thus accepted, a second one is not.
        for (;;) {
            const char* mark = p_;
            if (!Literal(";")) break;
            Filler();
            StyleDeclaration next;
            if (!Declaration(next) || rule.declarations.size() >= StyleParser::kMaxDeclarationsPerRule) {
                p_ = mark;
                break;
            }
            rule.declarations.push_back(std::move(next));
        }
        (void)Literal(";");
        Filler();
        if (!Literal("}")) return false;
        Filler();
        return true;
    }

    // Fills the chain from left to right; each compound after the first records in child which
    // combinator stood before it. The line is where the first compound begins.
    bool Selector(std::vector<SelectorCompound>& chain, std::int32_t& line) {
        const char* first = p_;
        SelectorCompound compound;
        if (!Compound(compound)) return false;
        line = LineAt(first);
        chain.push_back(std::move(compound));
        for (;;) {
            const char* mark = p_;
            bool child = false;
            if (!Combinator(child)) break;
            SelectorCompound next;
            next.child = child;
            if (!Compound(next) || chain.size() >= StyleParser::kMaxCompoundsPerSelector) {
                // Gives back the blanks that Combinator took as a descendant step, for instance
                // those before "{".
                p_ = mark;
                break;
            }
            chain.push_back(std::move(next));
        }
        return true;
    }

    // "::" asks for a direct child and may have filler on both sides; plain white space asks for
    // any descendant. The "::" must be tried first, because the blank in "A :: B" would otherwise
    // pass for the descendant form. A comment alone does not separate two compounds.
    bool Combinator(bool& child) {
        const char* mark = p_;
        Filler();
        if (Literal("::")) {
            Filler();
            child = true;
            return true;
        }
        p_ = mark;
        if (AtEnd() || !IsSpace(*p_)) return false;
        while (!AtEnd() && IsSpace(*p_))
            ++p_;
        child = false;
        return true;
    }

    bool TypeName(std::string& out) {
        const char* start = p_;
        std::string name, argument;
        if (Identifier(name)) {
            const char* afterName = p_;
            // Accepts one level of argument with no blanks, as in "tree<Bar>". If the bracket part
            // does not match in full, only the name is taken and the position returns to just
            // behind it.
            if (Literal("<") && Identifier(argument) && Literal(">")) {
                out.assign(start, p_);
                return true;
            }
            p_ = afterName;
            out = std::move(name);
            return true;
        }
        if (Literal("*")) {
            out = "*";
            return true;
        }
        return false;
    }

    // The type is mandatory, so a rule for a class alone is written "*.name". The class and then
    // the id follow in that fixed order, while attribute and state conditions may be mixed and
    // repeated.
    bool Compound(SelectorCompound& compound) {
        const char* start = p_;
        if (!TypeName(compound.type)) return false;
        {
            const char* mark = p_;
            if (!(Literal(".") && NameChars(compound.styleClass))) p_ = mark;
        }
        {
            const char* mark = p_;
            if (!(Literal("#") && NameChars(compound.id))) p_ = mark;
        }
        for (;;) {
            const char* mark = p_;
            SelectorCompound::Attribute attribute;
            SelectorCompound::State state;
            if (AttributeCondition(attribute)) {
                compound.attributes.push_back(std::move(attribute));
            } else if (p_ = mark, StateCondition(state)) {
                compound.states.push_back(std::move(state));
            } else {
                p_ = mark;
                break;
            }
        }
        (void)start;
        return true;
    }

    bool AttributeCondition(SelectorCompound::Attribute& attribute) {
        const char* start = p_;
        if (!Literal("[")) return false;
        Filler();
        if (!Identifier(attribute.name)) {
            p_ = start;
            return false;
        }
        Filler();
        {
            const char* mark = p_;
            AttibuteSelector::eRule rule = AttibuteSelector::eExists;
            bool matched = false;
            if (Literal("="))
                rule = AttibuteSelector::eEquals, matched = true;
            else if (Literal("~="))
                rule = AttibuteSelector::eIncludes, matched = true;
            else if (Literal("^="))
                rule = AttibuteSelector::eBeginsWith, matched = true;
            else if (Literal("$="))
                rule = AttibuteSelector::eEndsWith, matched = true;
            else if (Literal("*="))
                rule = AttibuteSelector::eContains, matched = true;
            std::string operand;
            if (matched) {
                Filler();
                // Operands that are not identifiers, such as numbers, need quotes. Without a
                // usable operand the position returns to the operator, the "]" test fails, and
                // with it the whole condition.
                if (Identifier(operand) || QuotedString(operand)) {
                    Filler();
                    attribute.rule = rule;
                    attribute.operand = std::move(operand);
                } else {
                    p_ = mark;
                }
            }
        }
        if (!Literal("]")) {
            p_ = start;
            return false;
        }
        return true;
    }

    // In "A::B" the first ':' matches, but no identifier follows it, so the position goes back and
    // Combinator gets to see the "::".
    bool StateCondition(SelectorCompound::State& state) {
        const char* start = p_;
        if (!Literal(":")) return false;
        state.negated = Literal("!");
        if (!Identifier(state.name)) {
            p_ = start;
            return false;
        }
        return true;
    }

    bool Declaration(StyleDeclaration& declaration) {
        const char* start = p_;
        if (!Identifier(declaration.property)) return false;
        Filler();
        if (!Literal(":")) {
            p_ = start;
            return false;
        }
        Filler();
        if (!Value(declaration)) {
            p_ = start;
            return false;
        }
        Filler();
        return true;
    }

    // Tries the forms in a fixed order, and the first match wins. What it leaves unread must be
    // filler, ';' or '}', otherwise the rule fails: "12.5" without '%' is read as the integer 12,
    // and the ".5" behind it is the error.
    bool Value(StyleDeclaration& d) {
        const char* start = p_;
        std::uint32_t colour = 0;
        if (Colour(colour)) {
            d.unit = ValueUnit::Colour;
            d.value = colour;
            return true;
        }
        double real = 0;
        if (Real(real) && Literal("%")) {
            d.unit = ValueUnit::Percent;
            d.value = static_cast<float>(real);
            return true;
        }
        // Real may have matched without a '%' after it, so the number is read again as an integer.
        p_ = start;
        std::int32_t integer = 0;
        if (Integer(integer)) {
            if (Literal("px")) {
                d.unit = ValueUnit::Px;
            } else {
                d.unit = ValueUnit::Plain;
            }
            d.value = integer;
            return true;
        }
        std::string text;
        if (QuotedString(text)) {
            // Quoted strings and bare integers share the Plain unit; the type held in value tells
            // them apart.
            d.unit = ValueUnit::Plain;
            d.value = std::move(text);
            return true;
        }
        // Has to come before Identifier, which would accept "url" as a keyword and stop at the
        // bracket.
        if (Url(text)) {
            d.unit = ValueUnit::Url;
            d.value = std::move(text);
            return true;
        }
        if (Identifier(text)) {
            d.unit = ValueUnit::Keyword;
            d.value = std::move(text);
            return true;
        }
        return false;
    }

    bool Colour(std::uint32_t& out) {
        const char* start = p_;
        if (Literal("#")) {
            std::size_t n = 0;
            // Counts up to six digits. Six are read as pairs and three to five as the short form,
            // so "#abcd" takes "abc" and leaves a "d" that fails the rule.
            while (n < 6 && p_ + n < end_ && IsHex(p_[n]))
                ++n;
            std::uint32_t rgb = 0;
            if (n == 6) {
                for (std::size_t i = 0; i < 6; ++i)
                    rgb = rgb * 16 + static_cast<std::uint32_t>(HexValue(p_[i]));
                p_ += 6;
            } else if (n >= 3) {
                // "#abc" is "#aabbcc".
                for (std::size_t i = 0; i < 3; ++i)
                    rgb = rgb * 256 + static_cast<std::uint32_t>(HexValue(p_[i]) * 17);
                p_ += 3;
            } else {
                p_ = start;
                return false;
            }
            out = 0xFF000000u | rgb; // hexadecimal colours are opaque
            return true;
        }
        // "rgb" also matches the start of "rgba(", but then fails at the 'a'; the position is put
        // back before the longer name is tried.
        if (Channels("rgb", 3, out)) return true;
        p_ = start;
        if (Channels("rgba", 4, out)) return true;
        p_ = start;
        return false;
    }

    bool Channels(std::string_view name, int count, std::uint32_t& out) {
        if (!Literal(name)) return false;
        Filler();
        if (!Literal("(")) return false;
        std::uint32_t accumulator = count == 3 ? 0xFF000000u : 0u;
        // Shifts for red, green, blue and alpha. With three channels the alpha slot is not
        // visited, and the accumulator starts out opaque instead.
        static constexpr int kShift[4] = {16, 8, 0, 24};
        for (int i = 0; i < count; ++i) {
            Filler();
            if (i > 0) {
                if (!Literal(",")) return false;
                Filler();
            }
            std::uint32_t number = 0;
            if (!Unsigned(number)) return false;
            // Only the low byte counts, so 300 becomes 44, and no channel can carry into the next.
            // rgb(255, 128, 0) gives 0xFFFF8000, and rgba(1, 2, 3, 128) gives 0x80010203.
            accumulator += (number & 0xFFu) << kShift[i];
            Filler();
        }
        if (!Literal(")")) return false;
        out = accumulator;
        return true;
    }

    bool Url(std::string& out) {
        const char* start = p_;
        if (Literal("url")) {
            Filler();
            if (Literal("(")) {
                Filler();
                if (QuotedString(out)) {
                    Filler();
                    if (Literal(")")) return true;
                }
            }
        }
        p_ = start;
        return false;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    const char* lineMark_;
    std::int32_t line_ = 1;
};

// Groups the conditions by attribute name and then by kind of comparison; when both are the same,
// the later operand replaces the earlier one.
AttributeConditions BuildConditions(const SelectorCompound& compound) {
    AttributeConditions conditions;
    for (const SelectorCompound::Attribute& a : compound.attributes)
        conditions[a.name].conditions[a.rule] = GP::WidenToWString(a.operand.data(), a.operand.size());
    return conditions;
}

} // namespace

// Walks the chain from right to left: the last compound describes the widget itself, and the
// others become steps, nearest first. For "A::B C" the selector is C, followed by the steps B and
// A. States are read from the last compound only.
void BuildStyleSelector(const std::vector<SelectorCompound>& chain, StyleSelector& selector) {
    for (std::size_t i = chain.size(); i-- > 0;) {
        const SelectorCompound& k = chain[i];
        const std::u16string type = k.type == "*" ? std::u16string() : GP::WidenToWString(k.type.data(), k.type.size());
        AttributeConditions conditions = BuildConditions(k);
        if (i + 1 == chain.size()) {
            selector.typeName = type;
            selector.styleClass = k.styleClass;
            selector.id = GP::WidenToWString(k.id.data(), k.id.size());
            for (const SelectorCompound::State& s : k.states)
                for (std::size_t n = 0; n < kStyleStateCount; ++n)
                    if (s.name == GetStyleStateName(n))
                        selector.states[n] = s.negated ? StateCondition::MustNot : StateCondition::Must;
            selector.attributes = std::move(conditions);
        } else {
            SelectorStep step;
            step.typeName = type;
            step.styleClass = k.styleClass;
            step.id = GP::WidenToWString(k.id.data(), k.id.size());
            step.attributes = std::move(conditions);
            // The combinator is stored with the compound to its right, hence i + 1. In "A::B C"
            // the step A gets 1 from B, and the step B gets 0 from C.
            step.childOnly = chain[i + 1].child ? 1 : 0;
            selector.steps.push_back(std::move(step));
        }
    }
}

bool StyleParser::Parse(const char* first, const char* last) {
    // Two null pointers are an empty text and succeed; a single null or a reversed range fails.
    if (first == nullptr || last < first) return first == last;
    if (static_cast<std::size_t>(last - first) > kMaxTextBytes) return false;
    std::vector<WorkingRule> output;
    Grammar grammar(first, last);
    if (!grammar.Stylesheet(output)) return false;
    std::size_t stored = 0;
    // Each selector is counted with each declaration of its rule, so 3 selectors and 4
    // declarations make 12. The check comes before the first change to rules_.
    for (const WorkingRule& rule : output)
        stored += rule.selectors.size() * rule.declarations.size();
    if (stored > kMaxStoredRules) return false;
    for (WorkingRule& rule : output) {
        ParsedRule parsed;
        parsed.declarations = std::move(rule.declarations);
        for (const std::vector<SelectorCompound>& chain : rule.selectors) {
            StyleSelector selector;
            selector.line = rule.line;
            BuildStyleSelector(chain, selector);
            parsed.selectors.push_back(std::move(selector));
        }
        rules_.push_back(std::move(parsed));
    }
    return true;
}

// Reads the storage from its beginning, wherever the stream stood before.
bool StyleParser::ParseStream(GP::Stream& stream) {
    GP::IStorage* storage = stream.GetStorage();
    if (storage == nullptr) return false;
    const std::int64_t size = storage->Seek(0, GP::SeekOrigin::End);
    storage->Seek(0, GP::SeekOrigin::Begin);
    // An empty storage counts as an empty sheet, a negative size as a failure. The upper limit is
    // tested next, before the buffer is allocated.
    if (size <= 0) return size == 0 && Parse(std::string_view());
    if (static_cast<std::uint64_t>(size) > kMaxTextBytes) return false;
    std::string buffer(static_cast<std::size_t>(size), '\0');
    // After a short read only the bytes that arrived are parsed, not the zeros behind them.
    buffer.resize(stream.Read(buffer.data(), buffer.size()));
    return Parse(buffer);
}

bool StyleParser::ParseFile(const GP::FilePath& path) {
    GP::FileStream stream;
    if (!stream.Open(path, GP::StorageMode::Read)) return false;
    return ParseStream(stream);
}

} // namespace MV::MWL
