/*
 * Makes uniform random floats from a 256-bit state. Seeding fills the four state words from one
 * number, next64 advances them, and NextUniform scales the top bits of its result. Skip and
 * NextUniform both step through next64, which counts, so seed and count together fix the place in
 * the sequence.
 */
#include "platform/RandomGenerator.h"

#include <chrono>

namespace tessarine::platform {
namespace {

// splitmix64 spreads one seed over the four words of the generator's state.
std::uint64_t splitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t rotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

constexpr int FloatMantissaBits = 24;
constexpr float TwoToMinus24 = 1.0f / 16777216.0f;

} // namespace

void RandomGenerator::Seed(std::uint64_t seed) {
    // Stored first, because splitMix64 advances its argument by reference and the loop below
    // changes seed.
    seed_ = seed;
    draws_ = 0;
    for (auto& word : state_) {
        word = splitMix64(seed);
    }
}

void RandomGenerator::ReseedFromClock() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    Seed(static_cast<std::uint64_t>(ticks));
}

// xoshiro256** by Blackman and Vigna.
void RandomGenerator::Skip(std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        next64();
    }
}

std::uint64_t RandomGenerator::next64() {
    ++draws_;
    const std::uint64_t result = rotateLeft(state_[1] * 5, 7) * 9;
    // Taken before state_[1] is overwritten; the steps below depend on this order.
    const std::uint64_t shifted = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= shifted;
    state_[3] = rotateLeft(state_[3], 45);
    return result;
}

float RandomGenerator::NextUniform() {
    // A 24-bit integer converts to float exactly, and so does its product with 2^-24.
    const auto top = static_cast<std::uint32_t>(next64() >> (64 - FloatMantissaBits));
    // For example, top = 8388608 gives exactly 0.5.
    return static_cast<float>(top) * TwoToMinus24;
}

RandomGenerator& ProgramRandom() {
    // Made on the first call with seed 0, so its sequence repeats from run to run until it is
    // reseeded.
    static RandomGenerator generator;
    return generator;
}

} // namespace tessarine::platform
