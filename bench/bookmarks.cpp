// Prints how long the bookmark tree takes to load from ".bookmarkdb" with 500 and with 5,000
// bookmarks in 50 folders, how long the bookmarks dialog takes to build on the larger one, and
// how long a new tab waits for the home page (median of several runs), so growth with the number
// of bookmarks can be seen.
#include "app/application.h"
#include "benchutil.h"
#include "bookmarks/bookmarksdialog.h"
#include "bookmarks/bookmarkstore.h"
#include "bookmarks/treemodel.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPixmap>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

static const int folderCount = 50;

static QByteArray png(const QPixmap& pixmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return bytes;
}

// A 16 x 16 icon of its own for each number.
static QByteArray distinctIcon(int number)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor::fromRgb(QRandomGenerator(number).generate()));
    return png(pixmap);
}

// A fresh .bookmarkdb in the working directory: a home page, 50 folders, and the bookmarks,
// one in ten at the top level and the rest spread over the folders. With distinctIcons every
// bookmark has an icon of its own, otherwise they share the default one.
static void makeDatabase(int bookmarks, bool distinctIcons)
{
    QFile::remove(QStringLiteral(".bookmarkdb"));
    const QByteArray icon = png(QPixmap(QStringLiteral(":/buttons/data/png/default/favicon.png")));
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(QStringLiteral(".bookmarkdb"));
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("CREATE TABLE version (versionnumber INTEGER);"));
        query.exec(QStringLiteral("INSERT INTO version (versionnumber) VALUES (1)"));
        query.exec(QStringLiteral(
            "CREATE TABLE bookmarks (key INTEGER PRIMARY KEY, name STRING, location STRING, "
            "priority INTEGER, pixmap BLOB, isfolder INTEGER, parentlevel INTEGER, parentkey "
            "INTEGER);"));
        db.transaction();
        query.prepare(QStringLiteral("INSERT INTO bookmarks VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        int key = 0;
        auto insert = [&](const QString& name, const QString& location, int priority, bool folder,
                          int level, int parent) {
            query.addBindValue(++key);
            query.addBindValue(name);
            query.addBindValue(location);
            query.addBindValue(priority);
            query.addBindValue(distinctIcons ? distinctIcon(key) : icon);
            query.addBindValue(folder ? 1 : 0);
            query.addBindValue(level);
            query.addBindValue(parent);
            query.exec();
        };
        insert(QStringLiteral("Help page"), QStringLiteral("help"), -1, false, 0, 0);
        for (int f = 0; f < folderCount; ++f)
            insert(QStringLiteral("Folder %1").arg(f), QString(), 0, true, 0, 0);
        for (int b = 0; b < bookmarks; ++b) {
            const QString name = QStringLiteral("Bookmark %1").arg(b);
            const QString location = QStringLiteral("http://www.site%1.example/page").arg(b);
            if (b % 10 == 0)
                insert(name, location, 0, false, 0, 0);
            else
                insert(name, location, 0, false, 1, 2 + b % folderCount);
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

static double modelLoadMs(int bookmarks, bool distinctIcons, int runs)
{
    makeDatabase(bookmarks, distinctIcons);
    int rows = 0;
    const double ms = medianMs(runs, [&] {
        TreeModel model;
        rows = model.rowCount();
    });
    std::printf("  %5d bookmarks: %d top-level rows, model load %.1f ms\n", bookmarks, rows, ms);
    return ms;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    initLumoraResources();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    const int runs = 7;
    std::printf("Bookmark tree load, %d folders, median of %d runs\n", folderCount, runs);
    for (const bool distinct : { false, true }) {
        std::printf(" icons: %s\n", distinct ? "one per bookmark" : "one shared by all");
        const double small = modelLoadMs(500, distinct, runs);
        const double large = modelLoadMs(5000, distinct, runs);
        std::printf("  ratio 5,000 / 500: %.1f (near-linear is about 10)\n", large / small);
    }

    const double dialog = medianMs(runs, [] { BookmarksDialog dialog; });
    std::printf("Bookmarks dialog built over 5,000 bookmarks: %.1f ms\n", dialog);

    // What the first tab waits for at start: opening the file and reading its home page.
    const double opened = medianMs(runs, [] { BookmarkStore().homePage(); });
    BookmarkStore store;
    const double asked = medianMs(runs, [&] { store.homePage(); });
    std::printf("Home page over 5,000 bookmarks: store opened and asked %.2f ms, asked again "
                "%.2f ms\n",
                opened, asked);
    return 0;
}
