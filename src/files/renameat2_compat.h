// renameat2 and RENAME_NOREPLACE where the C library lacks them (the web
// build's): there they fail with ENOSYS and the durable replace takes its
// other way. The page's files live in memory and its runs end only by the
// user's choice, so this only has to fail cleanly. Elsewhere glibc's own
// declarations in <stdio.h> are used.
#pragma once

#include <errno.h>
#include <stdio.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
static inline int renameat2(int, const char*, int, const char*, unsigned int) {
    errno = ENOSYS;
    return -1;
}
#endif
