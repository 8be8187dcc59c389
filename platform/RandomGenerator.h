#pragma once

#include <cstdint>

namespace tessarine::platform {

// Anything that hands out single-precision values uniformly in [0, 1). The mappings and
// the colour draws take one of these, so that tests can feed them chosen values.
class UniformSource {
public:
    virtual ~UniformSource() = default;
    // The next value: at least 0, always strictly below 1.
    virtual float NextUniform() = 0;
};

// The program's random generator. Values are built from the top 24 bits of a 64-bit
// generator, so every value is a multiple of 2^-24 in [0, 1 - 2^-24] and 1.0 can never
// come out (a float distribution of the standard library may round up to 1.0).
class RandomGenerator final : public UniformSource {
public:
    explicit RandomGenerator(std::uint64_t seed = 0) { Seed(seed); }

    float NextUniform() override;
    void Seed(std::uint64_t seed);
    // Reseeds from the clock, so every start of the program draws another sequence.
    void ReseedFromClock();
    // Where the generator stands: the seed it was last given and how many values it has
    // handed out since. A generator seeded with SeedGiven() that skips DrawsSinceSeed()
    // values draws on exactly as this one will.
    [[nodiscard]] std::uint64_t SeedGiven() const { return seed_; }
    [[nodiscard]] std::uint64_t DrawsSinceSeed() const { return draws_; }
    // Hands out `count` values unseen.
    void Skip(std::uint64_t count);

private:
    std::uint64_t next64();
    std::uint64_t state_[4]{};
    std::uint64_t seed_ = 0;
    std::uint64_t draws_ = 0;
};

// The one generator that the whole program draws from.
RandomGenerator& ProgramRandom();

} // namespace tessarine::platform
