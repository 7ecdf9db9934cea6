/*
 * Checks that heap objects derived from Aligner start on 16-byte boundaries.
 */
#include "gp/memory/Aligner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {
struct Holder : MV::GP::SIMD::Aligner {
    alignas(16) float lanes[4];
    char tail;
};
} // namespace

TEST(Aligner, ObjectsAreSixteenByteAligned) {
    // Repeated, since a single address could be aligned by chance.
    for (int i = 0; i < 64; ++i) {
        auto h = std::make_unique<Holder>();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(h.get()) % 16, 0u);
    }
}
