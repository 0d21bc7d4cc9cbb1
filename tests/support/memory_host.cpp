/*
 * Keeps a copy of the last grid and feeds scripted keys in order; a waiting read on an empty queue
 * throws ScriptEnded instead of blocking.
 */
#include "support/memory_host.h"

namespace ashcomb {

void MemoryHost::present(const Grid& grid, const CursorState& c) {
    shown = grid;
    cursor = c;
    ++presents;
}

std::string MemoryHost::nextKey(bool wait) {
    if (keys.empty()) {
        if (wait) throw ScriptEnded();
        return "";
    }
    std::string k = keys.front();
    keys.pop_front();
    return k;
}

void MemoryHost::type(const std::string& text) {
    for (char ch : text) keys.push_back(std::string(1, ch));
}

}  // namespace ashcomb
