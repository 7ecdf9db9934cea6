#pragma once
// A tag path as four attributes of an element of the instrument's state: "tag-prefix", "root-level-tag",
// "first-level-tag" and "second-level-tag", all four always written.

#include "gp/xml/XmlDocument.h"
#include "presets/store/TagPath.h"

namespace MV::TAV::GUI {

void WriteTagPathAttributes(const MV::DB::TagPath& path, GP::XmlNode& element);
// True only when all four attributes are there; reading stops at the first missing one, the parts read before it
// staying set. The depth is that of the last level that is not empty, so a path reads back as it was written.
bool ReadTagPathAttributes(const GP::XmlNode& element, MV::DB::TagPath& path);

} // namespace MV::TAV::GUI
