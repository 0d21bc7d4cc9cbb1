// Placeholder until the ncursesw host lands: reads raw bytes from stdin.
#include "console/terminal_host.h"

#include <cstdio>
#include <unistd.h>

namespace ashcomb {

namespace {
class PlainHost : public Host {
public:
    void present(const Grid&, const CursorState&) override {}
    std::string nextKey(bool wait) override {
        if (!wait) return "";
        char c;
        if (read(0, &c, 1) != 1) return std::string(1, '\x1b');
        return std::string(1, c);
    }
    void playTone(double, double) override {}
};
}  // namespace

std::unique_ptr<Host> makeTerminalHost() { return std::make_unique<PlainHost>(); }

}  // namespace ashcomb
