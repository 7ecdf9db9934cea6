#pragma once
// The host's path features for one save or restore of a state: its map-path names each file for the host's project
// and turns the names back into files; what it hands out goes back through its free-path, or free() where it offers
// none. A host without map-path leaves the paths as they are.

#include "gp/files/StatePaths.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

namespace MV::HOST {

// The path features in a host's list; null where the host offers none (or offers a map-path without its functions).
struct PathFeatures {
    const LV2_State_Map_Path* mapPath = nullptr;
    const LV2_State_Free_Path* freePath = nullptr;
    [[nodiscard]] static PathFeatures Find(const LV2_Feature* const* features);
};

class HostPaths final : public GP::StatePathMap {
public:
    // The features of the save or restore call come first; those given at instantiation stand in for them as a
    // pair, so that one host's free-path never frees another's strings.
    HostPaths(const PathFeatures& call, const PathFeatures& instance);

    // True when the host maps paths.
    [[nodiscard]] bool Maps() const { return mapPath != nullptr; }
    // Null when the host does not map paths, so that a scope over it leaves the paths alone.
    [[nodiscard]] const GP::StatePathMap* Map() const { return Maps() ? this : nullptr; }

    [[nodiscard]] std::u16string Abstract(const std::u16string& absolute) const override;
    [[nodiscard]] std::u16string Absolute(const std::u16string& stored) const override;

private:
    // The host's string as text, handed back to the host.
    [[nodiscard]] std::u16string Take(char* path) const;

    const LV2_State_Map_Path* mapPath;
    const LV2_State_Free_Path* freePath;
};

} // namespace MV::HOST
