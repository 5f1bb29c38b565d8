// Runs a program with this process's streams and writes its peak resident
// size in KiB to standard error. A helper this small adds nothing of its own
// to the figure, which the parent's size before exec would otherwise set.
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: picco PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    pid_t figlio = fork();
    if (figlio == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int stato = 0;
    rusage uso = {};
    if (figlio < 0 || wait4(figlio, &stato, 0, &uso) != figlio)
        return 2;
#if defined(__APPLE__)
    const long kib = uso.ru_maxrss / 1024; // bytes on macOS
#else
    const long kib = uso.ru_maxrss; // KiB on Linux and the BSDs
#endif
    std::fprintf(stderr, "%ld\n", kib);
    return WIFEXITED(stato) ? WEXITSTATUS(stato) : 128 + WTERMSIG(stato);
}
