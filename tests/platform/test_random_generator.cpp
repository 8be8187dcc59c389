/*
 * Checks that uniform draws stay in [0, 1), come near both ends, and repeat for the same seed but
 * not after a reseed from the clock.
 */
#include <gtest/gtest.h>

#include "platform/RandomGenerator.h"

using tessarine::platform::RandomGenerator;

TEST(RandomGenerator, ValuesStayInTheHalfOpenUnitInterval) {
    RandomGenerator random(12345);
    float smallest = 1.0f;
    float largest = 0.0f;
    for (int i = 0; i < 1'000'000; ++i) {
        const float u = random.NextUniform();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        smallest = std::min(smallest, u);
        largest = std::max(largest, u);
    }
    // A million draws from 2^24 steps come close to both ends.
    EXPECT_LT(smallest, 1e-5f);
    // 1,000,000 * 0.00001 = 10 draws are to be expected this close to each end.
    EXPECT_GT(largest, 1.0f - 1e-5f);
}

TEST(RandomGenerator, SameSeedSameSequenceAndClockReseedsDiffer) {
    RandomGenerator first(7);
    RandomGenerator second(7);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(first.NextUniform(), second.NextUniform());
    }
    first.ReseedFromClock();
    second.Seed(7);
    int differences = 0;
    for (int i = 0; i < 100; ++i) {
        differences += first.NextUniform() != second.NextUniform() ? 1 : 0;
    }
    // A few equal draws by chance are allowed.
    EXPECT_GT(differences, 90);
}
