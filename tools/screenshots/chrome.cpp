// Renders the chrome shown over a page, with two tabs open, in landscape and in portrait
// (run through generate.sh):
//   chromeshots OUTPUT_DIRECTORY
// writes chrome-landscape.png and chrome-portrait.png there. Runs in a throw-away home and
// working directory, on the offscreen platform unless a display is asked for.
#include "addressbar/upperbar.h"
#include "app/application.h"
#include "app/buttonbar.h"
#include "app/lumora.h"
#include "app/uibutton.h"
#include "browser/webview.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

static const char page[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Lumora news</title>
<style>
body { margin: 0; font-family: DejaVu Sans, sans-serif; background: #f4f6f8; color: #223; }
header { background: #2a6f97; color: white; padding: 110px 24px 18px; font-size: 30px; }
article { background: white; margin: 16px; padding: 14px 18px; border-radius: 8px;
          box-shadow: 0 1px 3px #0003; font-size: 20px; line-height: 1.4; }
h2 { margin: 0 0 6px; font-size: 24px; color: #2a6f97; }
</style></head><body>
<header>Lumora news</header>
<article><h2>Pocket browsing</h2>A full-screen browser made for fingers: tap the round handle
at the bottom to show the address bar, the tabs and the navigation buttons.</article>
<article><h2>Up to four tabs</h2>Each open page has a tile at the top; tap a tile to switch,
tap the active one to close it.</article>
<article><h2>Zoom</h2>Drag the slider at the right edge to preview, lift to keep.</article>
</body></html>
)";

static void waitFor(QObject* object, const char* signal, int ms = 10000)
{
    QEventLoop loop;
    QObject::connect(object, signal, &loop, SLOT(quit()));
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

static void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: chromeshots OUTPUT_DIRECTORY\n");
        return 2;
    }
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QDir::setCurrent(home.path());
    initLumoraResources();
    QApplication app(argc, argv);

    const QString pagePath = home.filePath(QStringLiteral("news.html"));
    QFile file(pagePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(page) < 0)
        return 1;
    file.close();

    Lumora window;
    waitFor(window.activeView(), SIGNAL(loadFinished(bool)));
    window.goToUrl(QUrl::fromLocalFile(pagePath));
    waitFor(window.activeView(), SIGNAL(loadFinished(bool)));
    window.newTabPushed();
    waitFor(window.activeView(), SIGNAL(loadFinished(bool)));
    window.goToUrl(QUrl::fromLocalFile(pagePath));
    waitFor(window.activeView(), SIGNAL(loadFinished(bool)));

    auto shoot = [&](const QString& name, bool portrait) {
        window.clickShowButton();
        if (ButtonBar::animationEnabled())
            waitFor(window.buttonBar(), SIGNAL(animationDone()));
        settle(300);
        // Only the scene: a desktop larger than the handheld's screen leaves bands around it.
        QGraphicsView* view = window.view();
        // The polygon's bounding rectangle takes in its far edges; the picture stops short of them.
        const QRect scene
            = view->mapFromScene(window.scene()->sceneRect()).boundingRect().adjusted(0, 0, -1, -1);
        QImage image = view->grab(scene.intersected(view->rect())).toImage();
        // The device turns the screen for portrait; show it upright.
        if (portrait)
            image = image.transformed(QTransform().rotate(90));
        const QString path = output + QLatin1Char('/') + name;
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("%s\n", qPrintable(path));
        return true;
    };

    if (!shoot(QStringLiteral("chrome-landscape.png"), false))
        return 1;
    window.rotate(0);
    QMetaObject::invokeMethod(&window, "hideAllControls");
    settle(300);
    if (!shoot(QStringLiteral("chrome-portrait.png"), true))
        return 1;
    return 0;
}
