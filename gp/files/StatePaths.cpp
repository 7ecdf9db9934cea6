/*
 * Holds a thread-local pointer to the mapping in force; each scope saves the pointer it replaces
 * and puts it back, so scopes nest and must end in reverse order, on their own thread, while the
 * map still lives.
 */
#include "gp/files/StatePaths.h"

namespace MV::GP {
namespace {

thread_local const StatePathMap* tCurrent = nullptr;

} // namespace

StatePathScope::StatePathScope(const StatePathMap* map)
    : previous(tCurrent) {
    tCurrent = map;
}

StatePathScope::~StatePathScope() {
    tCurrent = previous;
}

std::u16string PathForState(const std::u16string& path) {
    if (path.empty() || tCurrent == nullptr) return path;
    std::u16string stored = tCurrent->Abstract(path);
    return stored.empty() ? path : stored;
}

std::u16string PathFromState(const std::u16string& stored) {
    if (stored.empty() || tCurrent == nullptr) return stored;
    std::u16string path = tCurrent->Absolute(stored);
    return path.empty() ? stored : path;
}

} // namespace MV::GP
