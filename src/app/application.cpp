#include "app/application.h"

#include "app/lumora.h"
#include "app/paths.h"
#include "platform/sessionregistration.h"
#include "platform/unixsignalwatcher.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcApp, "lumora.app")

void initLumoraResources()
{
    Q_INIT_RESOURCE(lumora);
}

int runLumora(int argc, char** argv)
{
    // Without TZ the C library re-reads the zone file on every local date-time conversion, and
    // loading the history converts one per visit. Same zone, read once.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // Quiet on the terminal: debug lines only with --debug, or as QT_LOGGING_RULES (which
    // overrides both) asks. Warnings and errors are always shown.
    const bool debug = std::any_of(argv + 1, argv + argc,
                                   [](const char* arg) { return qstrcmp(arg, "--debug") == 0; });
    QLoggingCategory::setFilterRules(debug ? QStringLiteral("lumora.*.debug=true")
                                           : QStringLiteral("*.debug=false"));
    initLumoraResources();
    QApplication app(argc, argv);
    return runBrowser();
}

int runBrowser()
{
    QCoreApplication::setApplicationName(QStringLiteral("lumora"));

    SessionRegistration registration(QString::fromLatin1(Paths::serviceName),
                                     QString::fromLatin1(Paths::versionWord));
    if (!registration.initialize())
        return 1;

    auto window = std::make_unique<Lumora>();

    // A signal from the platform ends the loop the same way closing the window does, so the
    // teardown below (and every file written in it) happens either way. One that came while the
    // window was built waits in the watcher and ends the loop as soon as it runs.
    UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, qApp, [](int sig) {
        qCDebug(lcApp) << "signal" << sig << "received, quitting";
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, qApp, [] { qCDebug(lcApp) << "runBrowser: ready"; });

    const int status = QCoreApplication::exec();
    registration.deinitialize();
    window.reset();
    qCDebug(lcApp) << "teardown done";
    return status;
}
