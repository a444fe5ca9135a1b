#pragma once
// The engine's own switches that the reader starts it with. The engine reads them once, when its
// first profile is made; they are appended to the user's QTWEBENGINE_CHROMIUM_FLAGS for that
// moment only, so that programs the reader starts do not inherit them.
#include <QByteArray>

class EngineSwitches {
public:
    EngineSwitches();
    ~EngineSwitches();
    EngineSwitches(const EngineSwitches &) = delete;
    EngineSwitches &operator=(const EngineSwitches &) = delete;

    // The switches as the engine sees them: the user's, then ours; a feature that ours turn off
    // joins the user's own list of them.
    static QByteArray withOurs(const QByteArray &users);

private:
    bool m_userHadSome = false;
    QByteArray m_users;
};
