#pragma once
// Intrusive list item: a class T derives from ListItemImpl<T> and its owner links the items directly. The links do
// not own; both are null at the ends of a list and while the item is in none.

namespace MV::GP::DETAIL {

template <typename T>
class ListItemImpl {
public:
    T* previous = nullptr;
    T* next = nullptr;

    // Links this item in after `item` (which is in a list).
    void LinkAfter(T* item) noexcept {
        previous = item;
        next = item->next;
        if (next != nullptr) next->previous = Self();
        item->next = Self();
    }
    // Takes this item out of its list; its neighbours are joined.
    void Unlink() noexcept {
        if (previous != nullptr) previous->next = next;
        if (next != nullptr) next->previous = previous;
        previous = next = nullptr;
    }

protected:
    ListItemImpl() = default;
    ~ListItemImpl() = default;

private:
    T* Self() noexcept { return static_cast<T*>(this); }
};

} // namespace MV::GP::DETAIL
