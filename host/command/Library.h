#pragma once
// The command's sound library: the rack presets of the user's library listed, searched by text, author or tag and
// sorted by name or by the user's order of a tag; a folder of sound files imported; a sound stored as a new preset;
// and a preset of the library loaded into a rack and rendered, as a user would play it.

#include <ostream>
#include <string>

namespace MV::HOST {

struct LibraryArguments {
    std::string find;       // a text any value or tag of the preset holds
    std::string author;     // a text the preset's author holds
    std::string tag;        // a tag path, its levels joined by '/' ("Amps/Clean")
    bool byOrder = false;   // in the user's order of the tag instead of by name
    std::string importFrom; // a folder of sound files (.vsd) to take into the library, under the tag or "Import"
    std::string sound;      // a sound file (.vsd) to store as the new preset `storeAs`
    std::string storeAs;
    std::string renameFrom; // a preset renamed to renameTo
    std::string renameTo;
    std::string load; // a preset to load into the rack that renders `input` into `output`
    std::string input;
    std::string output;
};

// Carries out what is asked, in the order import, store, rename, load; then lists the presets the query finds as
// "name<TAB>author<TAB>tags", the tags as paths joined by ", ". False, with a message, for a folder that does not
// exist, a name that cannot be a file name or is taken, a preset that is not in the library or does not load, or
// a failed render or save; the library is then as it was.
[[nodiscard]] bool RunLibrary(const LibraryArguments& arguments, std::ostream& out, std::string& error);

} // namespace MV::HOST
