// Key presses at random for whole runs of the program: ordinary, extended,
// Esc, Enter and the answers of the prompts; and keys that leave every
// screen, to steer a run to its end: Esc ends the run where it may, "n"
// answers a question, "0" leaves the skill list, "1" picks a career, "x"
// continues, Enter accepts (a typed name and file name end in it, so the
// sheet is saved). They come in no fixed cycle, which could always meet a
// question with its Esc.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace ashcomb::test {

inline int pick(std::mt19937_64& random, int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); }

inline std::string extendedPress(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

inline std::string randomKey(std::mt19937_64& random) {
    static const int scans[] = {72, 80, 75, 77, 71, 79, 73, 81, 82, 83, 59, 60, 68, 133, 134};
    static const std::string letters = "MCSEGLVHORmcsegl";
    const int roll = pick(random, 1000);
    if (roll < 350) return extendedPress(scans[pick(random, 4)]);   // the arrows
    if (roll < 390) return extendedPress(scans[pick(random, 15)]);  // other named keys
    if (roll < 400) return extendedPress(pick(random, 256));        // any scan code
    if (roll < 430) return "\r";
    if (roll < 432) return "\x1b";
    if (roll < 552) return std::string(1, "yYnN"[pick(random, 4)]);
    if (roll < 692) return std::string(1, static_cast<char>('0' + pick(random, 10)));
    if (roll < 842) return std::string(1, letters[static_cast<size_t>(pick(random, static_cast<int>(letters.size())))]);
    if (roll < 862) return "\b";
    if (roll < 872) return std::string(1, static_cast<char>(1 + pick(random, 31)));  // control codes
    // Any other printable character but the folder separator, so that a
    // typed file name stays in the run's folder.
    char c;
    do c = static_cast<char>(32 + pick(random, 95)); while (c == '/');
    return std::string(1, c);
}

inline std::string leavingKey(std::mt19937_64& random) {
    static const char* const leaving[] = {"\x1b", "n", "0", "1", "x", "\r"};
    return leaving[pick(random, 6)];
}

}  // namespace ashcomb::test
