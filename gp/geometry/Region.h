#pragma once
// A set of pixels as non-overlapping rectangles, for invalidation and clipping. The rectangles are kept in bands:
// runs of rectangles with the same top and bottom, sorted by top, each band sorted by left with no two rectangles
// overlapping or touching. A region of one rectangle keeps only its bounds. Rectangle nodes come from the Region
// node pool, so a region may be used on any thread, one thread at a time.

#include "gp/geometry/Rect.h"

#include <cstdint>

namespace MV::GP {

enum class RegionTest : std::int32_t { Inside = 0, Outside = 1, Partly = 2 };

class Region {
public:
    Region() = default;
    explicit Region(const Rect& r) { SetRect(r); }
    Region(const Region& other) { other.CopyTo(*this); }
    Region& operator=(const Region& other) {
        other.CopyTo(*this);
        return *this;
    }
    Region(Region&& other) noexcept { TakeFrom(other); }
    Region& operator=(Region&& other) noexcept {
        TakeFrom(other);
        return *this;
    }
    ~Region() { Clear(); }

    // Frees every node; count 0, bounds all 0.
    void Clear() noexcept;
    // The region becomes the rectangle (empty for an empty one).
    void SetRect(const Rect& r);
    // Unites a rectangle; an empty one adds nothing.
    void AddRect(const Rect& r);
    void Offset(std::int32_t dx, std::int32_t dy) noexcept;
    // Intersection with a rectangle.
    void IntersectRect(const Rect& r);
    [[nodiscard]] RegionTest TestRect(const Rect& r) const noexcept;
    [[nodiscard]] bool ContainsPoint(Point p) const noexcept;
    void RecomputeBounds() noexcept;
    void CopyTo(Region& destination) const;
    // This region takes the other's content; the other becomes empty.
    void TakeFrom(Region& other) noexcept;

    [[nodiscard]] const Rect& bounds() const noexcept { return bounds_; }
    [[nodiscard]] bool IsEmpty() const noexcept { return first_ == nullptr && bounds_.IsEmpty(); }
    [[nodiscard]] std::uint32_t RectCount() const noexcept { return first_ ? count_ : (bounds_.IsEmpty() ? 0 : 1); }

    // Calls f(const Rect&) for every rectangle in band order (the bounds of a one-rectangle region).
    template <typename F>
    void ForEachRect(F&& f) const {
        if (first_ == nullptr) {
            if (!bounds_.IsEmpty()) f(bounds_);
            return;
        }
        for (const Node* n = first_; n != nullptr; n = n->next)
            f(n->r);
    }

    friend void RegionUnion(Region& result, const Region& a, const Region& b);
    friend void RegionSubtract(Region& result, const Region& a, const Region& b);
    friend void RegionIntersect(Region& result, const Region& a, const Region& b);

private:
    struct Node {
        Node* prev;
        Node* next;
        Rect r;
    };
    friend struct RegionBuilder;
    friend struct RegionOps;

    [[nodiscard]] bool IsSingle() const noexcept { return !bounds_.IsEmpty() && first_ == last_; }
    [[nodiscard]] bool IsPresent() const noexcept { return first_ != nullptr || !bounds_.IsEmpty(); }
    static Node* NewNode(const Rect& r);
    static void FreeNode(Node* n) noexcept;
    void FreeList() noexcept;
    void InsertBefore(Node* at, Node* n) noexcept; // at null: append
    void RemoveNode(Node* n) noexcept;
    static Node* BandEnd(Node* n) noexcept;
    Node* MergeSpan(Node* start, Node* end, std::int32_t x1, std::int32_t x2);
    Node* Coalesce(Node* previous, Node* current) noexcept;
    Node* CopyBand(Node* start, Node* end, Node* before, std::int32_t top, std::int32_t bottom);

    Node* first_ = nullptr;
    Node* last_ = nullptr;
    std::uint32_t count_ = 0;
    Rect bounds_{};
};

// The result may be a or b.
void RegionUnion(Region& result, const Region& a, const Region& b);
void RegionSubtract(Region& result, const Region& a, const Region& b);
void RegionIntersect(Region& result, const Region& a, const Region& b);

} // namespace MV::GP
