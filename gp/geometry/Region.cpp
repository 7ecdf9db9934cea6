/*
 * Builds, combines and queries pixel regions kept as a linked list of banded rectangles. AddRect
 * edits the list in place, splitting the bands a rectangle crosses and merging its span into them.
 * The two-region operations settle simple cases from the bounds and otherwise sweep both lists
 * downwards together, appending bands to a separate region whose nodes the result then takes over.
 * Tests and merges stop early because bands are sorted and spans within a band have gaps between
 * them, so every change to the list must keep that order, and bounds_ must go on enclosing it.
 */
#include "gp/geometry/Region.h"

#include "gp/memory/RegularAllocator.h"

#include <algorithm>
#include <new>

namespace MV::GP {

// The node is constructed in place in a pool block. It holds only pointers and integers, so
// FreeNode can return the block without running a destructor.
Region::Node* Region::NewNode(const Rect& r) {
    static_assert(sizeof(Node) <= kRegionNodeSize, "a rectangle node must fit a Region pool block");
    return ::new (AllocateRegionNode()) Node{nullptr, nullptr, r};
}

void Region::FreeNode(Node* n) noexcept {
    FreeRegionNode(n);
}

// Leaves bounds_ as it was; the callers set it afterwards.
void Region::FreeList() noexcept {
    for (Node* n = first_; n != nullptr;) {
        // The link must be read before the node goes back to the pool.
        Node* next = n->next;
        FreeNode(n);
        n = next;
    }
    first_ = last_ = nullptr;
    count_ = 0;
}

void Region::Clear() noexcept {
    FreeList();
    bounds_ = Rect{};
}

void Region::SetRect(const Rect& r) {
    FreeList();
    // An empty rectangle of whatever shape is stored as all zeros, so {5, 5, 5, 9} becomes {0, 0,
    // 0, 0}.
    bounds_ = r.IsEmpty() ? Rect{} : r;
}

// The node's own links are set first, because the later assignments overwrite at->prev, or last_
// when appending, from which n->prev is taken. Where a neighbour is missing, the list's end
// pointer is updated instead.
void Region::InsertBefore(Node* at, Node* n) noexcept {
    n->next = at;
    n->prev = at != nullptr ? at->prev : last_;
    (n->prev != nullptr ? n->prev->next : first_) = n;
    (at != nullptr ? at->prev : last_) = n;
    ++count_;
}

// Frees the node as well as unlinking it, so a caller walking the list must fetch n->next
// beforehand. bounds_ is not adjusted.
void Region::RemoveNode(Node* n) noexcept {
    (n->prev != nullptr ? n->prev->next : first_) = n->next;
    (n->next != nullptr ? n->next->prev : last_) = n->prev;
    --count_;
    FreeNode(n);
}

// Returns the first node of the next band, or null after the last one. n must not be null.
Region::Node* Region::BandEnd(Node* n) noexcept {
    const std::int32_t top = n->r.top, bottom = n->r.bottom;
    do {
        n = n->next;
    } while (n != nullptr && n->r.top == top && n->r.bottom == bottom);
    return n;
}

// Merges [x1, x2) into the band [start, end); touching spans join. Returns the band's first node.
Region::Node* Region::MergeSpan(Node* start, Node* end, std::int32_t x1, std::int32_t x2) {
    const std::int32_t top = start->r.top, bottom = start->r.bottom;
    Node* n = start;
    // Only spans ending strictly left of x1 are skipped, so one that ends exactly at x1 is joined.
    // With spans [0, 10) and [20, 30), adding [10, 20) stops at the first, widens it to [0, 20)
    // and then absorbs the second, leaving [0, 30).
    while (n != end && n->r.right < x1)
        n = n->next;
    // The new span lies in a gap or behind the last span. The test against end comes first because
    // end may be null.
    if (n == end || x2 < n->r.left) {
        Node* fresh = NewNode(Rect{x1, top, x2, bottom});
        InsertBefore(n, fresh);
        return n == start ? fresh : start;
    }
    n->r.left = std::min(n->r.left, x1);
    n->r.right = std::max(n->r.right, x2);
    // The widened span may reach later ones, and each one absorbed can push the right edge
    // further, so the limit is read afresh on every pass.
    for (Node* m = n->next; m != end && m->r.left <= n->r.right;) {
        n->r.right = std::max(n->r.right, m->r.right);
        Node* next = m->next;
        RemoveNode(m);
        m = next;
    }
    return start;
}

// Joins band `current` into `previous` when they meet vertically and have the same spans. Returns the start of
// the band that remains.
Region::Node* Region::Coalesce(Node* previous, Node* current) noexcept {
    // previous must start the band directly before current in the list, because the walk below
    // runs from it until it meets current.
    if (previous == nullptr || current == nullptr || previous->r.bottom != current->r.top) return current;
    Node* currentEnd = BandEnd(current);
    Node* p = previous;
    Node* c = current;
    for (; p != current && c != currentEnd; p = p->next, c = c->next) {
        if (p->r.left != c->r.left || p->r.right != c->r.right) return current;
    }
    // Both bands must run out together; otherwise one has spans that the other lacks.
    if (p != current || c != currentEnd) return current;
    // The lower band survives and grows upwards, so a caller's pointer to current stays valid
    // while its pointer to previous does not.
    const std::int32_t top = previous->r.top;
    for (c = current; c != currentEnd; c = c->next)
        c->r.top = top;
    for (p = previous; p != current;) {
        Node* next = p->next;
        RemoveNode(p);
        p = next;
    }
    return current;
}

// Inserts before `before` a copy of the band [start, end) with the given vertical span; returns the copy's start.
Region::Node* Region::CopyBand(Node* start, Node* end, Node* before, std::int32_t top, std::int32_t bottom) {
    Node* copyStart = nullptr;
    // before may be start itself: the copies land ahead of it and the walk goes forwards, so it
    // does not meet them.
    for (Node* n = start; n != end; n = n->next) {
        Node* copy = NewNode(Rect{n->r.left, top, n->r.right, bottom});
        InsertBefore(before, copy);
        if (copyStart == nullptr) copyStart = copy;
    }
    return copyStart;
}

// Works down the bands with r as the part of the rectangle still to be placed. Adding columns [5,
// 20), rows [10, 20) to a single rectangle of columns [0, 10), rows [0, 30) leaves three bands:
// [0, 10) for rows 0 to 10, [0, 20) for rows 10 to 20 and [0, 10) for rows 20 to 30.
void Region::AddRect(const Rect& rect) {
    if (rect.IsEmpty()) return;
    if (!IsPresent()) {
        bounds_ = rect;
        return;
    }
    if (IsSingle()) {
        if (bounds_.Contains(rect)) return;
        if (rect.Contains(bounds_)) {
            SetRect(rect);
            return;
        }
    }
    // A region held as its bounds gets its node here, before bounds_ grows and the old rectangle
    // is lost.
    if (first_ == nullptr) InsertBefore(nullptr, NewNode(bounds_));
    bounds_.UnionWith(rect);

    Rect r = rect;
    Node* previous = nullptr; // start of the band above
    Node* band = first_;
    while (band != nullptr && !r.IsEmpty()) {
        Node* bandEnd = BandEnd(band);
        const std::int32_t bandTop = band->r.top, bandBottom = band->r.bottom;
        if (bandBottom <= r.top) {
            previous = band;
            band = bandEnd;
            continue;
        }
        // The rows of r above this band belong to no band yet, so they carry r's span alone.
        if (r.top < bandTop) {
            const std::int32_t partBottom = std::min(r.bottom, bandTop);
            const bool oneNode = bandEnd == band->next;
            // A band that is one node with exactly r's span can be stretched upwards instead of
            // gaining a new node, provided r reaches down to it.
            if (oneNode && band->r.left == r.left && band->r.right == r.right && partBottom == bandTop) {
                band->r.top = r.top;
                if (previous != nullptr && previous->next == band && previous->r.left == r.left &&
                    previous->r.right == r.right && previous->r.bottom == r.top) {
                    band->r.top = previous->r.top;
                    RemoveNode(previous);
                }
                // previous may just have been freed, so it must not be used again.
                previous = nullptr;
            } else {
                Node* part = NewNode(Rect{r.left, r.top, r.right, partBottom});
                InsertBefore(band, part);
                previous = part;
            }
            r.top = partBottom;
            if (r.IsEmpty()) break;
        }
        const std::int32_t workTop = band->r.top; // a band extended upwards starts above bandTop now
        // If a span already covers r's width, the band is left whole. One span has to do so alone,
        // because spans in a band never touch.
        bool spanned = false;
        for (Node* n = band; n != bandEnd; n = n->next) {
            if (n->r.left <= r.left && n->r.right >= r.right) spanned = true;
        }
        Node* work = band;
        if (!spanned) {
            // The rows above r keep the old spans in a copy. The merge below is bound to change
            // the work band, so it cannot match that copy and there is nothing to coalesce with.
            if (workTop < r.top) {
                CopyBand(band, bandEnd, band, workTop, r.top);
                for (Node* n = band; n != bandEnd; n = n->next)
                    n->r.top = r.top;
                previous = nullptr;
            }
            // The rows below r keep the old spans in the original nodes, and the copy placed
            // before them receives the merge. The work band then ends at band, not at bandEnd.
            if (bandBottom > r.bottom) {
                work = CopyBand(band, bandEnd, band, r.top, r.bottom);
                for (Node* n = band; n != bandEnd; n = n->next)
                    n->r.top = r.bottom;
            }
            Node* workEnd = work == band ? bandEnd : band;
            work = MergeSpan(work, workEnd, r.left, r.right);
            work = Coalesce(previous, work);
        }
        // bandEnd was found before any split, so continuing there skips every piece made from this
        // band.
        r.top = std::min(bandBottom, r.bottom);
        previous = work;
        band = bandEnd;
    }
    // What remains of r lies below the last band.
    if (!r.IsEmpty()) InsertBefore(nullptr, NewNode(r));
}

void Region::Offset(std::int32_t dx, std::int32_t dy) noexcept {
    if (!IsPresent()) return;
    bounds_.Offset(dx, dy);
    for (Node* n = first_; n != nullptr; n = n->next)
        n->r.Offset(dx, dy);
}

// Follows r down the bands, with y as the row reached so far, and stops once both a covered and an
// uncovered part are known. An empty r or an empty region gives Outside, since Intersects needs
// area on both sides.
RegionTest Region::TestRect(const Rect& r) const noexcept {
    if (!r.Intersects(bounds_)) return RegionTest::Outside;
    if (IsSingle()) return bounds_.Contains(r) ? RegionTest::Inside : RegionTest::Partly;
    std::int32_t y = r.top;
    bool partOut = false, partIn = false;
    for (const Node* n = first_; n != nullptr; n = n->next) {
        if (n->r.bottom <= y) continue;
        // The rows from y to this band are uncovered.
        if (n->r.top > y) {
            partOut = true;
            if (partIn || n->r.top >= r.bottom) break;
            y = n->r.top;
        }
        // A span wholly left of r decides nothing. If no other span in the band reaches r, y stays
        // where it is, and the next band or the final check of y reveals the gap.
        if (n->r.right <= r.left) continue;
        if (n->r.left > r.left) {
            partOut = true;
            if (partIn) break;
        }
        if (n->r.left < r.right) {
            partIn = true;
            if (partOut) break;
        }
        // The span ends inside r, and since spans in a band never touch, uncovered pixels follow
        // it.
        if (n->r.right < r.right) {
            partOut = true;
            break;
        }
        y = n->r.bottom;
        if (y >= r.bottom) break;
        // The rest of this band lies right of r: skip to the next band.
        while (n->next != nullptr && n->next->r.top == n->r.top)
            n = n->next;
    }
    if (!partIn) return RegionTest::Outside;
    // With y short of r.bottom, the bands ran out before r did.
    return (partOut || y < r.bottom) ? RegionTest::Partly : RegionTest::Inside;
}

bool Region::ContainsPoint(Point p) const noexcept {
    if (!bounds_.ContainsPoint(p)) return false;
    if (first_ == nullptr) return true;
    for (const Node* n = first_; n != nullptr; n = n->next) {
        if (n->r.ContainsPoint(p)) return true;
        // Tops never decrease along the list, so no later node can reach up to the point.
        if (n->r.top > p.y) break;
    }
    return false;
}

void Region::RecomputeBounds() noexcept {
    // Without a list the bounds are themselves the content, so they cannot be derived and are
    // kept.
    if (first_ == nullptr) {
        if (bounds_.IsEmpty()) bounds_ = Rect{};
        return;
    }
    Rect b{};
    for (const Node* n = first_; n != nullptr; n = n->next)
        b.UnionWith(n->r);
    bounds_ = b;
}

void Region::CopyTo(Region& d) const {
    if (&d == this) return;
    if (first_ == nullptr || IsSingle()) {
        d.SetRect(bounds_);
        return;
    }
    // Nodes d already has are overwritten in order, so only the difference in number is allocated
    // or freed.
    Node* target = d.first_;
    for (const Node* n = first_; n != nullptr; n = n->next) {
        if (target != nullptr) {
            target->r = n->r;
            target = target->next;
        } else {
            d.InsertBefore(nullptr, NewNode(n->r));
        }
    }
    while (target != nullptr) {
        Node* next = target->next;
        d.RemoveNode(target);
        target = next;
    }
    d.bounds_ = bounds_;
}

void Region::TakeFrom(Region& other) noexcept {
    if (&other == this) return;
    FreeList();
    if (other.first_ == nullptr || other.IsSingle()) {
        bounds_ = other.bounds_.IsEmpty() ? Rect{} : other.bounds_;
        other.Clear();
        return;
    }
    first_ = other.first_;
    last_ = other.last_;
    count_ = other.count_;
    bounds_ = other.bounds_;
    // The other region must let go of the list, or both destructors would free the same nodes.
    other.first_ = other.last_ = nullptr;
    other.count_ = 0;
    other.bounds_ = Rect{};
}

void Region::IntersectRect(const Rect& r) {
    Region clip(r);
    RegionIntersect(*this, *this, clip);
}

// Appends bands to a region being built and coalesces each new band with the one above.
struct RegionBuilder {
    Region& out;
    Region::Node* previousBand = nullptr;
    Region::Node* currentBand = nullptr;

    // Rectangles of one band must arrive from left to right, with equal top and bottom and without
    // touching, because they are appended as they come.
    void Add(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
        Region::Node* n = Region::NewNode(Rect{left, top, right, bottom});
        out.InsertBefore(nullptr, n);
        if (currentBand == nullptr) currentBand = n;
    }
    // A band to which nothing was added leaves previousBand in place. Coalesce compares the edges,
    // so bands with empty rows between them stay apart.
    void EndBand() {
        if (currentBand == nullptr) return;
        out.Coalesce(previousBand, currentBand); // the band that remains starts at currentBand
        previousBand = currentBand;
        currentBand = nullptr;
    }
};

struct RegionOps {
    using Node = Region::Node;
    enum class Kind { Union, Subtract, Intersect };

    static Node* BandEnd(Node* n) { return Region::BandEnd(n); }

    // Combines the spans of one band from each side over rows that both bands cover.
    static void Overlap(Kind kind, RegionBuilder& b, Node* a1, Node* a1End, Node* b1, Node* b1End, std::int32_t top,
                        std::int32_t bottom) {
        switch (kind) {
        case Kind::Intersect:
            while (a1 != a1End && b1 != b1End) {
                const std::int32_t l = std::max(a1->r.left, b1->r.left), r = std::min(a1->r.right, b1->r.right);
                if (l < r) b.Add(l, top, r, bottom);
                // The span that ends first can meet nothing further on the other side, so that
                // side advances. For [0, 50) against [10, 20) and [40, 60) this gives [10, 20) and
                // then [40, 50).
                if (a1->r.right < b1->r.right) {
                    a1 = a1->next;
                } else if (b1->r.right < a1->r.right) {
                    b1 = b1->next;
                } else {
                    a1 = a1->next;
                    b1 = b1->next;
                }
            }
            break;
        case Kind::Union: {
            bool open = false;
            std::int32_t spanL = 0, spanR = 0;
            // Receives spans by ascending left edge and holds one open until the next starts
            // beyond its right edge. Touching spans join, which keeps the gaps a band must have.
            auto take = [&](const Rect& r) {
                if (open && r.left <= spanR) {
                    spanR = std::max(spanR, r.right);
                    return;
                }
                if (open) b.Add(spanL, top, spanR, bottom);
                open = true;
                spanL = r.left;
                spanR = r.right;
            };
            while (a1 != a1End || b1 != b1End) {
                if (b1 == b1End || (a1 != a1End && a1->r.left < b1->r.left)) {
                    take(a1->r);
                    a1 = a1->next;
                } else {
                    take(b1->r);
                    b1 = b1->next;
                }
            }
            if (open) b.Add(spanL, top, spanR, bottom);
            break;
        }
        case Kind::Subtract:
            for (; a1 != a1End; a1 = a1->next) {
                // x is where the remainder of the span begins. For [0, 100) minus [20, 30) and
                // [50, 120), the loop adds [0, 20) and [30, 50), then x becomes 120 and nothing is
                // left.
                std::int32_t x = a1->r.left;
                // The scan restarts at b1 for each span, as one subtracted span may cut several.
                for (Node* s = b1; s != b1End && x < a1->r.right; s = s->next) {
                    if (s->r.right <= x) continue;
                    if (s->r.left >= a1->r.right) break;
                    if (s->r.left > x) b.Add(x, top, s->r.left, bottom);
                    x = std::max(x, s->r.right);
                }
                if (x < a1->r.right) b.Add(x, top, a1->r.right, bottom);
            }
            break;
        }
    }

    static void CopyBand(RegionBuilder& b, Node* n, Node* end, std::int32_t top, std::int32_t bottom) {
        for (; n != end; n = n->next)
            b.Add(n->r.left, top, n->r.right, bottom);
        b.EndBand();
    }

    // Each pass first handles rows where just one region has a band, then the rows both share;
    // ybot is the bottom of the rows already done. Both regions must be present, as empty bounds
    // would otherwise take part as a band. Building apart from the inputs lets result be one of
    // them.
    static void Run(Kind kind, Region& result, const Region& ra, const Region& rb) {
        // A region held as its bounds takes part as one band of that rectangle.
        Node aSingle{nullptr, nullptr, ra.bounds_};
        Node bSingle{nullptr, nullptr, rb.bounds_};
        Node* a = ra.first_ != nullptr ? ra.first_ : &aSingle;
        Node* bn = rb.first_ != nullptr ? rb.first_ : &bSingle;
        const bool keepA = kind != Kind::Intersect;
        const bool keepB = kind == Kind::Union;

        Region built;
        RegionBuilder b{built};
        std::int32_t ybot = std::min(a->r.top, bn->r.top);
        while (a != nullptr && bn != nullptr) {
            Node* aEnd = BandEnd(a);
            Node* bEnd = BandEnd(bn);
            std::int32_t ytop;
            if (a->r.top < bn->r.top) {
                // The maximum leaves out rows of a tall band that were done earlier. With a
                // covering rows 0 to 100 and b having bands 0 to 10 and 20 to 30, the second pass
                // copies rows 10 to 20 of a.
                const std::int32_t top = std::max(a->r.top, ybot), bottom = std::min(a->r.bottom, bn->r.top);
                if (top < bottom && keepA) CopyBand(b, a, aEnd, top, bottom);
                ytop = bn->r.top;
            } else if (bn->r.top < a->r.top) {
                const std::int32_t top = std::max(bn->r.top, ybot), bottom = std::min(bn->r.bottom, a->r.top);
                if (top < bottom && keepB) CopyBand(b, bn, bEnd, top, bottom);
                ytop = a->r.top;
            } else {
                ytop = a->r.top;
            }
            ybot = std::min(a->r.bottom, bn->r.bottom);
            if (ybot > ytop) {
                Overlap(kind, b, a, aEnd, bn, bEnd, ytop, ybot);
                b.EndBand();
            }
            // A band is left once its last row is done; a taller one stays for the next pass, and
            // equal bottoms move both on.
            if (a->r.bottom == ybot) a = aEnd;
            if (bn->r.bottom == ybot) bn = bEnd;
        }
        for (; a != nullptr && keepA;) {
            Node* aEnd = BandEnd(a);
            // The first band left over may be partly done already, hence the maximum with ybot.
            CopyBand(b, a, aEnd, std::max(a->r.top, ybot), a->r.bottom);
            a = aEnd;
        }
        for (; bn != nullptr && keepB;) {
            Node* bEnd = BandEnd(bn);
            CopyBand(b, bn, bEnd, std::max(bn->r.top, ybot), bn->r.bottom);
            bn = bEnd;
        }
        built.RecomputeBounds();
        if (built.count_ == 1) built.SetRect(built.first_->r); // one rectangle: held as its bounds
        result.TakeFrom(built);
    }
};

void RegionUnion(Region& result, const Region& a, const Region& b) {
    if (&a == &b || !a.IsPresent()) return b.CopyTo(result);
    if (!b.IsPresent()) return a.CopyTo(result);
    // Containment settles the union only when the containing region is a single rectangle, since
    // the bounds of others may include holes.
    if (a.IsSingle() && a.bounds_.Contains(b.bounds_)) return a.CopyTo(result);
    if (b.IsSingle() && b.bounds_.Contains(a.bounds_)) return b.CopyTo(result);
    RegionOps::Run(RegionOps::Kind::Union, result, a, b);
}

void RegionSubtract(Region& result, const Region& a, const Region& b) {
    if (!a.IsPresent() || !b.IsPresent() || !a.bounds_.Intersects(b.bounds_)) return a.CopyTo(result);
    RegionOps::Run(RegionOps::Kind::Subtract, result, a, b);
}

void RegionIntersect(Region& result, const Region& a, const Region& b) {
    if (!a.IsPresent() || !b.IsPresent() || !a.bounds_.Intersects(b.bounds_)) return result.Clear();
    if (&a == &b) return a.CopyTo(result);
    // The bounds are known to overlap here, so their intersection is not empty.
    if (a.IsSingle() && b.IsSingle()) return result.SetRect(a.bounds_.Intersection(b.bounds_));
    if (a.IsSingle() && a.bounds_.Contains(b.bounds_)) return b.CopyTo(result);
    if (b.IsSingle() && b.bounds_.Contains(a.bounds_)) return a.CopyTo(result);
    RegionOps::Run(RegionOps::Kind::Intersect, result, a, b);
}

} // namespace MV::GP
