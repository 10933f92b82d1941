// The one seedable random source. Its draws are defined here, not by the standard library's
// distributions, so a seed gives the same game on every platform.
#pragma once

#include <cstdint>

namespace Engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }

    void Seed(std::uint64_t seed);
    std::uint64_t Next();

    // A float uniformly from min to max, both included.
    float Range(float min, float max);
    // An integer from min (included) to max (excluded); min when the range is empty.
    int Range(int min, int maxExclusive);
    // An integer from min to max, both included.
    int RangeInclusive(int min, int max) { return Range(min, max + 1); }
    // A double in [0, 1).
    double Unit();

    // The shared random source of the current runtime.
    static Random& Shared();

private:
    std::uint64_t state_[4] = {};
};

}  // namespace Engine
