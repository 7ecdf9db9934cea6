#pragma once
// Deep copies of XML elements between documents: a part of one document kept by its owner while the document that
// held it goes, and written into another later.

#include "gp/xml/XmlDocument.h"

namespace MV::GP {

// Appends a deep copy of the element (its attributes, text and child elements) as parent's last child. False,
// with parent unchanged, when either node is null or the copy cannot be made.
bool AppendCopy(XmlNode& parent, const XmlNode& element);

} // namespace MV::GP
