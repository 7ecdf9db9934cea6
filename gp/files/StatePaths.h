#pragma once
// File paths inside a saved state. A host that keeps projects in folders of its own, and may move them, maps each
// path a state stores to a name of its choosing and each stored name back to a file to open. The mapping in force
// on a thread applies while that thread writes or reads a state; with none, paths are stored as they are.

#include <string>

namespace MV::GP {

class StatePathMap {
public:
    // The name to store for the file at `absolute`; empty when the host has none for it.
    [[nodiscard]] virtual std::u16string Abstract(const std::u16string& absolute) const = 0;
    // The file to open for a stored name; empty when the host has none for it.
    [[nodiscard]] virtual std::u16string Absolute(const std::u16string& stored) const = 0;

protected:
    ~StatePathMap() = default;
};

// Puts `map` in force on the calling thread for the scope's life (null: none); the one of before comes back after.
class StatePathScope {
public:
    explicit StatePathScope(const StatePathMap* map);
    ~StatePathScope();
    StatePathScope(const StatePathScope&) = delete;
    StatePathScope& operator=(const StatePathScope&) = delete;

private:
    const StatePathMap* previous;
};

// What a state stores for the file at `path`: the host's name under a mapping, else the path itself. An empty path
// (no file) stays empty.
[[nodiscard]] std::u16string PathForState(const std::u16string& path);
// The file a stored name stands for: through the mapping in force, else the name itself.
[[nodiscard]] std::u16string PathFromState(const std::u16string& stored);

} // namespace MV::GP
