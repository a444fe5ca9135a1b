#pragma once
// Quiet periods: how long a test watches for something that must NOT happen. Whatever must
// happen is waited for as an event (waitFor from wait_for.h, QSignalSpy::wait), never for a time.
#include <QTest>

namespace QuietPeriod {
// A request that a pane was asked for reaches our loopback server within tens of milliseconds.
// Watching this long for a request that must not come is ten times that.
inline constexpr int kNoRequest = 300;
// After a page has completed, its renderer takes a frame or two before it hit-tests input at
// the places where the page was laid out.
inline constexpr int kRendererTakesInput = 200;
// Pop-ups that a page opens in a loop may still arrive after the last one has completed.
inline constexpr int kLatePopups = 1000;
// A click on a link opens its window from the renderer, within tens of milliseconds.
inline constexpr int kNoWindowFromClick = 500;
// A page refused a style by its Content-Security-Policy was seen without scroll bars at first and
// with them 200 to 600 ms after its completion; watching a second shows how it stays.
inline constexpr int kPageSettles = 1000;
// The panes start their engine at the latest 1 s after the window is shown; a local page asked
// for would complete well within half a second after that.
inline constexpr int kNoPaneLoad = 1500;

inline void watch(int milliseconds) {
    QTest::qWait(milliseconds);
}
} // namespace QuietPeriod
