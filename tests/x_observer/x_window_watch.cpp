#include "x_observer/x_window_watch.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <poll.h>

namespace {
double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

pid_t parentOf(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE *file = std::fopen(path, "r");
    if (!file)
        return 0;
    char line[1024] = {};
    const size_t length = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[length] = 0;
    // "pid (command) state ppid ...": the command may hold spaces and parentheses.
    const char *close = std::strrchr(line, ')');
    int parent = 0;
    return close && std::sscanf(close + 1, " %*c %d", &parent) == 1 ? pid_t(parent) : 0;
}

// A program started through a wrapper (timeout, a shell) is a descendant of the one started.
bool isSameOrDescendant(pid_t pid, pid_t ancestor) {
    for (int depth = 0; pid > 1 && depth < 16; ++depth, pid = parentOf(pid))
        if (pid == ancestor)
            return true;
    return false;
}

template <class T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;
} // namespace

XWindowWatch::XWindowWatch() : m_start(monotonicMs()) {
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screens.data->root, XCB_CW_EVENT_MASK, &mask);

    const char name[] = "_NET_WM_PID";
    XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    if (atom)
        m_pidAtom = atom->atom;
    xcb_flush(connection);
}

XWindowWatch::~XWindowWatch() {
    if (m_connection)
        xcb_disconnect(m_connection);
}

double XWindowWatch::msSinceStart() const {
    return monotonicMs() - m_start;
}

bool XWindowWatch::belongsToProcess(uint32_t window) {
    if (std::find(m_ours.begin(), m_ours.end(), window) != m_ours.end())
        return true;
    if (m_pid == 0)
        return true;
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) != 4)
        return false;
    const auto pid = *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    if (!isSameOrDescendant(pid_t(pid), m_pid))
        return false;
    m_ours.push_back(window);
    return true;
}

void XWindowWatch::poll() {
    if (!m_connection)
        return;
    while (xcb_generic_event_t *raw = xcb_poll_for_event(m_connection)) {
        const XcbReply<xcb_generic_event_t> event(raw, &std::free);
        const double at = msSinceStart();
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(raw);
            // Menus and tool tips are placed by the program itself and are not its window.
            if (!map->override_redirect && belongsToProcess(map->window))
                m_events.push_back({at, Event::Kind::Map, map->window});
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto *unmap = reinterpret_cast<const xcb_unmap_notify_event_t *>(raw);
            if (std::find(m_ours.begin(), m_ours.end(), unmap->window) != m_ours.end())
                m_events.push_back({at, Event::Kind::Unmap, unmap->window});
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto *destroy = reinterpret_cast<const xcb_destroy_notify_event_t *>(raw);
            if (std::find(m_ours.begin(), m_ours.end(), destroy->window) != m_ours.end())
                m_events.push_back({at, Event::Kind::Destroy, destroy->window});
            break;
        }
        default:
            break;
        }
    }
}

void XWindowWatch::waitForEvents(int timeoutMs) {
    if (!m_connection)
        return;
    pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    ::poll(&fd, 1, timeoutMs);
    poll();
}

long XWindowWatch::pixel(uint32_t window, int x, int y) const {
    if (!m_connection)
        return -1;
    XcbReply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x), int16_t(y), 1, 1, ~0u),
            nullptr),
        &std::free);
    // Depth 24 or 32 in 32 bits a pixel, blue first, as every X server here lays it out.
    if (!image || xcb_get_image_data_length(image.get()) < 4)
        return -1;
    const uint8_t *bgr = xcb_get_image_data(image.get());
    return long(bgr[2]) << 16 | long(bgr[1]) << 8 | long(bgr[0]);
}

int XWindowWatch::mapCount() const {
    return int(std::count_if(m_events.begin(), m_events.end(),
                             [](const Event &e) { return e.kind == Event::Kind::Map; }));
}

double XWindowWatch::lastMapMs() const {
    const auto last = std::find_if(m_events.rbegin(), m_events.rend(),
                                   [](const Event &e) { return e.kind == Event::Kind::Map; });
    return last == m_events.rend() ? -1 : last->ms;
}

uint32_t XWindowWatch::shownWindow() const {
    std::vector<uint32_t> mapped;
    for (const Event &e : m_events) {
        if (e.kind == Event::Kind::Map)
            mapped.push_back(e.window);
        else
            mapped.erase(std::remove(mapped.begin(), mapped.end(), e.window), mapped.end());
    }
    return mapped.size() == 1 ? mapped.front() : 0;
}
