#pragma once
// The bundle's Turtle, written from the plug-in table so that the description and the code cannot disagree.

#include <string>

namespace MV::HOST {

std::string ManifestTurtle();
// The plug-ins and their ports; `uiUri` is empty while the module has no editor.
std::string PluginTurtle(const std::string& uiUri = {});

} // namespace MV::HOST
