/* Put before the C library (LD_PRELOAD) in a program under test, it makes
 * every write to the file whose path ends with $VARNO_TEST_FULL_FILE fail
 * with ENOSPC, as a full disk under that one file would: the program opens
 * the file as it always does, and only its writes fail. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

static int is_full(int fd) {
    const char* full = getenv("VARNO_TEST_FULL_FILE");
    if (full == NULL || *full == '\0') return 0;
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    const size_t want = strlen(full);
    return (size_t)n >= want && strcmp(path + n - want, full) == 0;
}

static void* next(const char* name) { return dlsym(RTLD_NEXT, name); }

ssize_t write(int fd, const void* data, size_t size) {
    if (is_full(fd)) {
        errno = ENOSPC;
        return -1;
    }
    ssize_t (*real)(int, const void*, size_t) = NULL;
    void* found = next("write");
    memcpy(&real, &found, sizeof real);
    return real(fd, data, size);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
    if (is_full(fd)) {
        errno = ENOSPC;
        return -1;
    }
    ssize_t (*real)(int, const struct iovec*, int) = NULL;
    void* found = next("writev");
    memcpy(&real, &found, sizeof real);
    return real(fd, parts, count);
}
