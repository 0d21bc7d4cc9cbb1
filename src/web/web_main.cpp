// The program in the browser: the same runs as on the terminal, one after
// another. Each run works in /ashcomb, which holds the data files, and
// keeps its character in progress in the browser's storage; after a run the
// page keeps the last screen until the user asks for a new character, and
// loading data files starts a new run at once.
#include <sys/stat.h>
#include <unistd.h>

#include "app/program.h"
#include "console/console.h"
#include "web/web_host.h"
#include "web/web_kept_store.h"

int main() {
    ashcomb::WebHost host;
    ashcomb::WebKeptStore store;
    const ashcomb::KeepingOptions keeping{&store, false, ""};  // the page lists no kept characters
    mkdir("/ashcomb", 0777);
    if (chdir("/ashcomb") != 0) return 1;
    for (;;) {
        long seconds = host.startRun();
        int status = 0;
        try {
            ashcomb::Console console(host);
            status = ashcomb::runProgram(console, seconds, nullptr, keeping);
        } catch (const ashcomb::RunRestarted&) {
            continue;  // the page's way out of a run (console/host.h): the next run, on the files loaded
        }
        host.endRun(status);
    }
}
