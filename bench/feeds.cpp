// Prints how long a feed document takes to read (500 and 5,000 items), how long 5 and 50 feeds of
// 200 items take to be fetched from a local server and filed, and how long the RSS dialog takes
// to show them (closed folders, then every folder open), median of several runs, so the growth
// with the number of articles can be seen. No pass or fail: figures only.
#include "app/application.h"
#include "benchutil.h"
#include "localhttpserver.h"
#include "rss/feedparser.h"
#include "rss/feedstore.h"
#include "rss/rssfolderlistmodel.h"
#include "rss/rssnewdialog.h"
#include "rss/rssreader.h"
#include "widgets/rssfeedsweeptree.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

static QByteArray feed(int number, int items)
{
    QByteArray document = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>"
                          "<title>Feed "
        + QByteArray::number(number) + "</title><link>http://news.example/</link>";
    for (int n = 0; n < items; ++n) {
        const QByteArray id = QByteArray::number(n);
        document += "<item><title>Story " + id + " of the day, with a title of a usual length"
            + "</title><link>http://news.example/" + QByteArray::number(number) + "/story/" + id
            + "</link><description>A paragraph or two about story " + id
            + ", as feeds carry them: " + QByteArray(400, 'x') + "</description><pubDate>Mon, 01 "
            + "Jan 2024 10:00:00 GMT</pubDate><guid>http://news.example/g/" + id + "</guid></item>";
    }
    return document + "</channel></rss>";
}

static double parseMs(int items, int runs)
{
    const QByteArray document = feed(0, items);
    int read = 0;
    const double ms = medianMs(runs, [&] { read = FeedParser::parse(document).articles.size(); });
    std::printf("  %5d items (%.1f MB): %d read in %.1f ms\n", items, document.size() / 1e6, read,
                ms);
    return ms;
}

// What the reader does with fetched documents, without the network: read each and file its
// articles into a folder of their own.
static double fileMs(int feeds, int runs)
{
    std::vector<QByteArray> documents;
    for (int f = 0; f < feeds; ++f)
        documents.push_back(feed(f, 200));
    return medianMs(runs, [&] {
        RssFolderListModel folders;
        for (int f = 0; f < feeds; ++f) {
            const FeedParser::Result result = FeedParser::parse(documents[f]);
            folders.addFolder(result.title, QUrl(QStringLiteral("http://news.example/%1").arg(f)));
            folders.setArticles(f, result.articles);
        }
    });
}

struct DialogFigures {
    double fetch = 0;
    double show = 0;
    double expand = 0;
};

// Fetches feeds (200 items each) from server into a fresh reader, then shows the dialog over
// them until it has painted, closed and with every folder open.
static DialogFigures dialogOver(LocalHttpServer& server, int feeds)
{
    QFile::remove(QStringLiteral(".feeddb"));
    DialogFigures figures;
    QNetworkAccessManager manager;
    RssReader reader(&manager);
    QSignalSpy done(&reader, &RssReader::requestsDone);
    QElapsedTimer timer;
    timer.start();
    for (int f = 0; f < feeds; ++f)
        reader.addFeed(server.url(QStringLiteral("/feed%1.xml").arg(f)));
    while (done.count() < feeds)
        done.wait(30000);
    figures.fetch = timer.nsecsElapsed() / 1e6;

    RssNewDialog dialog(QUrl(), &reader, true);
    QTimer::singleShot(0, &dialog, [&] {
        QApplication::processEvents();
        figures.show = timer.nsecsElapsed() / 1e6;
        timer.start();
        dialog.tree()->expandAll();
        dialog.tree()->viewport()->repaint();
        figures.expand = timer.nsecsElapsed() / 1e6;
        dialog.close();
    });
    timer.start();
    dialog.exec(false);
    return figures;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    initLumoraResources();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    const int runs = 9;
    std::printf("Reading one feed document, median of %d runs\n", runs);
    const double small = parseMs(500, runs);
    const double large = parseMs(5000, runs);
    std::printf("  ratio 5,000 / 500: %.1f (near-linear is about 10)\n", large / small);

    LocalHttpServer server;
    server.start();
    for (int f = 0; f < 50; ++f)
        server.setRoute("/feed" + QByteArray::number(f) + ".xml", feed(f, 200), "text/xml");

    std::printf("Reading and filing feeds of 200 items already fetched, median of %d runs\n", runs);
    const double few = fileMs(5, runs);
    const double many = fileMs(50, runs);
    std::printf("   5 feeds: %.1f ms, 50 feeds: %.1f ms (ratio %.1f)\n", few, many, many / few);

    const int dialogRuns = 5;
    std::printf("RSS dialog over feeds of 200 items from a local server, median of %d runs\n",
                dialogRuns);
    for (const int feeds : { 5, 50 }) {
        std::vector<double> fetch, show, expand;
        for (int r = 0; r < dialogRuns; ++r) {
            const DialogFigures figures = dialogOver(server, feeds);
            fetch.push_back(figures.fetch);
            show.push_back(figures.show);
            expand.push_back(figures.expand);
        }
        std::printf("  %2d feeds (%5d articles): fetched and filed %.1f ms, dialog shown %.1f "
                    "ms, every folder opened %.1f ms\n",
                    feeds, feeds * 200, median(fetch), median(show), median(expand));
    }
    return 0;
}
