/*
 * Packs 32 bits to a word in a body that copies share; changes reach the words through Writable(),
 * which first makes a shared body private. Bits past the end of the last word are kept clear, and
 * Count, Complement and the comparison rely on that because they work on whole words.
 */
#include "presets/store/ItemBitSet.h"

#include "presets/store/StoreTables.h"

#include <algorithm>
#include <bit>

namespace MV::DB {

// For 40 bits the shift is (32 - 8) % 32 = 24 and the mask 0xFF. A multiple of 32 gives shift 0
// and the full mask; without the outer % 32 it would shift by 32, which is undefined.
std::uint32_t ItemBitSet::MaskFor(std::int32_t bits) {
    return 0xFFFFFFFFu >> ((32 - bits % 32) % 32);
}

ItemBitSet::ItemBitSet(std::int32_t bitCount) {
    Resize(bitCount);
}

ItemBitSet ItemBitSet::AllLiveItems(const StoreTables& tables) {
    const auto count = static_cast<std::int32_t>(tables.items.size());
    ItemBitSet all(count);
    Body& body = all.Writable();
    std::fill(body.words.begin(), body.words.end(), 0xFFFFFFFFu);
    if (!body.words.empty()) body.words.back() &= body.lastWordMask;
    for (const std::int32_t dead : tables.deadItems)
        all.Clear(dead);
    return all;
}

// Use the returned reference before the set is copied again, since a later write through it would
// change the copy too.
ItemBitSet::Body& ItemBitSet::Writable() {
    if (!body_)
        body_ = std::make_shared<Body>();
    else if (body_.use_count() > 1)
        body_ = std::make_shared<Body>(*body_);
    return *body_;
}

void ItemBitSet::Resize(std::int32_t bitCount) {
    bitCount = std::max(bitCount, 0);
    Body& body = Writable();
    if (bitCount < body.bits && !body.words.empty()) {
        // Bits past the new end are cleared so that growing again finds them clear.
        body.words.resize(static_cast<std::size_t>((bitCount + 31) / 32));
        if (!body.words.empty()) body.words.back() &= MaskFor(bitCount);
    } else {
        body.words.resize(static_cast<std::size_t>((bitCount + 31) / 32), 0);
    }
    body.bits = bitCount;
    body.lastWordMask = MaskFor(bitCount);
}

void ItemBitSet::Set(std::int32_t bit) {
    if (bit < 0 || bit >= Size()) return;
    Writable().words[static_cast<std::size_t>(bit / 32)] |= 1u << (bit % 32);
}

void ItemBitSet::Clear(std::int32_t bit) {
    // Testing first spares a shared body the copy when the bit is already clear.
    if (bit < 0 || bit >= Size() || !Test(bit)) return;
    Writable().words[static_cast<std::size_t>(bit / 32)] &= ~(1u << (bit % 32));
}

bool ItemBitSet::Test(std::int32_t bit) const {
    if (bit < 0 || bit >= Size()) return false;
    return (body_->words[static_cast<std::size_t>(bit / 32)] >> (bit % 32)) & 1u;
}

std::int32_t ItemBitSet::Count() const {
    if (!body_) return 0;
    std::int32_t count = 0;
    for (const std::uint32_t word : body_->words)
        count += std::popcount(word);
    return count;
}

void ItemBitSet::Intersect(const ItemBitSet& other) {
    if (!body_) return;
    Body& body = Writable();
    const std::size_t shared = other.body_ ? other.body_->words.size() : 0;
    for (std::size_t w = 0; w < body.words.size(); ++w)
        body.words[w] &= w < shared ? other.body_->words[w] : 0u;
}

void ItemBitSet::Unite(const ItemBitSet& other) {
    if (!body_ || !other.body_) return;
    Body& body = Writable();
    const std::size_t shared = std::min(body.words.size(), other.body_->words.size());
    for (std::size_t w = 0; w < shared; ++w)
        body.words[w] |= other.body_->words[w];
    // A longer other set may have bits in this word beyond this set's end.
    if (!body.words.empty()) body.words.back() &= body.lastWordMask;
}

ItemBitSet ItemBitSet::Complement() const {
    ItemBitSet result(Size());
    if (!body_) return result;
    Body& body = result.Writable();
    for (std::size_t w = 0; w < body.words.size(); ++w)
        body.words[w] = ~body_->words[w];
    // Inverting also sets the bits past the end, which Count would take for items.
    if (!body.words.empty()) body.words.back() &= body.lastWordMask;
    return result;
}

ItemBitSet ItemBitSet::Intersection(const ItemBitSet& a, const ItemBitSet& b) {
    ItemBitSet result = a;
    result.Intersect(b);
    return result;
}

bool operator==(const ItemBitSet& a, const ItemBitSet& b) {
    // Sizes go first because 33 and 40 bits both take two words, which may be equal.
    if (a.Size() != b.Size()) return false;
    return a.Size() == 0 || a.body_->words == b.body_->words;
}

} // namespace MV::DB
