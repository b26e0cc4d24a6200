// Takes the README's portrait screenshot of the real main window: a fresh home and working
// directory, fake sensor files that hold the device upright so the window turns by itself, the
// chrome shown over the help page, and the view grabbed and turned so that it reads upright.
//
//   portraitshot OUTPUT.png
#include "addressbar/upperbar.h"
#include "app/application.h"
#include "app/lumora.h"
#include "platform/sensorsource.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

static void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

static void processEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: portraitshot OUTPUT.png\n");
        return 2;
    }
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();

    QTemporaryDir scratch;
    QDir(scratch.path()).mkpath(QStringLiteral("home"));
    QDir(scratch.path()).mkpath(QStringLiteral("work"));
    qputenv("HOME", QFile::encodeName(scratch.path() + QStringLiteral("/home")));
    QDir::setCurrent(scratch.path() + QStringLiteral("/work"));

    // Held upright: gravity along -x, keyboard closed.
    const QString sensors = scratch.path() + QStringLiteral("/sensors");
    writeFile(QDir(sensors).filePath(QLatin1String(SensorSource::coordFile)), "-990 -20 40\n");
    writeFile(QDir(sensors).filePath(QLatin1String(SensorSource::slideFile)), "closed\n");
    SensorSource::setDefaultRoot(sensors);

    initLumoraResources();
    QApplication app(argc, argv);
    Lumora window;

    QElapsedTimer waited;
    waited.start();
    while (!window.isPortrait() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window.isPortrait()) {
        std::fprintf(stderr, "portraitshot: the window did not turn to portrait\n");
        return 1;
    }
    // Let the help page render, then show the controls and let their animation finish.
    processEventsFor(1500);
    window.clickShowButton();
    // The address bar comes with the show button; shown directly until that wiring lands.
    if (window.upperBar() && window.upperBar()->addressBarHidden())
        window.upperBar()->showAddressBar();
    processEventsFor(1500);

    QImage shot = window.view()->grab().toImage();
    // The view shows the portrait scene turned by -90 degrees; turn it back to read it upright.
    shot = shot.transformed(QTransform().rotate(90));
    QDir().mkpath(QFileInfo(output).absolutePath());
    if (!shot.save(output)) {
        std::fprintf(stderr, "portraitshot: cannot write %s\n", qPrintable(output));
        return 1;
    }
    std::printf("portraitshot: %dx%d written to %s\n", shot.width(), shot.height(),
                qPrintable(output));
    return 0;
}
