#include "application/page_accessibility.h"

#include <QByteArray>
#include <QtGlobal>

namespace {
constexpr char kVariable[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
}

void enablePageAccessibility() {
    // The engine takes any value, even "0", as on.
    if (!qEnvironmentVariableIsSet(kVariable))
        qputenv(kVariable, "1");
    else if (qgetenv(kVariable) == "0")
        qunsetenv(kVariable);
}
