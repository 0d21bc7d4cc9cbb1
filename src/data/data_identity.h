// What a data file is, for telling later whether it is still the same file:
// its size and a hash of its bytes (64-bit FNV-1a).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ashcomb {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;

// The 64-bit FNV-1a hash of the bytes, going on from `hash`.
std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t hash = kFnvOffset);

struct DataIdentity {
    long long size = -1;  // -1: the file could not be read
    std::uint64_t hash = 0;
    bool operator==(const DataIdentity&) const = default;
};

// The identity of the file as it is now.
DataIdentity identifyFile(const std::string& path);

}  // namespace ashcomb
