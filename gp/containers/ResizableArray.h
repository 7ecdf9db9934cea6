#pragma once
// An array of pointers with a count. Growing fills the new entries with null; shrinking keeps the first entries.
// The array does not own what its entries point to.

#include <cstddef>
#include <vector>

namespace MV::GP {

template <typename T>
class ResizableArray {
public:
    [[nodiscard]] std::size_t Count() const noexcept { return items_.size(); }
    void Resize(std::size_t n) { items_.resize(n, nullptr); }
    void Append(T* item) { items_.push_back(item); }
    void Clear() noexcept { items_.clear(); }

    // An index at or beyond Count gives null.
    [[nodiscard]] T* Get(std::size_t index) const noexcept { return index < items_.size() ? items_[index] : nullptr; }
    T*& operator[](std::size_t index) noexcept { return items_[index]; }
    T* const& operator[](std::size_t index) const noexcept { return items_[index]; }

    auto begin() noexcept { return items_.begin(); }
    auto end() noexcept { return items_.end(); }
    auto begin() const noexcept { return items_.begin(); }
    auto end() const noexcept { return items_.end(); }

private:
    std::vector<T*> items_;
};

} // namespace MV::GP
