#pragma once
// Watches a rectangle of the screen as the X server holds it, from a thread and a connection of its
// own, so that the program it watches paints undisturbed: when its pixels first and last changed
// after start(). What a person sees, not what the program says it painted.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

struct xcb_connection_t;

class PaneWatch {
public:
    // Connects to the display named by DISPLAY.
    PaneWatch();
    ~PaneWatch();
    PaneWatch(const PaneWatch &) = delete;
    PaneWatch &operator=(const PaneWatch &) = delete;

    bool connected() const { return m_connection != nullptr; }
    // Takes the rectangle's pixels now (screen coordinates, device pixels) and watches for changes;
    // times count from the end of this call.
    bool start(int x, int y, int width, int height);
    void stop();

    // Milliseconds since start() to the first and to the last change seen, -1 while there is none.
    double firstChangeMs() const { return m_firstChange.load(); }
    double lastChangeMs() const { return m_lastChange.load(); }
    double msSinceStart() const;
    // Pictures taken since start().
    int grabs() const { return m_grabs.load(); }

private:
    bool grab(std::vector<unsigned char> &into) const;
    void watch();

    xcb_connection_t *m_connection = nullptr;
    unsigned m_root = 0;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    std::chrono::steady_clock::time_point m_start;
    std::vector<unsigned char> m_reference;
    std::atomic<bool> m_running{false};
    std::atomic<double> m_firstChange{-1};
    std::atomic<double> m_lastChange{-1};
    std::atomic<int> m_grabs{0};
    std::thread m_thread;
};
