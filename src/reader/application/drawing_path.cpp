#include "application/drawing_path.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

DrawingPath chooseDrawingPath(const std::function<QByteArray(const char *)> &environment, bool gpuReachable) {
    // Qt Quick's scene graph is what the engine's panes draw with.
    const QByteArray sceneGraph = environment("QT_QUICK_BACKEND");
    if (!sceneGraph.isEmpty())
        return sceneGraph == "software" ? DrawingPath::Software : DrawingPath::OpenGL;
    const QByteArray glIntegration = environment("QT_XCB_GL_INTEGRATION");
    if (!glIntegration.isEmpty())
        return glIntegration == "none" ? DrawingPath::Software : DrawingPath::OpenGL;
    // Mesa's switch to its software renderer: OpenGL would be software all the same.
    const QByteArray softwareGl = environment("LIBGL_ALWAYS_SOFTWARE");
    if (!softwareGl.isEmpty() && softwareGl != "0" && softwareGl.toLower() != "false")
        return DrawingPath::Software;
    return gpuReachable ? DrawingPath::OpenGL : DrawingPath::Software;
}

bool gpuDeviceReachable(const char *devicesFolder) {
    const QDir devices(QString::fromLocal8Bit(devicesFolder));
    // The kernel's DRM devices, and NVIDIA's own driver, which may run without them.
    // Names are matched here rather than by QDir's wildcards, which would compile regular
    // expressions at every start.
    const QDir dri(devices.filePath(QStringLiteral("dri")));
    QStringList candidates;
    for (const QString &name : dri.entryList(QDir::System | QDir::Files)) {
        if (name.startsWith(QLatin1String("card")) || name.startsWith(QLatin1String("renderD")))
            candidates << dri.filePath(name);
    }
    const QLatin1String nvidia("nvidia");
    for (const QString &name : devices.entryList(QDir::System | QDir::Files)) {
        if (name.startsWith(nvidia) && name.size() > nvidia.size() &&
            name.at(nvidia.size()) >= QLatin1Char('0') && name.at(nvidia.size()) <= QLatin1Char('9'))
            candidates << devices.filePath(name);
    }
    for (const QString &device : candidates) {
        if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0)
            return true;
    }
    return false;
}

DrawingPath drawingPathForThisProcess() {
    return chooseDrawingPath([](const char *name) { return qgetenv(name); }, gpuDeviceReachable());
}
