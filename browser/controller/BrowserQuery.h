#pragma once
// The search the browser's views build and the library evaluates: a small tree of conditions over the items of the
// preset library. It names attributes by their text so that it can be built and kept without the store; the
// library turns it into the store's own query when it runs it.

#include <cstdint>
#include <string>
#include <vector>

namespace MV::TAV::GUI {

enum class QueryNodeKind : std::int32_t {
    Empty = 0,
    All = 1,      // every child holds
    Any = 2,      // one child holds
    Equals = 4,   // the attribute's value equals the text
    Contains = 6, // the attribute's text contains the text, case ignored
    Tag = 7,      // the item carries the tag path given as text (root included)
};

struct BrowserQuery {
    QueryNodeKind kind = QueryNodeKind::Empty;
    std::u16string attribute;
    std::u16string text;
    std::vector<BrowserQuery> children;

    [[nodiscard]] bool IsEmpty() const { return kind == QueryNodeKind::Empty; }

    [[nodiscard]] static BrowserQuery Equal(std::u16string attribute, std::u16string value);
    [[nodiscard]] static BrowserQuery Containing(std::u16string attribute, std::u16string text);
    [[nodiscard]] static BrowserQuery Tagged(std::u16string pathText);

    bool operator==(const BrowserQuery&) const = default;
};

// How a condition joins an expression.
enum class QueryCombine : int { And = 0, Or = 1 };

// An empty target becomes the condition whatever the mode; otherwise the target and the condition become the
// children of an "all" (And) or "any" (Or) node. Any other mode leaves the target as it is.
void CombineQuery(const BrowserQuery& condition, BrowserQuery& target, int mode);

// Whether an item with these attribute values and tag texts matches. The library's own evaluation is the store's;
// this one serves a library that keeps its items in memory.
struct QueryItemView {
    virtual ~QueryItemView() = default;
    [[nodiscard]] virtual std::u16string Attribute(const std::u16string& name) const = 0;
    [[nodiscard]] virtual bool HasTag(const std::u16string& pathText) const = 0;
};
[[nodiscard]] bool Matches(const BrowserQuery& query, const QueryItemView& item);

} // namespace MV::TAV::GUI
