// Runs one command and appends its wall time in seconds and its peak resident
// memory in kilobytes to a result file, one line per run. The command's own
// output goes where this program's goes.
//
//   bench_timed RESULT_FILE COMMAND ARG...

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: bench_timed RESULT_FILE COMMAND ARG...\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child < 0) {
        perror("fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        perror(argv[2]);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) < 0) {
        perror("wait4");
        return 2;
    }
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

    FILE* result = fopen(argv[1], "a");
    if (result == nullptr) {
        perror(argv[1]);
        return 2;
    }
    fprintf(result, "%.6f %ld\n", seconds.count(), usage.ru_maxrss);
    fclose(result);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
