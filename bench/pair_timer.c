/* Times two commands side by side: A and B run in turn, RUNS times each,
 * each in its own directory, with their output thrown away. Prints the
 * median wall time of each, the median of the pairwise ratios A/B, and the
 * peak memory (largest resident set) of each.
 *
 *   pair_timer RUNS DIR_A 'A command' DIR_B 'B command'
 *
 * Commands are split at spaces; no shell is involved. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static void Split(char* command, char** argv, int max) {
  int n = 0;
  for (char* word = strtok(command, " "); word && n < max - 1; word = strtok(NULL, " ")) argv[n++] = word;
  argv[n] = NULL;
}

/* One run: wall seconds, and the peak resident set in KiB. */
static double RunOnce(const char* dir, char** argv, long* peakKib) {
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[0], argv);
    _exit(127);
  }
  int status;
  struct rusage usage;
  wait4(pid, &status, 0, &usage);
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 99)) {
    fprintf(stderr, "%s failed with status %d\n", argv[0], status);
    exit(1);
  }
  if (usage.ru_maxrss > *peakKib) *peakKib = usage.ru_maxrss;
  return (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
}

static int Compare(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static double Median(double* values, int n) {
  qsort(values, (size_t)n, sizeof *values, Compare);
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: pair_timer RUNS DIR_A 'A command' DIR_B 'B command'\n");
    return 64;
  }
  int runs = atoi(argv[1]);
  const char* dirA = argv[2];
  const char* dirB = argv[4];
  char* a[64];
  char* b[64];
  Split(argv[3], a, 64);
  Split(argv[5], b, 64);
  double* ta = calloc((size_t)runs, sizeof *ta);
  double* tb = calloc((size_t)runs, sizeof *tb);
  double* ratio = calloc((size_t)runs, sizeof *ratio);
  long peakA = 0, peakB = 0;
  for (int i = 0; i < 3; ++i) { /* warm the caches */
    RunOnce(dirA, a, &peakA);
    RunOnce(dirB, b, &peakB);
  }
  for (int i = 0; i < runs; ++i) {
    ta[i] = RunOnce(dirA, a, &peakA);
    tb[i] = RunOnce(dirB, b, &peakB);
    ratio[i] = ta[i] / tb[i];
  }
  printf("wall_a_ms=%.3f wall_b_ms=%.3f wall_ratio=%.3f peak_a_kib=%ld peak_b_kib=%ld peak_ratio=%.3f\n",
         Median(ta, runs) * 1e3, Median(tb, runs) * 1e3, Median(ratio, runs), peakA, peakB,
         (double)peakA / (double)peakB);
  return 0;
}
