#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/RandomGenerator.h"

namespace tessarine::testing {

// Hands out chosen values in turn; after the list, the last value again and again.
class ScriptedSource final : public platform::UniformSource {
public:
    explicit ScriptedSource(std::vector<float> values) : values_(std::move(values)) {}
    float NextUniform() override {
        const std::size_t index = draws < values_.size() ? draws : values_.size() - 1;
        ++draws;
        return values_[index];
    }
    std::size_t draws = 0;

private:
    std::vector<float> values_;
};

} // namespace tessarine::testing
