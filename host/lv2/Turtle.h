#pragma once
// The bundle's Turtle, written from the plug-in table so that the description and the code cannot disagree.

#include <string>

namespace MV::HOST {

std::string ManifestTurtle();
// The plug-ins and their ports, and with a `uiUri` the editor that shows them.
std::string PluginTurtle(const std::string& uiUri = {});

} // namespace MV::HOST
