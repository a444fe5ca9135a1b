// x_map_watch --out FILE [--painted-at X,Y ... --colour RRGGBB] -- PROGRAM [ARGUMENTS...]
// Starts the program and watches the X server for its windows until it ends. Writes to FILE:
//   x_maps N        how often one of its ordinary windows was mapped
//   x_shown MS      when the window mapped last was mapped, in ms since the program was started
//   x_recreated N   how often one was unmapped or destroyed before the last map
//   x_painted MS    with --painted-at: when every given point of the shown window (in its own
//                   coordinates) first had the given colour, or -1 when that never happened
// Exits with the program's exit status (2 when the watch itself cannot run).
#include "x_observer/x_window_watch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
struct Point {
    int x = 0;
    int y = 0;
};

bool allPointsHaveColour(const XWindowWatch &watch, const std::vector<Point> &points, long colour) {
    const uint32_t window = watch.shownWindow();
    if (!window)
        return false;
    for (const Point &point : points) {
        if (watch.pixel(window, point.x, point.y) != colour)
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char *argv[]) {
    const char *out = nullptr;
    std::vector<Point> points;
    long colour = -1;
    int first = 1;
    while (first < argc && std::strcmp(argv[first], "--") != 0) {
        if (std::strcmp(argv[first], "--out") == 0 && first + 1 < argc) {
            out = argv[++first];
        } else if (std::strcmp(argv[first], "--painted-at") == 0 && first + 1 < argc) {
            Point point;
            if (std::sscanf(argv[++first], "%d,%d", &point.x, &point.y) == 2)
                points.push_back(point);
        } else if (std::strcmp(argv[first], "--colour") == 0 && first + 1 < argc) {
            colour = std::strtol(argv[++first], nullptr, 16);
        }
        ++first;
    }
    if (!out || first + 1 >= argc || (!points.empty() && colour < 0)) {
        std::fprintf(
            stderr, "usage: %s --out FILE [--painted-at X,Y ... --colour RRGGBB] -- PROGRAM [ARGUMENTS...]\n",
            argv[0]);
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
    double paintedMs = -1;
    while (waitpid(child, &status, WNOHANG) == 0) {
        // Until the points are painted, they are looked at every 2 ms; then only events count.
        const bool looking = !points.empty() && paintedMs < 0;
        watch.waitForEvents(looking ? 2 : 20);
        if (looking && allPointsHaveColour(watch, points, colour))
            paintedMs = watch.msSinceStart();
    }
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
    if (!points.empty())
        std::fprintf(file, "x_painted %.1f\n", paintedMs);
    std::fclose(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
