#pragma once
// One bit per Items row (bit i is item i): the carrier of query results. Shared by reference count between copies
// and copied on the first change, so results pass through caches and terms without copying words.

#include <cstdint>
#include <memory>
#include <vector>

namespace MV::DB {

class StoreTables;

class ItemBitSet {
public:
    ItemBitSet() = default;
    explicit ItemBitSet(std::int32_t bitCount);
    // Every Items row that is not listed as dead.
    [[nodiscard]] static ItemBitSet AllLiveItems(const StoreTables& tables);

    [[nodiscard]] std::int32_t Size() const { return body_ ? body_->bits : 0; }
    // Keeps the bits that remain; new bits are clear.
    void Resize(std::int32_t bitCount);

    void Set(std::int32_t bit);
    void Clear(std::int32_t bit);
    [[nodiscard]] bool Test(std::int32_t bit) const;
    [[nodiscard]] std::int32_t Count() const;
    [[nodiscard]] bool None() const { return Count() == 0; }

    // Word by word over this set's words; words the other set lacks count as clear.
    void Intersect(const ItemBitSet& other);
    void Unite(const ItemBitSet& other);
    [[nodiscard]] ItemBitSet Complement() const;
    [[nodiscard]] static ItemBitSet Intersection(const ItemBitSet& a, const ItemBitSet& b);

    // Calls f(item) for every set bit in ascending order.
    template <typename F>
    void ForEach(F&& f) const {
        if (!body_) return;
        for (std::size_t w = 0; w < body_->words.size(); ++w)
            for (std::uint32_t word = body_->words[w]; word != 0; word &= word - 1)
                f(static_cast<std::int32_t>(w * 32 + static_cast<std::size_t>(__builtin_ctz(word))));
    }

    friend bool operator==(const ItemBitSet& a, const ItemBitSet& b);

private:
    struct Body {
        std::vector<std::uint32_t> words;
        std::int32_t bits = 0;
        std::uint32_t lastWordMask = 0xFFFFFFFFu;
    };
    Body& Writable();
    static std::uint32_t MaskFor(std::int32_t bits);

    std::shared_ptr<Body> body_;
};

} // namespace MV::DB
