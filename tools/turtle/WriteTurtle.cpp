// Writes the bundle's manifest.ttl and tolvar.ttl into the folder given as the only argument, from the same plug-in
// table the module reads.

#include "host/lv2/PluginKinds.h"
#include "host/lv2/Turtle.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s BUNDLE-FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (const auto& [name, text] : {std::pair{"manifest.ttl", MV::HOST::ManifestTurtle()},
                                     std::pair{"tolvar.ttl", MV::HOST::PluginTurtle(MV::HOST::kEditorUri)}}) {
        if (!WriteFile(folder + "/" + name, text)) {
            std::fprintf(stderr, "%s: cannot write %s/%s\n", argv[0], folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}
