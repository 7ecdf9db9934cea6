#pragma once
// Start-up shared by the fuzzers that need the program's libraries: private XDG folders (nothing of the user's is
// read or written) and the libraries as the plug-in module starts them.

#include "components/framework/Component.h"
#include "host/catalogue/Catalogue.h"
#include "rack/database/Database.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace MV::FUZZ {

inline void UsePrivateFolders() {
    char pattern[] = "/tmp/tolvar-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    const std::string root = pattern;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "HOME"}) {
        const std::string folder = root + "/" + name;
        std::filesystem::create_directories(folder);
        setenv(name, folder.c_str(), 1);
    }
}

inline void StartProgramLibraries() {
    UsePrivateFolders();
    if (!HOST::StartLibraries()) std::abort();
}

// A new component configured as the rack configures one before it is inserted and takes a preset or a state.
inline void ConfigureNewComponent(TAV::COMP::Component& component, TAV::DB::Database& database) {
    component.SetDatabase(&database);
    component.AttachAudio(component.NewAudio());
    (void)component.ActivateAudio();
    component.GetAudio()->CreateParameters();
    component.GetAudio()->OnParametersCreated();
    component.OnBeforeInsert();
    component.OnInserted();
}

} // namespace MV::FUZZ
