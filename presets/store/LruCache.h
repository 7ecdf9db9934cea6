#pragma once
// A map with a capacity that forgets its least recently used keys first. Not thread-safe: the store's cache mutex
// guards the three the store keeps.

#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>

namespace MV::DB {

template <typename Key, typename Value, typename Hash = std::hash<Key>>
class LruCache {
public:
    explicit LruCache(std::int32_t capacity)
        : capacity_(capacity) {}

    // False when absent; otherwise copies the value out (when asked) and makes the key the most recent.
    bool Get(const Key& key, Value* out = nullptr) {
        Value* found = Find(key);
        if (!found) return false;
        if (out) *out = *found;
        return true;
    }
    // As Get, but hands out the stored value itself, valid until the next change of the cache.
    Value* Find(const Key& key) {
        const auto found = entries_.find(key);
        if (found == entries_.end()) return nullptr;
        order_.splice(order_.begin(), order_, found->second.second);
        return &found->second.first;
    }
    // A new key is added as the most recent and the oldest beyond the capacity go; a present key takes the value.
    void Put(const Key& key, Value value) {
        if (Value* present = Find(key)) {
            *present = std::move(value);
            return;
        }
        order_.push_front(key);
        entries_.emplace(key, std::pair<Value, typename std::list<Key>::iterator>(std::move(value), order_.begin()));
        Trim(capacity_);
    }
    void Trim(std::int32_t capacity) {
        capacity_ = capacity < 0 ? 0 : capacity;
        while (order_.size() > static_cast<std::size_t>(capacity_)) {
            entries_.erase(order_.back());
            order_.pop_back();
        }
    }
    void Clear() {
        entries_.clear();
        order_.clear();
    }

    [[nodiscard]] std::size_t Size() const { return order_.size(); }
    [[nodiscard]] std::int32_t Capacity() const { return capacity_; }
    // Most recent first.
    [[nodiscard]] const std::list<Key>& Keys() const { return order_; }
    template <typename F>
    void ForEachValue(F&& f) {
        for (auto& [key, entry] : entries_)
            f(entry.first);
    }

private:
    std::int32_t capacity_;
    std::list<Key> order_;
    std::unordered_map<Key, std::pair<Value, typename std::list<Key>::iterator>, Hash> entries_;
};

} // namespace MV::DB
