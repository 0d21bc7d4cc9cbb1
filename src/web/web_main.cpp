// The program in the browser: the same runs as on the terminal, one after
// another. Each run works in /ashcomb, which holds the data files; after a
// run the page keeps the last screen until the user asks for a new
// character, and loading data files starts a new run at once.
#include <sys/stat.h>
#include <unistd.h>

#include "app/program.h"
#include "console/console.h"
#include "web/web_host.h"

int main() {
    ashcomb::WebHost host;
    mkdir("/ashcomb", 0777);
    if (chdir("/ashcomb") != 0) return 1;
    for (;;) {
        long seconds = host.startRun();
        int status = 0;
        try {
            ashcomb::Console console(host);
            status = ashcomb::runProgram(console, seconds);
        } catch (const ashcomb::RunRestarted&) {
            continue;
        }
        host.endRun(status);
    }
}
