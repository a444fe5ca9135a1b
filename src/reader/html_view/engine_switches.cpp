#include "html_view/engine_switches.h"

#include <QtGlobal>

namespace {
constexpr char kVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
// Besides the zygote that page processes are forked from, the engine starts a second one for
// helper processes that run without a sandbox. The reader runs none of them outside its own
// process (the engine draws and fetches inside it), so that zygote only costs a process at every
// start.
constexpr char kOurs[] = "--no-unsandboxed-zygote";
} // namespace

QByteArray EngineSwitches::withOurs(const QByteArray &users) {
    const QByteArray trimmed = users.trimmed();
    return trimmed.isEmpty() ? QByteArray(kOurs) : trimmed + ' ' + kOurs;
}

EngineSwitches::EngineSwitches()
    : m_userHadSome(qEnvironmentVariableIsSet(kVariable)), m_users(qgetenv(kVariable)) {
    qputenv(kVariable, withOurs(m_users));
}

EngineSwitches::~EngineSwitches() {
    if (m_userHadSome)
        qputenv(kVariable, m_users);
    else
        qunsetenv(kVariable);
}
