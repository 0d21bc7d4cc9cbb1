#include <ctime>

#include "app/program.h"
#include "console/terminal_host.h"

int main() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    auto host = ashcomb::makeTerminalHost();
    ashcomb::Console console(*host);
    return ashcomb::runProgram(console, seconds);
}
