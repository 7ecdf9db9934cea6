#pragma once
// The process-wide table of loaded resources that the widget library's picture and font managers fill. Emptied when
// the main module shuts down.

#include <map>
#include <memory>

namespace MV::UIA {

class ResourceContainer {
public:
    virtual ~ResourceContainer() = default;
};

class ResourceMap {
public:
    [[nodiscard]] static ResourceMap& Get();

    // Replaces the container kept under the key.
    void Set(int key, std::unique_ptr<ResourceContainer> container) { map_[key] = std::move(container); }
    [[nodiscard]] ResourceContainer* Find(int key) const {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : it->second.get();
    }
    [[nodiscard]] bool IsEmpty() const { return map_.empty(); }
    void Clear() { map_.clear(); }

private:
    std::map<int, std::unique_ptr<ResourceContainer>> map_;
};

} // namespace MV::UIA
