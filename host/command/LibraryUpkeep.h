#pragma once
// The command's sound library in the user's folders: the previous version's banks and component presets brought in,
// and the library brought in line with the sounds folder, as an instance and its browser do it.

#include <ostream>
#include <string>
#include <vector>

namespace MV::HOST {

struct ImportOldArguments {
    std::string folder;     // a folder of the previous version's bank files (.bnk); none imports no banks
    std::string components; // its component presets folder, searched with its sub-folders; none imports none
};

// Opens the user's sound library, imports the banks of the folder (each copied into the "TV3Import" content folder,
// its presets becoming items under TV3 / category / bank) and the component presets (copied into the component
// presets folder, items under their category, type and bank), writes one line per file and a summary, and commits.
// Banks and presets the library holds already are skipped. With neither folder given, the previous version's content
// folder gives both (its "Component Templates" sub-folder the presets). False, with a message, for a folder that
// does not exist or a library that cannot be written; what was imported before the failure stays.
[[nodiscard]] bool RunImportOld(const ImportOldArguments& arguments, std::ostream& out, std::string& error);

// Opens the user's sound library and does what an instance's start does: the items of deleted sound files go, the
// expansion folder's presets move into the sounds folder and come in, and every sound file of the sounds folder is
// read again (a rescan); writes what changed. False, with a message, for a library that cannot be written.
[[nodiscard]] bool RunSyncLibrary(std::ostream& out, std::string& error);

struct TagArguments {
    bool components = false;         // the component presets' tree; the rack presets' otherwise
    std::string remove;              // a tag removed with its subtags from the tree and every preset
    std::vector<std::string> rename; // a tag and its new last level ("Amps/Clean" "Crisp")
    std::vector<std::string> move;   // every preset of the first tag moves to the end of the second
    bool clean = false;              // the rack presets' tags that no preset carries go
};

// Edits the user's tag tree as the browser does, then lists every tag with the number of presets under it. Tags
// are written as their levels joined by "/" ("Amps/Clean/Crunchy"). False, with a message, for a tag of no level or
// more than three, a rename to another depth, or a library that cannot be written.
[[nodiscard]] bool RunTags(const TagArguments& arguments, std::ostream& out, std::string& error);

} // namespace MV::HOST
