/*
 * Builds condition trees for preset searches and tests them against single items. The factories
 * make the leaves, CombineQuery joins another condition onto an existing tree, and Matches walks
 * the tree recursively, stopping at the first child that settles an All or Any node.
 */
#include "browser/controller/BrowserQuery.h"

#include "gp/text/Case.h"

namespace MV::TAV::GUI {

BrowserQuery BrowserQuery::Equal(std::u16string attribute, std::u16string value) {
    return {QueryNodeKind::Equals, std::move(attribute), std::move(value), {}};
}

BrowserQuery BrowserQuery::Containing(std::u16string attribute, std::u16string text) {
    return {QueryNodeKind::Contains, std::move(attribute), std::move(text), {}};
}

BrowserQuery BrowserQuery::Tagged(std::u16string pathText) {
    return {QueryNodeKind::Tag, {}, std::move(pathText), {}};
}

void CombineQuery(const BrowserQuery& condition, BrowserQuery& target, int mode) {
    if (target.IsEmpty()) {
        target = condition;
        return;
    }
    // The mode arrives as a plain int, so it is checked before target is moved from; an unknown
    // value leaves target intact.
    if (mode != static_cast<int>(QueryCombine::And) && mode != static_cast<int>(QueryCombine::Or)) return;
    BrowserQuery joined;
    joined.kind = mode == static_cast<int>(QueryCombine::And) ? QueryNodeKind::All : QueryNodeKind::Any;
    // Each join puts a new node on top: A, then B with And, then C with Or gives Any(All(A, B),
    // C).
    joined.children = {std::move(target), condition};
    target = std::move(joined);
}

bool Matches(const BrowserQuery& query, const QueryItemView& item) {
    switch (query.kind) {
    case QueryNodeKind::Empty:
        return true;
    case QueryNodeKind::All:
        // Without children an All node holds, while an Any node does not.
        for (const BrowserQuery& child : query.children)
            if (!Matches(child, item)) return false;
        return true;
    case QueryNodeKind::Any:
        for (const BrowserQuery& child : query.children)
            if (Matches(child, item)) return true;
        return false;
    case QueryNodeKind::Equals:
        return item.Attribute(query.attribute) == query.text;
    case QueryNodeKind::Contains: {
        std::u16string value = item.Attribute(query.attribute);
        std::u16string text = query.text;
        // Both strings are copies, so upper-casing them for the search leaves the query and the
        // item as they were.
        GP::ToUpperWString(value);
        GP::ToUpperWString(text);
        return value.find(text) != std::u16string::npos;
    }
    case QueryNodeKind::Tag:
        return item.HasTag(query.text);
    }
    return false;
}

} // namespace MV::TAV::GUI
