#include "bench/pane_watch.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// Often enough to time a page's painting to a few milliseconds, seldom enough that the copies of
// the pane leave the program and the X server most of the machine.
constexpr auto kInterval = std::chrono::milliseconds(5);
} // namespace

PaneWatch::PaneWatch() {
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    m_connection = connection;
    m_root = screens.data->root;
}

PaneWatch::~PaneWatch() {
    stop();
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool PaneWatch::start(int x, int y, int width, int height) {
    stop();
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_firstChange = -1;
    m_lastChange = -1;
    m_grabs = 0;
    if (!m_connection || !grab(m_reference))
        return false;
    m_start = std::chrono::steady_clock::now();
    m_running = true;
    m_thread = std::thread(&PaneWatch::watch, this);
    return true;
}

void PaneWatch::stop() {
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
}

double PaneWatch::msSinceStart() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
}

bool PaneWatch::grab(std::vector<unsigned char> &into) const {
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(m_x),
                                          int16_t(m_y), uint16_t(m_width), uint16_t(m_height), ~0u),
                            nullptr),
        &std::free);
    if (!image)
        return false;
    const unsigned char *data = xcb_get_image_data(image.get());
    into.assign(data, data + xcb_get_image_data_length(image.get()));
    return true;
}

void PaneWatch::watch() {
    std::vector<unsigned char> picture;
    while (m_running) {
        std::this_thread::sleep_for(kInterval);
        if (!grab(picture))
            continue;
        // The time the picture was seen, after the X server sent it.
        const double seen = msSinceStart();
        ++m_grabs;
        if (picture.size() == m_reference.size() &&
            std::memcmp(picture.data(), m_reference.data(), picture.size()) == 0)
            continue;
        if (m_firstChange < 0)
            m_firstChange = seen;
        m_lastChange = seen;
        m_reference.swap(picture);
    }
}
