// The reference the browser is measured against: a bare QGraphicsWebView in a QGraphicsView of
// the handheld's screen size, with QtWebKit's default settings and nothing else. Built against
// the Qt libraries only, so it loads no more than a page view needs.
//
//   bench_bareview URL...          loads the addresses one after another in one view
//   bench_bareview --tabs URL...   each address in a view of its own, the earlier ones hidden
//
// After each load it prints "loaded <n> <resident kB>", after the last one and a second of
// settling "settled <resident kB>", then quits.
#include "benchutil.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGraphicsWebView>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool tabs = !args.isEmpty() && args.first() == QLatin1String("--tabs");
    if (tabs)
        args.removeFirst();
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_bareview [--tabs] URL...\n");
        return 2;
    }

    QGraphicsScene scene(0, 0, 800, 480);
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setGeometry(0, 0, 800, 480);
    view.show();

    QGraphicsWebView* current = nullptr;
    int next = 0;
    std::function<void()> loadNext = [&] {
        if (!current || tabs) {
            if (current)
                current->hide();
            current = new QGraphicsWebView;
            current->setGeometry(QRectF(0, 0, 800, 480));
            scene.addItem(current);
            QObject::connect(current, &QGraphicsWebView::loadFinished, &app, [&] {
                std::printf("loaded %d %ld\n", next, residentKb());
                std::fflush(stdout);
                if (next < args.size()) {
                    // Not from inside the page's own signal.
                    QTimer::singleShot(0, &app, loadNext);
                    return;
                }
                QTimer::singleShot(1000, &app, [] {
                    std::printf("settled %ld\n", residentKb());
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            });
        }
        current->load(QUrl(args.at(next++)));
    };
    loadNext();
    return app.exec();
}
