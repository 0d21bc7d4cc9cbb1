// Included first in every file of the web build: what Emscripten's C library
// lacks of the Linux calls the program's core uses. The page's files live in
// memory and its runs end only by the user's choice, so these only have to
// fail cleanly.
#pragma once

#include <errno.h>
#include <stdio.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
// Not available: callers fall back to their other way.
static inline int renameat2(int, const char*, int, const char*, unsigned int) {
    errno = ENOSYS;
    return -1;
}
#endif
