/*
 * Checks that the square root is limited to 0 through 1, with NaN giving 0.
 */
#include "gp/math/SqrtClamped.h"

#include <gtest/gtest.h>

#include <limits>

using namespace MV::GP;

TEST(SqrtClamped, RootWithinZeroAndOne) {
    const struct {
        float in, out;
    } cases[] = {{0.25f, 0.5f},
                 {0.0f, 0.0f},
                 {1.0f, 1.0f},
                 {4.0f, 1.0f},
                 {-1.0f, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}};
    // Exact comparison works because these expected values are exact floats.
    for (const auto& c : cases)
        EXPECT_EQ(SqrtClamped(c.in), c.out) << c.in;
}
