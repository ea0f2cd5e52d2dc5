/* Shared by the native peer programs: a monotonic clock, the median of several timed runs
 * (after one warm-up run, as the suite's own benchmark does) and reading the inputs that
 * the side-by-side cases of qdbench leave in /tmp/qdbench_peers. */
#ifndef PEER_H
#define PEER_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static inline double peer_now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static inline int peer_cmp(const void* a, const void* b)
{
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

/* Processor time of the whole process: a library may hand its work to a thread of its own. */
static inline double peer_cpu_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Runs body(data) once unmeasured, then `runs` times, and prints the median wall time and
 * the mean processor time of the runs, as qdbench prints its own:
 *   name  median ms  cpu mean ms */
static inline double peer_run(const char* name, void (*body)(void*), void* data, int runs)
{
    double t[64];
    if (runs > 64)
        runs = 64;
    body(data);
    const double cpu0 = peer_cpu_ms();
    for (int i = 0; i < runs; ++i) {
        double t0 = peer_now_ms();
        body(data);
        t[i] = peer_now_ms() - t0;
    }
    const double cpu = (peer_cpu_ms() - cpu0) / runs;
    qsort(t, (size_t)runs, sizeof t[0], peer_cmp);
    printf("%-48s %10.2f ms  cpu %.2f ms\n", name, t[runs / 2], cpu);
    fflush(stdout);
    return t[runs / 2];
}

/* The whole of an input file; exits when it is missing (run the qdbench case first). */
static inline unsigned char* peer_read(const char* name, size_t* size)
{
    char path[512];
    snprintf(path, sizeof path, "/tmp/qdbench_peers/%s", name);
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "%s: missing (run qdbench's side cases first)\n", path);
        exit(2);
    }
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* data = malloc((size_t)n + 1);
    if (!data || fread(data, 1, (size_t)n, f) != (size_t)n) {
        fprintf(stderr, "%s: cannot read\n", path);
        exit(2);
    }
    fclose(f);
    data[n] = 0;
    *size = (size_t)n;
    return data;
}

#endif
