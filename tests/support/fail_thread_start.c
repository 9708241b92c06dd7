/* Put before the C library (LD_PRELOAD) in a program under test, it lets
 * the program start $VARNO_TEST_THREADS_ALLOWED threads (0 when unset) and
 * fails every later pthread_create with EAGAIN, as the system does when a
 * new thread's stack cannot be had (ulimit -v) or no task is left. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

typedef int (*create_function)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

static int started;

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* argument) {
    const char* allowed = getenv("VARNO_TEST_THREADS_ALLOWED");
    const int limit = allowed != NULL ? atoi(allowed) : 0;
    if (__atomic_fetch_add(&started, 1, __ATOMIC_SEQ_CST) >= limit) return EAGAIN;
    create_function real = NULL;
    void* found = dlsym(RTLD_NEXT, "pthread_create");
    memcpy(&real, &found, sizeof real);
    return real(thread, attr, start, argument);
}
