// libFuzzer target: the escape decoder on any characters after an Esc or a
// C1 introducer (control strings with SOS among them, cut off by CAN or
// SUB as by their terminators). Its decision lies within the input once the delay has
// passed, never depends on the characters that follow it, and is the same
// on the input the reader holds compacted; a crash, a sanitizer report or
// a broken rule is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "terminal/escape_sequence.h"

using namespace ashcomb;

namespace {

// Bytes below 160 stand for themselves (ASCII and the C1 controls); the
// others for characters of other scripts.
std::u32string characters(const std::uint8_t* data, std::size_t size) {
    static constexpr char32_t kStarts[] = {0x1B, 0x1B, 0x1B, 0x9B, 0x9D, 0x90, 0x9F, 0x9E, 0x98};
    std::u32string in(1, kStarts[size > 0 ? data[0] % 9 : 0]);
    for (std::size_t i = 1; i < size; ++i) in += data[i] < 160 ? data[i] : 0x3000 + data[i];
    return in;
}

void require(bool holds) {
    if (!holds) std::abort();
}

bool same(const EscapeDecoding& a, const EscapeDecoding& b) { return a.length == b.length && a.press == b.press; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u32string in = characters(data, size);
    const std::u32string_view whole(in);
    // Fed one character at a time, as the key reader holds it.
    std::u32string held;
    std::size_t dropped = 0;
    bool decided = false;
    EscapeDecoding decision;
    for (std::size_t cut = 1; cut <= in.size(); ++cut) {
        held += in[cut - 1];
        const EscapeDecoding early = decodeEscape(whole.substr(0, cut), false);
        const EscapeDecoding ended = decodeEscape(whole.substr(0, cut), true);
        require(ended.length >= 1 && ended.length <= cut);
        if (decided) {
            require(same(early, decision) && same(ended, decision));
            continue;
        }
        const EscapeDecoding heldEarly = decodeEscape(held, false), heldEnded = decodeEscape(held, true);
        require(heldEarly.press == early.press && heldEnded.press == ended.press);
        require(early.length == (heldEarly.length == 0 ? 0 : heldEarly.length + dropped));
        require(ended.length == heldEnded.length + dropped);
        if (early.length != 0) {
            require(same(early, ended));
            decided = true;
            decision = early;
            continue;
        }
        dropped += compactEscape(held);
        require(held.size() <= kLongestHeldEscape);
    }
    return 0;
}
