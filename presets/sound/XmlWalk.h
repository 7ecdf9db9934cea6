#pragma once
// Searches and walks over element trees that the sound documents share.

#include "gp/xml/XmlDocument.h"

#include <functional>
#include <string>
#include <string_view>

namespace MV::PM::PRS {

// Depth first: the node itself, then its first child's subtree, then its following siblings and their subtrees.
bool FindElementDeep(std::string_view name, const GP::XmlNode& node, GP::XmlNode& out);

// Visits in pre-order from start (start, its descendants, then start's following siblings and theirs): every
// element that passes the filter gives the sink the transform's text.
void WalkElements(const GP::XmlNode& start, const std::function<bool(const GP::XmlNode&)>& filter,
                  const std::function<std::u16string(const GP::XmlNode&)>& transform,
                  const std::function<void(const std::u16string&)>& sink);

} // namespace MV::PM::PRS
