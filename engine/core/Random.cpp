/*
 * Produces repeatable random draws from four 64-bit state words. Seed fills them through SplitMix,
 * Next advances them, and the range and unit draws are built on Next. Changing how many times a
 * draw calls Next shifts everything drawn after it for the same seed.
 */
#include "engine/core/Random.h"

#include "engine/core/Runtime.h"

namespace Engine {

namespace {
// Advances x in place, so repeated calls give Seed different words. The generator would stay at
// zero forever from an all-zero state, and this avoids one even for seed 0.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
// k must be from 1 to 63, as shifting by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(std::uint64_t seed) {
    for (auto& s : state_) s = SplitMix(seed);
}

// xoshiro256**
std::uint64_t Random::Next() {
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

// Keeps the top 53 bits, as many as a double holds exactly, so the largest result is just below 1.
double Random::Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

float Random::Range(float min, float max) {
    // 24 bits so that max itself can come out, as the engine's float range includes it.
    const double u = static_cast<double>(Next() >> 40) / static_cast<double>((1u << 24) - 1);
    return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened to 64 bits first, because the distance between two ints can exceed an int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Rejection keeps the draw unbiased.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    do {
        r = Next();
    } while (r >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

Random& Random::Shared() { return *Runtime::Current().random; }

}  // namespace Engine
