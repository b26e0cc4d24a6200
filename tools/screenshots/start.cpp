// Starts the real main window and saves what the screen shows once the help page is up.
#include "app/application.h"
#include "app/lumora.h"
#include "browser/webview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QLoggingCategory>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const QString file
        = QDir(QString::fromLocal8Bit(argv[1])).absoluteFilePath(QStringLiteral("start.png"));
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QDir::setCurrent(home.path());
    initLumoraResources();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    Lumora window;
    QElapsedTimer clock;
    clock.start();
    // The help file loads after the first event loop turns; give painting a moment after it.
    while (clock.elapsed() < 10000
           && (window.activeView()->isLoadStarted()
               || window.activeView()->url().isLocalFile() == false))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const qint64 loaded = clock.elapsed();
    while (clock.elapsed() < loaded + 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    const bool saved = window.view()->grab().save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved ? 0 : 1;
}
