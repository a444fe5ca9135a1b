#pragma once
// Waits for a condition while the event loop runs on its own, and checks the condition at every
// turn of a short timer. QTest::qWaitFor hands the loop long stretches of processEvents() and
// sleeps between them; with the HTML engine, whose work arrives as a steady stream of events,
// it saw a completion up to seconds late.
#include <QEventLoop>
#include <QTimer>

template <class Condition> [[nodiscard]] bool waitFor(Condition done, int timeoutMs = 15000) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    deadline.start(timeoutMs);
    loop.exec();
    return done();
}
