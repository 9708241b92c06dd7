/* Put before the C library (LD_PRELOAD) in a program under test, it holds
 * the program right after the first open() that creates a file whose path
 * holds $VARNO_TEST_HOLD_AT: the file is there, and the program has done
 * nothing more with it. It then writes a byte to descriptor 100 and closes
 * it (the test learns that the program is held), and reads descriptor 101
 * until a byte or its end (the test lets it go, or has ended). The other
 * threads of the program go on meanwhile. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum { held_fd = 100, release_fd = 101 };

static int done;

static void hold_if_asked(const char* path, int flags) {
    const char* at = getenv("VARNO_TEST_HOLD_AT");
    if (at == NULL || !(flags & O_CREAT) || strstr(path, at) == NULL) return;
    if (__atomic_exchange_n(&done, 1, __ATOMIC_SEQ_CST)) return;
    char byte = 'h';
    if (write(held_fd, &byte, 1) != 1) return;
    close(held_fd);
    while (read(release_fd, &byte, 1) < 0) {
    }
    close(release_fd);
}

static int opened(const char* name, const char* path, int flags, mode_t mode) {
    int (*real)(const char*, int, ...) = NULL;
    void* found = dlsym(RTLD_NEXT, name);
    memcpy(&real, &found, sizeof real);
    const int fd = real(path, flags, mode);
    if (fd >= 0) hold_if_asked(path, flags);
    return fd;
}

static mode_t mode_of(int flags, va_list more) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(more, int) : 0;
}

int open(const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const mode_t mode = mode_of(flags, more);
    va_end(more);
    return opened("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const mode_t mode = mode_of(flags, more);
    va_end(more);
    return opened("open64", path, flags, mode);
}
