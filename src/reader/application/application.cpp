#include "application/application.h"

#include "application/application_accessibility.h"
#include "application/drawing_path.h"
#include "application/page_accessibility.h"
#include "application/qt_translations.h"
#include "application/window_system.h"
#include "errors/errors.h"
#include "startup_trace/startup_trace.h"
#include "unix_signals/terminate_request.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QQuickWindow>
#include <QWidget>

#include <optional>

TApplication *Application = nullptr;

namespace {
// Sets an environment variable that the user has not set, for this object's life only: the
// programs that the reader starts (a browser, a mail program) must not inherit it.
class TemporaryEnvironment {
public:
    TemporaryEnvironment(const char *name, const QByteArray &value)
        : m_name(name), m_set(qEnvironmentVariableIsEmpty(name)) {
        if (m_set)
            qputenv(name, value);
    }
    ~TemporaryEnvironment() {
        if (m_set)
            qunsetenv(m_name);
    }
    TemporaryEnvironment(const TemporaryEnvironment &) = delete;
    TemporaryEnvironment &operator=(const TemporaryEnvironment &) = delete;

private:
    const char *m_name;
    bool m_set;
};
} // namespace

TApplication::TApplication(int &argc, char **argv) {
    Q_ASSERT(!Application);
    // One design pixel is one screen pixel, whatever the screen's pixels per inch.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    preferX11WindowSystem();
    enablePageAccessibility();
    const bool software = drawingPathForThisProcess() == DrawingPath::Software;
    if (software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    } else {
        // The HTML panes draw through OpenGL contexts that they share with the window; the
        // engine needs this set before the application object exists.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    traceStartupStep("application object starting");
    {
        // Qt's X11 connection reads it once, while the application object is made.
        std::optional<TemporaryEnvironment> noOpenGl;
        if (software)
            noOpenGl.emplace("QT_XCB_GL_INTEGRATION", "none");
        m_qtApp = std::make_unique<QApplication>(argc, argv);
    }
    traceStartupStep(software ? "application object made, drawing in software"
                              : "application object made, OpenGL share context included");
    // Before any window or the HTML engine exists: both take their language from here.
    useChineseForQtTexts();
    installApplicationAccessibility();
    Application = this;
}

TApplication::~TApplication() {
    delete m_mainForm;
    Application = nullptr;
}

void TApplication::SetTitle(const QString &title) {
    // The title captions the error report. It is not Qt's display name, which Qt would append
    // to every window's name ("Lumora V1.21 — Lumora") on the taskbar.
    m_title = title;
    QGuiApplication::setApplicationName(title.toLower());
    QGuiApplication::setDesktopFileName(title.toLower());
}

QString TApplication::ExeName() const {
    return m_exeNameOverride.isEmpty() ? QCoreApplication::applicationFilePath() : m_exeNameOverride;
}

void TApplication::adoptMainForm(QWidget *form) {
    if (!m_mainForm)
        m_mainForm = form;
}

int TApplication::Run() {
    if (!m_mainForm)
        return 0;
    QPointer<QWidget> form(m_mainForm);
    onTerminateRequest(m_mainForm, [form] {
        if (form)
            form->close();
    });
    traceStartupStep("window made");
    m_mainForm->show();
    traceStartupStep("window shown");
    return QApplication::exec();
}

QString errorReportText(const QString &message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void TApplication::ShowException(const QString &message) {
    QMessageBox box(QMessageBox::Critical, m_title, errorReportText(message), QMessageBox::Ok,
                    m_mainForm && m_mainForm->isVisible() ? m_mainForm : nullptr);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void TApplication::guard(const std::function<void()> &handler) noexcept {
    QString message;
    try {
        handler();
        return;
    } catch (const Exception &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    try {
        ShowException(message);
    } catch (...) {
        // The report itself must not let an error reach the event loop.
    }
}
