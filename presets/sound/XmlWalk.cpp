/*
 * Runs one iterative pre-order walk for two purposes: FindElementDeep stops it at the first
 * element of a name, and WalkElements lets it visit everything it reaches.
 */
#include "presets/sound/XmlWalk.h"

namespace MV::PM::PRS {

namespace {

// Iterative, so that a deep document cannot exhaust the stack.
template <class Visit>
bool PreOrder(const GP::XmlNode& start, Visit&& visit) {
    GP::XmlNode node = start;
    int depth = 0; // below start's level
    for (;;) {
        if (visit(node)) return true;
        GP::XmlNode child = node;
        if (child.FirstChildElement()) {
            node = child;
            ++depth;
            continue;
        }
        // Without children, the walk takes the next sibling or climbs until some level has one.
        for (;;) {
            GP::XmlNode sibling = node;
            if (sibling.NextSiblingElement()) {
                node = sibling;
                break;
            }
            // At depth 0 it must not climb, or it would go on among the siblings of start's
            // parent.
            if (depth == 0 || !node.Parent()) return false;
            --depth;
        }
    }
}

} // namespace

bool FindElementDeep(std::string_view name, const GP::XmlNode& node, GP::XmlNode& out) {
    if (node.IsNull()) return false;
    return PreOrder(node, [&](const GP::XmlNode& n) {
        if (!n.HasName(name)) return false;
        // out is written only on a match.
        out = n;
        return true;
    });
}

void WalkElements(const GP::XmlNode& start, const std::function<bool(const GP::XmlNode&)>& filter,
                  const std::function<std::u16string(const GP::XmlNode&)>& transform,
                  const std::function<void(const std::u16string&)>& sink) {
    if (start.IsNull()) return;
    (void)PreOrder(start, [&](const GP::XmlNode& n) {
        if (filter(n)) sink(transform(n));
        // False keeps the walk going.
        return false;
    });
}

} // namespace MV::PM::PRS
