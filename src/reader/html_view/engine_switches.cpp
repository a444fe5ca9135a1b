#include "html_view/engine_switches.h"

#include <QList>
#include <QtGlobal>

namespace {
constexpr char kVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
// Besides the zygote that page processes are forked from, the engine starts a second one for
// helper processes that run without a sandbox. The reader runs none of them outside its own
// process (the engine draws and fetches inside it), so that zygote only costs a process at every
// start.
constexpr char kNoUnsandboxedZygote[] = "--no-unsandboxed-zygote";
// One page process for each site, shared by both panes: at start-up both placeholders are drawn
// by one process instead of two starting at once on the machine's cores, and later a news
// server's article opens in the process already drawing its headlines. By itself the switch would
// also group every site that the engine does not isolate into one "default" process, publishers'
// pages and the news server's alike; without default site instances each site keeps a process of
// its own.
constexpr char kProcessPerSite[] = "--process-per-site";
constexpr char kDisableFeatures[] = "--disable-features=";
constexpr char kNoDefaultSiteInstances[] = "ProcessSharingWithDefaultSiteInstances";
} // namespace

QByteArray EngineSwitches::withOurs(const QByteArray &users) {
    // The engine keeps only the last --disable-features it is given: ours joins the user's list.
    QList<QByteArray> switches = users.simplified().split(' ');
    switches.removeAll(QByteArray());
    qsizetype featureList = -1;
    for (qsizetype i = 0; i < switches.size(); ++i) {
        if (switches.at(i).startsWith(kDisableFeatures))
            featureList = i;
    }
    if (featureList < 0)
        switches.append(QByteArray(kDisableFeatures) + kNoDefaultSiteInstances);
    else if (switches.at(featureList) == kDisableFeatures)
        switches[featureList] += kNoDefaultSiteInstances;
    else
        switches[featureList] += QByteArray(",") + kNoDefaultSiteInstances;
    switches.append(kNoUnsandboxedZygote);
    switches.append(kProcessPerSite);
    return switches.join(' ');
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
