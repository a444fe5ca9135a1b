// x_map_watch --out FILE -- PROGRAM [ARGUMENTS...]
// Starts the program and watches the X server for its windows until it ends. Writes to FILE:
//   x_maps N        how often one of its ordinary windows was mapped
//   x_shown MS      when the window mapped last was mapped, in ms since the program was started
//   x_recreated N   how often one was unmapped or destroyed before the last map
// Exits with the program's exit status (2 when the watch itself cannot run).
#include "x_observer/x_window_watch.h"

#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char *argv[]) {
    const char *out = nullptr;
    int first = 1;
    while (first < argc && std::strcmp(argv[first], "--") != 0) {
        if (std::strcmp(argv[first], "--out") == 0 && first + 1 < argc)
            out = argv[++first];
        ++first;
    }
    if (!out || first + 1 >= argc) {
        std::fprintf(stderr, "usage: %s --out FILE -- PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    XWindowWatch watch;
    if (!watch.connected()) {
        std::fprintf(stderr, "x_map_watch: cannot connect to the X server\n");
        return 2;
    }
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first + 1], argv + first + 1);
        std::perror("x_map_watch: exec");
        _exit(127);
    }
    watch.setProcess(child);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0)
        watch.waitForEvents(20);
    watch.poll();

    // The program's own close unmaps its window at the end; only what came before counts.
    int recreated = 0;
    for (const XWindowWatch::Event &event : watch.events())
        recreated += event.kind != XWindowWatch::Event::Kind::Map && event.ms < watch.lastMapMs();
    FILE *file = std::fopen(out, "w");
    if (!file)
        return 2;
    std::fprintf(file, "x_maps %d\nx_shown %.1f\nx_recreated %d\n", watch.mapCount(), watch.lastMapMs(),
                 recreated);
    std::fclose(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
