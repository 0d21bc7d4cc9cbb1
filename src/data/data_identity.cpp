/*
 * Reads a file in binary blocks and folds each block into a running FNV-1a hash while adding up
 * its length, so size and hash come from one pass.
 */
#include "data/data_identity.h"

#include <cstdio>
#include <memory>

namespace ashcomb {

std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t hash) {
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

DataIdentity identifyFile(const std::string& path) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (!file) return {};
    DataIdentity id{0, kFnvOffset};
    char buffer[16384];
    for (;;) {
        size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        id.hash = fnv1a64(std::string_view(buffer, got), id.hash);
        id.size += static_cast<long long>(got);
        if (got < sizeof buffer) break;
    }
    // A short read ends the loop on an error too; that gives the default identity, size -1, not a
    // partial hash.
    if (std::ferror(file.get())) return {};
    return id;
}

}  // namespace ashcomb
