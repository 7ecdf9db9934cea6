/*
 * Picks the host's path functions out of its feature lists and converts paths through them. Find
 * gathers the pair from one list, the constructor chooses between two such pairs, and Abstract and
 * Absolute pass each string the host returns to Take, which copies it and then releases it.
 */
#include "host/lv2/HostPaths.h"

#include "gp/text/Convert.h"

#include <cstdlib>
#include <cstring>

namespace MV::HOST {

PathFeatures PathFeatures::Find(const LV2_Feature* const* features) {
    PathFeatures found;
    auto& [mapPath, freePath] = found;
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        const LV2_Feature& f = *features[i];
        if (f.URI == nullptr || f.data == nullptr) continue;
        if (std::strcmp(f.URI, LV2_STATE__mapPath) == 0)
            mapPath = static_cast<const LV2_State_Map_Path*>(f.data);
        else if (std::strcmp(f.URI, LV2_STATE__freePath) == 0)
            freePath = static_cast<const LV2_State_Free_Path*>(f.data);
    }
    // Dropping an incomplete map-path here lets the constructor fall back to the instance's pair,
    // and spares the callers a test of each function.
    if (mapPath != nullptr && (mapPath->abstract_path == nullptr || mapPath->absolute_path == nullptr))
        mapPath = nullptr;
    return found;
}

HostPaths::HostPaths(const PathFeatures& call, const PathFeatures& instance)
    : mapPath(call.mapPath != nullptr ? call.mapPath : instance.mapPath)
    , freePath(call.mapPath != nullptr ? call.freePath : instance.freePath) {}

// The text is copied before the release, since `path` is invalid afterwards. A null from the host
// becomes an empty string.
std::u16string HostPaths::Take(char* path) const {
    if (path == nullptr) return {};
    std::u16string text = GP::Utf8ToWString(path);
    if (freePath != nullptr && freePath->free_path != nullptr)
        freePath->free_path(freePath->handle, path);
    else
        std::free(path); // hosts of before free-path hand out paths of malloc()
    return text;
}

std::u16string HostPaths::Abstract(const std::u16string& absolute) const {
    if (mapPath == nullptr) return {};
    // The temporary UTF-8 string lives until the full expression ends, so its pointer stays valid
    // throughout the host's call.
    return Take(mapPath->abstract_path(mapPath->handle, GP::WStringToUtf8(absolute).c_str()));
}

std::u16string HostPaths::Absolute(const std::u16string& stored) const {
    if (mapPath == nullptr) return {};
    return Take(mapPath->absolute_path(mapPath->handle, GP::WStringToUtf8(stored).c_str()));
}

} // namespace MV::HOST
