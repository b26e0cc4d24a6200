#include "app/application.h"

#include "app/lumora.h"
#include "app/paths.h"
#include "platform/sessionregistration.h"
#include "platform/unixsignalwatcher.h"

#include <QApplication>
#include <QLoggingCategory>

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
    // teardown below (and every file written in it) happens either way.
    UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, qApp, [](int sig) {
        qCDebug(lcApp) << "signal" << sig << "received, quitting";
        QCoreApplication::quit();
    });

    const int status = QCoreApplication::exec();
    registration.deinitialize();
    window.reset();
    qCDebug(lcApp) << "teardown done";
    return status;
}
