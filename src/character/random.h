// A pseudo-random generator fully determined by its seed (SplitMix64).
#pragma once

#include <cstdint>

namespace ashcomb {

class Random {
public:
    // A generator seeded with `seed`; a state() given back goes on from there.
    explicit Random(std::uint64_t seed = 0) : state_(seed) {}
    std::uint64_t state() const { return state_; }
    // A value evenly spread over [0, 1).
    double next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t state_;
};

}  // namespace ashcomb
