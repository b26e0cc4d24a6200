// Opens the RSS dialog of the real main window over a small sample of feeds and saves what the
// screen shows, in landscape and in portrait (turned upright).
#include "app/application.h"
#include "app/lumora.h"
#include "rss/feedparser.h"
#include "rss/rssfolderlistmodel.h"
#include "rss/rssnewdialog.h"
#include "rss/rssreader.h"
#include "widgets/rssfeedsweeptree.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsView>
#include <QLoggingCategory>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QTransform>

#include <cstdio>

// Folders as fetched feeds leave them; no feed is subscribed, so nothing is fetched.
static void fillSample(RssFolderListModel* model)
{
    const struct {
        const char* name;
        QStringList titles;
    } feeds[] = {
        { "Debian News",
          { "Debian 12 updated", "DebConf talks online", "New developers this month",
            "Bits from the release team" } },
        { "LWN.net",
          { "Kernel release status", "A look at the new scheduler", "Security updates" } },
        { "Planet Qt", { "Qt WebKit on small screens", "Touch input in graphics scenes" } },
    };
    for (const auto& feed : feeds) {
        const QUrl address(QStringLiteral("https://feeds.example/") + QLatin1String(feed.name));
        model->addFolder(QLatin1String(feed.name), address);
        QVector<FeedParser::Article> articles;
        for (const QString& title : feed.titles)
            articles.append({ title, QUrl(QStringLiteral("https://news.example/a")) });
        model->setArticles(model->folderCount() - 1, articles);
    }
}

// Opens the dialog with the first feed open and one of its articles chosen, and saves the screen.
static bool shoot(Lumora* window, const QString& file, bool portrait)
{
    bool saved = false;
    QTimer::singleShot(300, window, [&] {
        RssNewDialog* dialog = window->rssDialog();
        RssFolderListModel* model = window->rssReader()->folderModel();
        const QModelIndex debian = model->index(1, 0);
        dialog->tree()->expand(debian);
        dialog->tree()->setCurrentIndex(model->index(1, 0, debian));
        QTimer::singleShot(300, dialog, [&, dialog] {
            QPixmap shot = window->view()->grab();
            if (portrait)
                shot = shot.transformed(QTransform().rotate(90));
            saved = shot.save(file);
            std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
            dialog->reject();
        });
    });
    window->rssButtonPushed();
    return saved;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QDir::setCurrent(home.path());
    initLumoraResources();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    Lumora window;
    fillSample(window.rssReader()->folderModel());
    bool ok = shoot(&window, out + QStringLiteral("/rss-landscape.png"), false);
    window.rotate(0);
    ok = shoot(&window, out + QStringLiteral("/rss-portrait.png"), true) && ok;
    return ok ? 0 : 1;
}
