#pragma once
// Watches the X server, as any other client can, for the top-level windows that one process maps,
// unmaps and destroys. Tells what a person sees of a program's windows, whatever the program
// believes of itself. Works on an X server without a window manager (Xvfb), where a program's
// top-level windows are children of the root window.
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct xcb_connection_t;

class XWindowWatch {
public:
    struct Event {
        enum class Kind { Map, Unmap, Destroy };
        double ms = 0; // since the watch began, on the monotonic clock
        Kind kind = Kind::Map;
        uint32_t window = 0;
    };

    // Connects to the display named by DISPLAY and starts watching at once.
    XWindowWatch();
    ~XWindowWatch();
    XWindowWatch(const XWindowWatch &) = delete;
    XWindowWatch &operator=(const XWindowWatch &) = delete;

    bool connected() const { return m_connection != nullptr; }
    // Only windows of this process count; 0 counts every process.
    void setProcess(pid_t pid) { m_pid = pid; }
    // Takes every event that has arrived; never blocks.
    void poll();
    // Waits up to timeoutMs for the next event, then takes what has arrived.
    void waitForEvents(int timeoutMs);

    // Maps, unmaps and destroys of the process's ordinary windows (no menus, no tool tips).
    const std::vector<Event> &events() const { return m_events; }
    // How often, and when last, a window of the process was mapped.
    int mapCount() const;
    double lastMapMs() const;
    // The window shown now, if exactly one window of the process is mapped, else 0.
    uint32_t shownWindow() const;

    double msSinceStart() const;

    // The colour (0xRRGGBB) of a pixel of a mapped window as the X server shows it, or -1.
    long pixel(uint32_t window, int x, int y) const;

private:
    bool belongsToProcess(uint32_t window);

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_pidAtom = 0;
    pid_t m_pid = 0;
    double m_start = 0;
    std::vector<Event> m_events;
    std::vector<uint32_t> m_ours; // windows known to be the process's
};
